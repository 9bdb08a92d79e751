#include "basSelections.h"

#include "basStrings.h"
#include "clsDate.h"
#include "clsLog.h"
#include "clsTime.h"

QString DisplayByBandSuffix()
{
    return QStringLiteral(" Hz (CHA)");
}

DisplayBySelection GetDisplayBySelection(bool comboEnabled, const QString &comboText, bool byFrequency,
                                         bool byParameter, const clsLog *bandsOf)
{
    DisplayBySelection choice;
    if (!comboEnabled || comboText.isEmpty() || comboText == LoadResStringEx(4543))
        return choice;
    if (byFrequency) {
        const QString suffix = DisplayByBandSuffix();
        if (!comboText.endsWith(suffix))
            return choice;
        const QString label = comboText.left(comboText.size() - suffix.size());
        // A label is a band only when the log's band table gives it back.
        if (bandsOf && (label.isEmpty() || bandsOf->eStr(bandsOf->e(label)) != label))
            return choice;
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
    clsTime t;
    t.setTimeFromSeconds(record.SampleTime);
    return IntervalListLine(t, clsDate::FromDateValue(record.SampleDate));
}

bool IsZoomRangeValid(bool allChosen, qint32 fromLine, qint32 toLine)
{
    if (allChosen)
        return true;
    return fromLine >= 0 && toLine >= 0 && fromLine <= toLine;
}
