// Durations, the logging interval and the interval dates of a log.

#include "clsLog.h"

#include "AppError.h"
#include "basNumbers.h"
#include "basStrings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

qint32 toInt32(qint64 v)
{
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw AppError(ErrOverflow);
    return qint32(v);
}

// Seconds from one interval's start to the next: the time of day (wrapping at
// midnight) plus whole days between the stored dates.
qint32 spacing(const LogInterval &previous, const LogInterval &current)
{
    qint64 d = qint64(current.SampleTime) - previous.SampleTime;
    if (d < 0)
        d += 86400;
    d += qint64(std::nearbyint((current.SampleDate - previous.SampleDate) * 86400.0));
    return toInt32(d);
}

// Seconds scaled by the share of the first `count` intervals that the cut ranges
// keep, rounded to the nearest second (halves to even).
qint64 keptShare(const clsLogIntervals &store, qint64 seconds, qint32 count)
{
    const qint64 included = store.CutRanges().KeptCount(count);
    return qint64(std::nearbyint(double(seconds) * double(included) / double(count)));
}

} // namespace

qint64 clsLog::headerSeconds() const
{
    // A date never given (a meter whose clock was not set) counts as the
    // no-date 01/01/1900, as a file it is saved in reads it back: the length
    // reckoned from it is the same before and after a save.
    static const clsDate noDate;
    const double start = (StartDate.IsSet() ? StartDate : noDate).getDate(&StartTime);
    const double end = (EndDate.IsSet() ? EndDate : noDate).getDate(&EndTime);
    return qint64(std::nearbyint((end - start) * 86400.0));
}

qint32 clsLog::IntervalsHeld() const
{
    const qint32 count = LogIntervals.Count();
    return count == 0 && IntervalsToCome() && mLngIntervalNodeCount > 0 ? mLngIntervalNodeCount : count;
}

float clsLog::getTime(const QString &strInterval, bool bForceLogLengthTest, bool bCheckForExcluded,
                      bool *checkedExcluded) const
{
    // One rule, whether the intervals are in yet or not: the time the instrument
    // measured where it gave one, else the intervals' count by the logging
    // interval, else (no intervals) the header's start to end.
    const qint32 count = IntervalsHeld();
    qint64 seconds = 0;
    if (MeasurementTimeFromInstrument != 0 && !bForceLogLengthTest) {
        seconds = MeasurementTimeFromInstrument;
    } else if (count == 0 || bForceLogLengthTest) {
        seconds = headerSeconds();
        bCheckForExcluded = false;
    } else {
        seconds = qint64(count) * Interval;
    }

    if (count > 0 && bCheckForExcluded && !LogIntervals.CutIntervals.isEmpty())
        seconds = keptShare(LogIntervals, seconds, count);
    if (checkedExcluded)
        *checkedExcluded = bCheckForExcluded;
    qint32 secs = toInt32(seconds);
    return getTimeFromSeconds(strInterval, secs);
}

float clsLog::LogLengthKept(const QString &strInterval) const
{
    qint64 seconds = headerSeconds();
    // The intervals of a log read from a file count before they are in, as they
    // do for the measured time.
    const qint32 count = IntervalsHeld();
    if (count > 0 && !LogIntervals.CutIntervals.isEmpty())
        seconds = keptShare(LogIntervals, seconds, count);
    qint32 secs = toInt32(seconds);
    return getTimeFromSeconds(strInterval, secs);
}

bool clsLog::HasIntervalsLeftOut() const
{
    if (LogIntervals.CutIntervals.isEmpty())
        return false;
    // The intervals of a log read from a file count before they are in, as they
    // do for its durations.
    const qint32 count = IntervalsHeld();
    return count > 0 && LogIntervals.CutRanges().KeptCount(count) < count;
}

float clsLog::getTimeFromSeconds(const QString &strInterval, qint32 &lngSecs)
{
    const QString unit = strInterval.toLower();
    if (unit == QLatin1String("s"))
        return float(lngSecs);
    if (unit != QLatin1String("m") && unit != QLatin1String("h"))
        return 0;
    // Whole minutes are counted off the seconds, leaving the remainder in lngSecs.
    qint32 minutes = 0;
    if (lngSecs >= 60) {
        minutes = lngSecs / 60;
        lngSecs %= 60;
    }
    if (unit == QLatin1String("m"))
        return float(double(minutes) + double(lngSecs) / 60.0);
    qint32 hours = 0;
    if (minutes >= 60) {
        hours = minutes / 60;
        minutes %= 60;
    }
    const float partHour = float(double(minutes) + double(lngSecs) / 60.0);
    return HoursFromParts(hours, partHour);
}

void clsLog::SetInterval()
{
    const qint32 count = LogIntervals.Count();
    if (count == 1) {
        // One interval has no spacing to tell its length: it spans the log, from
        // its start to its end, as a log of no intervals is timed by them.
        try {
            const qint64 seconds = headerSeconds();
            if (seconds > 0)
                Interval = toInt32(seconds);
        } catch (const AppError &) {
            // Dates that tell no length leave the interval unknown.
        }
        return;
    }
    if (count == 0)
        return;

    // Distinct spacings in order of first occurrence, with how often each occurs.
    std::vector<std::pair<qint32, qint32>> spacings;
    for (qint32 i = 2; i <= count; ++i) {
        const clsLogIntervals &store = LogIntervals;
        const qint32 s = spacing(store.Record(i - 1), store.Record(i));
        auto it = std::find_if(spacings.begin(), spacings.end(), [s](const auto &p) { return p.first == s; });
        if (it == spacings.end())
            spacings.emplace_back(s, 1);
        else
            ++it->second;
    }
    auto best = spacings.begin();
    for (auto it = spacings.begin(); it != spacings.end(); ++it)
        if (it->second > best->second)
            best = it;
    const qint32 mostFrequent = best->first;
    Interval = mostFrequent;
    IsErraticIntervals = spacings.size() > 1;

    if (!((IsErraticIntervals && Interval < 60) || Interval == 0))
        return;

    qint32 average = 0;
    try {
        average = RoundToInt32(double(getTime(QStringLiteral("s"), true, true)) / double(count));
    } catch (const AppError &) {
        return;
    }
    if (average >= 30)
        Interval = 30;
    else if (average >= 20)
        Interval = 20;
    else if (average >= 10)
        Interval = 10;

    if (mostFrequent != 0)
        return;
    // The times carry no seconds: spread the intervals over each minute.
    qint32 running = StartTime.Secs;
    qint32 previousMinute = 0;
    for (qint32 i = 1; i <= count; ++i) {
        LogInterval &r = LogIntervals.Record(i);
        clsTime t;
        t.setTimeFromSeconds(r.SampleTime);
        if (i > 1) {
            running += Interval;
            if (running >= 60)
                running -= 60;
            else if (t.Mins != previousMinute)
                running = StartTime.Secs;
        }
        t.Secs = running;
        r.SampleTime = t.getTimeAsSeconds();
        previousMinute = t.Mins;
    }
}

void clsLog::SetSampleDates()
{
    const qint32 count = LogIntervals.Count();
    qint32 days = 0;
    for (qint32 i = 1; i <= count; ++i) {
        LogInterval &r = LogIntervals.Record(i);
        // Only a time earlier than the one before means the log crossed midnight;
        // two equal times are the same day whatever the interval.
        if (i > 1 && r.SampleTime < LogIntervals.Record(i - 1).SampleTime)
            ++days;
        // No interval lies before its log's start: a first interval stamped
        // earlier in the day than the start (a run started just before midnight,
        // its intervals stamped from midnight) is of the next day. One stamped
        // within a logging interval before it (at least a minute: stamps to
        // the minute; at most half a day) is the interval the run started in.
        if (i == 1 && r.SampleTime < StartTime.getTimeAsSeconds() - std::clamp(Interval, 60, 43200))
            days = 1;
        clsDate date;
        date.Copy(StartDate, qint16(std::min<qint32>(days, std::numeric_limits<qint16>::max())));
        r.SampleDate = date.getDate();
    }
}

QString clsLog::FormatHoursMinsSecs(qint32 hours, qint32 minutes, qint32 seconds)
{
    struct Part {
        qint32 value;
        qint32 one, many;
    } const parts[] = {{hours, 9304, 9303}, {minutes, 9306, 9305}, {seconds, 9308, 9307}};
    QString text;
    for (const Part &p : parts) {
        if (p.value == 1)
            text += QLatin1Char(' ') + LoadResStringEx(p.one);
        else if (p.value > 1)
            text += QLatin1Char(' ') + ReplaceIfPresent(LoadResStringEx(p.many), QStringLiteral("*"), QString::number(p.value));
    }
    return text.trimmed();
}

QString clsLog::IntervalText() const
{
    const qint32 s = Interval;
    return FormatHoursMinsSecs(s / 3600, (s % 3600) / 60, s % 60);
}

QString clsLog::LogLengthText() const
{
    try {
        const qint64 s = qint64(std::nearbyint(double(getTime(QStringLiteral("s"), false, false))));
        return FormatHoursMinsSecs(toInt32(s / 3600), qint32((s % 3600) / 60), qint32(s % 60));
    } catch (const AppError &) {
        return QString();
    }
}
