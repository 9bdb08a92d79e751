/*
 * Builds the text note under a log chart as seven two-column lines, each ended by CR LF, followed
 * by the log's own note. The first cells pad a label to 13 characters before its value, and the
 * whole first cell to 38. The second label is padded to 16. The location type and the meter model
 * decide which level and dose values are left empty.
 */
#include "basGraphNote.h"

#include "basCaptions.h"
#include "basModelRules.h"
#include "basNumbers.h"
#include "basShownText.h"
#include "basStrings.h"
#include "basValueText.h"
#include "clsLog.h"

namespace {

const QString kColon = QStringLiteral(":");
const QString kDecibels = QStringLiteral("##0.0 dB");
const QString kPercent = QStringLiteral("##0.0 %");

QString cell(const QString &label, int width, const QString &value)
{
    // leftJustified is called without truncation, so a label longer than the width pushes its
    // value right rather than being cut. A 10-character label at width 13 gets three blanks.
    return label.leftJustified(width, QLatin1Char(' ')) + value;
}

QString line(const QString &firstCell, const QString &secondLabel, const QString &secondValue)
{
    // The second column starts at character 38 only while the first cell fits. A longer first cell
    // shifts it right.
    return firstCell.leftJustified(38, QLatin1Char(' ')) + cell(secondLabel, 16, secondValue)
        + QStringLiteral("\r\n");
}

QString blankIfZero(const clsValue &value, const QString &format)
{
    return ValueWithUnitText(value, format, true);
}

QString dateAndTime(const clsDate &date, const clsTime &time)
{
    const QString dateText = date.Format();
    // A date that formats to blanks gets no comma, and its untrimmed text stands before the time.
    if (!dateText.trimmed().isEmpty())
        return dateText.trimmed() + QStringLiteral(", ") + time.hh_mm_ss();
    return dateText + time.hh_mm_ss();
}

QString modeCell(const clsLog &log)
{
    const QString label = LoadResStringEx(5042);
    const qint16 mode = log.Mode();
    qint32 id = 0;
    if (mode == clsLog::modeBroadband())
        id = 8007;
    else if (mode == clsLog::modeFullOctave())
        id = 8016;
    else if (mode == clsLog::modeThirdOctave())
        id = 8017;
    // A mode the program does not know shows its label alone.
    return id == 0 ? label : cell(label, 13, LoadResStringEx(id));
}

} // namespace

QString BuildGraphNote(const clsLog &objLog)
{
    const QString location = objLog.LocationType();
    // What the Tavera meters do not measure at a location stays empty.
    const bool noLE = location == QLatin1String("Noise At Work") || IsTaveraSModel(objLog.InsName);
    const bool noDose = location == QLatin1String("Environmental") || IsTaveraEModel(objLog.InsName);

    QString note;
    note += line(modeCell(objLog), objLog.LeqTextA() + kColon, blankIfZero(objLog.ShownLeqCumA(0), kDecibels));
    note += line(cell(LoadResStringEx(3509), 13, FormatPattern(objLog.Exchange, kDecibels)), gStrLE + kColon,
                 noLE ? QString() : blankIfZero(objLog.ShownSELCumA(), kDecibels));
    // A dose of 0 shows as one, but for none at all.
    const bool noDoseShown = objLog.NoDoseShownA();
    note += line(cell(LoadResStringEx(4532) + kColon, 13, FormatPattern(objLog.Criterion, kDecibels)),
                 gStrDoseET + kColon,
                 noDose ? QString() : ValueWithUnitText(objLog.ShownDoseETCumA(), kPercent, noDoseShown));
    note += line(cell(LoadResStringEx(4529) + kColon, 13, objLog.FreqWeightA()), gStrDoseMT + kColon,
                 noDose ? QString() : ValueWithUnitText(objLog.ShownDoseMTCumA(), kPercent, noDoseShown));
    note += line(cell(LoadResStringEx(4530) + kColon, 13, objLog.TimeWeightA()), objLog.LmaxTextA() + kColon,
                 blankIfZero(objLog.ShownLmaxCumA(0), kDecibels));
    note += line(cell(LoadResStringEx(4566) + kColon, 13, dateAndTime(objLog.StartDate, objLog.StartTime)),
                 objLog.PeakTextA() + kColon, blankIfZero(objLog.PeakCumA(), kDecibels));
    note += line(cell(LoadResStringEx(4567) + kColon, 13, dateAndTime(objLog.EndDate, objLog.EndTime)),
                 LoadResStringEx(4534) + kColon, objLog.IntervalText());
    // The note is appended after the last CR LF with no line break added of its own.
    note += ShownNote(objLog.Note);
    return note;
}
