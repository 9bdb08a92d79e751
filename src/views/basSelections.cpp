/*
 * Reads the Explorer window's display-by combo text and a log's intervals into a band or parameter
 * choice, a band index and the lines of the interval lists. GetDisplayBySelection and
 * DisplayBandIndex both treat an empty text or resource string 4543 as no choice, and both use the
 * same band suffix, one stripping it and the other appending it. IntervalLines keeps one start
 * second per interval and one date text per run of loaded intervals of the same date. It builds
 * each line only when asked. IntervalListLines expands it into a full list, and indexOf searches
 * only the rows of days whose date text ends the wanted line.
 */
#include "basSelections.h"

#include "basStrings.h"
#include "clsDate.h"
#include "clsLog.h"
#include "clsTime.h"

#include <algorithm>

QString DisplayByBandSuffix()
{
    return QStringLiteral(" Hz (CHA)");
}

DisplayBySelection GetDisplayBySelection(bool comboEnabled, const QString &comboText, bool byFrequency,
                                         bool byParameter, const clsLog *bandsOf)
{
    DisplayBySelection choice;
    // A disabled combo, an empty text or resource string 4543 all give both fields empty.
    if (!comboEnabled || comboText.isEmpty() || comboText == LoadResStringEx(4543))
        return choice;
    if (byFrequency) {
        const QString suffix = DisplayByBandSuffix();
        if (!comboText.endsWith(suffix))
            return choice;
        // The label is the text before the suffix: "1k Hz (CHA)" gives "1k".
        const QString label = comboText.left(comboText.size() - suffix.size());
        // A label is a band only when the log's band table gives it back.
        if (bandsOf && (label.isEmpty() || bandsOf->eStr(bandsOf->e(label)) != label))
            return choice;
        // Without a log, any text ending in the suffix is taken as it stands, an empty label
        // included.
        choice.freq = label;
    } else if (byParameter) {
        choice.param = comboText;
    }
    return choice;
}

qint16 DisplayBandIndex(const clsLog &log, bool byFrequency, const QString &comboText)
{
    if (!byFrequency || comboText.isEmpty() || comboText == LoadResStringEx(4543))
        return 0;
    // Bands are searched from 1, so band 0 (overall) is never matched and stays the answer when no
    // band's entry equals the text; the first matching band wins.
    const qint16 last = log.e(QStringLiteral("Last"));
    for (qint16 j = 1; j <= last; ++j)
        if (log.eStr(j) + DisplayByBandSuffix() == comboText)
            return j;
    return 0;
}

QString IntervalListLine(const clsTime &sampleTime, const clsDate &sampleDate)
{
    return sampleTime.hh_mm_ss() + QStringLiteral(" (") + sampleDate.Format(QStringLiteral("dd/mm"))
        + QLatin1Char(')');
}

QString IntervalListLine(const LogInterval &record)
{
    if (record.NotLoaded)
        return QString();
    clsTime t;
    t.setTimeFromSeconds(record.SampleTime);
    return IntervalListLine(t, clsDate::FromDateValue(record.SampleDate));
}

QStringList IntervalListLines(const clsLog &log)
{
    // Goes through IntervalLines so the full list and the on-demand lines give identical text.
    const IntervalLines lines(log);
    QStringList all;
    all.reserve(lines.count());
    for (qint32 row = 0; row < lines.count(); ++row)
        all.append(lines.line(row));
    return all;
}

IntervalLines::IntervalLines(const clsLog &log) : IntervalLines(log.LogIntervals.Share()) {}

IntervalLines::IntervalLines(const RecordSnapshot &records)
{
    mSeconds.reserve(records.size());
    // The first loaded record always opens a day because mDays is empty, so a date value of 0
    // still gets its date text.
    double lastDay = 0;
    records.forEach([&](qint32 i, const LogInterval &record) {
        // An interval not loaded has no time to show: its line is empty.
        if (record.NotLoaded) {
            mSeconds.push_back(kNotLoaded);
            return;
        }
        // A new day entry opens each time the date changes between loaded records; records not
        // loaded in between do not break a run, while the same date coming back after another date
        // opens a second entry.
        if (mDays.empty() || record.SampleDate != lastDay) {
            lastDay = record.SampleDate;
            mDays.push_back({i - 1, QStringLiteral(" (") + clsDate::FromDateValue(lastDay).Format(QStringLiteral("dd/mm"))
                                        + QLatin1Char(')')});
        }
        mSeconds.push_back(record.SampleTime);
    });
}

QString IntervalLines::line(qint32 row) const
{
    if (row < 0 || row >= count())
        return {};
    // A row that is out of range or not loaded gives an empty line before any day is looked up.
    const qint32 secs = mSeconds[std::size_t(row)];
    if (secs == kNotLoaded)
        return {};
    // A loaded interval's day starts at its row or before.
    const auto day = std::upper_bound(mDays.begin(), mDays.end(), row,
                                      [](qint32 r, const Day &d) { return r < d.first; }) - 1;
    const QString &dayText = day->text;
    // Seconds outside one day cannot be written as two-digit parts, so clsTime formats them.
    if (secs < 0 || secs >= 24 * 3600) {
        clsTime t;
        t.setTimeFromSeconds(secs);
        return t.hh_mm_ss() + dayText;
    }
    // A time of day: its digits written straight into the line.
    QString line(8 + dayText.size(), Qt::Uninitialized);
    QChar *out = line.data();
    // 33300 seconds gives 9, 15 and 0, written as "09:15:00".
    const qint32 parts[] = {secs / 3600, secs / 60 % 60, secs % 60};
    for (int p = 0; p < 3; ++p) {
        *out++ = QChar(char16_t(u'0' + parts[p] / 10));
        *out++ = QChar(char16_t(u'0' + parts[p] % 10));
        if (p < 2)
            *out++ = QLatin1Char(':');
    }
    // The date text fills the characters left after the eight of the time.
    std::copy(dayText.cbegin(), dayText.cend(), out);
    return line;
}

qint32 IntervalLines::indexOf(const QString &text) const
{
    // Only the rows of a date whose text ends the line can hold it.
    for (std::size_t d = 0; d < mDays.size(); ++d) {
        // Days are in row order and every one whose text ends the line is tried, so the first
        // matching row is found even when a date appears in two runs.
        if (!text.endsWith(mDays[d].text))
            continue;
        // A day's rows end where the next day begins, or at the last line.
        const qint32 end = d + 1 < mDays.size() ? mDays[d + 1].first : count();
        for (qint32 row = mDays[d].first; row < end; ++row)
            if (line(row) == text)
                return row;
    }
    return -1;
}

bool IsZoomRangeValid(bool allChosen, qint32 fromLine, qint32 toLine)
{
    if (allChosen)
        return true;
    // -1 (no selection) in either list refuses the range; equal lines are a one-interval range.
    return fromLine >= 0 && toLine >= 0 && fromLine <= toLine;
}
