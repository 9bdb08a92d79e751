/*
 * Builds every text of a log's printed report from the log and instrument data: the page title,
 * dates, the details lines, the Cumulative Data columns cell by cell, the Frequency Data blocks
 * and rows, and the interval headings and rows. Values pass through valueText, which blanks any
 * parameter the log's view options do not plot for that channel and chart, so the report shows
 * what the views show. Captions, headings and value cells share row and column numbering, so a
 * caller must ask for a caption and its values with the same index.
 */
#include "basReportTexts.h"

#include "basCaptions.h"
#include "basParameterValues.h"
#include "basPlotRules.h"
#include "basShownText.h"
#include "basStrings.h"
#include "basTextTables.h"
#include "basTimeText.h"
#include "basValueText.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogInterval.h"


#include <cmath>

namespace {

using P = clsLogOptions;

// Patterns handed to ValueWithUnitText; the Pa²h rows pass an empty pattern so that value keeps
// its own format.
const QString kDecibels = QStringLiteral("##0.0 dB");
const QString kPercent = QStringLiteral("##0.0 %");
// A line to be filled in by hand.
const QString kFillIn = QString(54, QLatin1Char('.'));

// The value's text in the pattern (empty: its own), the value in use, where the
// log may show the parameter on the chart (1 cumulative, 2 interval) of the
// channel, by the flags every view reads (ViewOptions).
QString valueText(const clsLogOptions &options, qint16 channel, qint16 chart, qint16 parameter, const clsValue &value,
                  const QString &pattern)
{
    // A parameter the options do not plot prints as an empty cell rather than being left out, so
    // the rows stay aligned with their captions.
    if (!options.Plottable(channel, chart, parameter))
        return {};
    return ValueWithUnitText(value, pattern);
}

// Row numbers are shared by all three columns; rows 14 to 23 are Ln rows, e.g. row 14 prints "L"
// followed by LnNumberA(1).
QString cumulativeCaption(int row, const clsLog &log)
{
    switch (row) {
    case 1: return LoadResStringEx(5046);
    case 2: return LoadResStringEx(5047);
    case 3: return LoadResStringEx(5052);
    case 4: return LoadResStringEx(5042);
    case 5: return log.LeqTextA() + QLatin1Char('/') + log.LeqTextB();
    case 6: return log.PeakTextA() + QLatin1Char('/') + log.PeakTextB();
    case 7: return log.LminTextA() + QLatin1Char('/') + log.LminTextB();
    case 8: return log.LmaxTextA() + QLatin1Char('/') + log.LmaxTextB();
    case 9: return gStrLE;
    case 10: return gStrLepdET;
    case 11: return gStrDoseET;
    case 12: return gStrDosePerHour;
    case 13: return gStrPa2Hr;
    default: return QLatin1Char('L') + QString::number(log.LnNumberA(qint16(row - 13)));
    }
}

QString channelAText(int row, const clsLog &log, const clsLogOptions &options)
{
    // Channel A reads the shown values with band 0 for the overall level, and Ln row n uses
    // parameter eLn1 + n - 1, e.g. row 16 gives n 3 and eLn1 + 2.
    auto value = [&options](qint16 parameter, const clsValue &v, const QString &pattern) {
        return valueText(options, 1, 1, parameter, v, pattern);
    };
    switch (row) {
    case 1: return log.FreqWeightA();
    case 2: return log.TimeWeightA();
    case 3: return log.IsLoggingOverLoadedText();
    case 4: return log.ModeText();
    case 5: return value(P::eLeq, log.ShownLeqCumA(0), kDecibels);
    case 6: return value(P::ePeak, log.PeakCumA(), kDecibels);
    case 7: return value(P::eLmin, log.ShownLminCumA(0), kDecibels);
    case 8: return value(P::eLmax, log.ShownLmaxCumA(0), kDecibels);
    case 9: return value(P::eLe_Sel, log.ShownSELCumA(), kDecibels);
    case 10: return value(P::eLepdET, log.ShownLepdETCumA(), kDecibels);
    case 11: return value(P::eDoseET, log.ShownDoseETCumA(), kPercent);
    case 12: return value(P::eDoseHour, log.ShownDoseHourA(), kPercent);
    case 13: return value(P::ePa2Hr, log.ShownPa2hCumA(), QString());
    default: {
        const qint16 n = qint16(row - 13);
        return value(qint16(P::eLn1 + n - 1), log.ShownLnCumA(n, 0), kDecibels);
    }
    }
}

// Channel B reads the log's cumulative B fields directly and has no Ln rows, so rows past 13 are
// empty; rows 3 and 4 repeat the log-wide texts.
QString channelBText(int row, const clsLog &log, const clsLogOptions &options)
{
    auto value = [&options](qint16 parameter, const clsValue &v, const QString &pattern) {
        return valueText(options, 2, 1, parameter, v, pattern);
    };
    switch (row) {
    case 1: return log.FreqWeightB();
    case 2: return log.TimeWeightB();
    case 3: return log.IsLoggingOverLoadedText();
    case 4: return log.ModeText();
    case 5: return value(P::eLeq, log.LeqCumB, kDecibels);
    case 6: return value(P::ePeak, log.PeakCumB, kDecibels);
    case 7: return value(P::eLmin, log.LminCumB, kDecibels);
    case 8: return value(P::eLmax, log.LmaxCumB, kDecibels);
    case 9: return value(P::eLe_Sel, log.SELCumB, kDecibels);
    case 10: return value(P::eLepdET, log.LepdETCumB, kDecibels);
    case 11: return value(P::eDoseET, log.DoseETCumB, kPercent);
    case 12: return value(P::eDoseHour, log.DoseHourB, kPercent);
    case 13: return value(P::ePa2Hr, log.Pa2hCumB, QString());
    default: return {};
    }
}

} // namespace

QString ReportTitle(const clsLog &log)
{
    return ShownName(log.Name) + QStringLiteral(" - ") + log.ModeText() + QLatin1Char(' ') + LoadResStringEx(5051);
}

QString ReportLongDate(const clsDate &date)
{
    // The short form is empty exactly for an unset or invalid date.
    if (date.Format().isEmpty())
        return {};
    return date.Format(QStringLiteral("long date"));
}

QString ReportStartTitle(qint32 id, const clsLog &log)
{
    // There is no blank after the comma, and an unset start date leaves "text: ,09:00".
    return LoadResStringEx(id) + QStringLiteral(": ") + ReportLongDate(log.StartDate) + QLatin1Char(',')
        + log.StartTime.hh_mm();
}

QList<ReportDetail> ReportDetails(const clsLog &log, const clsInsData &insData)
{
    auto line = [](qint32 id, const QString &value) { return ReportDetail{LoadResStringEx(id), value}; };
    // The empty entries are blank lines at positions 6, 7, 20 and 22 counting from 1, keeping the
    // list at 23 lines.
    return {
        line(7100, ShownName(log.Name)),
        line(4531, ShownName(LogModelName(log, insData))),
        line(7101, ShownName(insData.InsSerial)),
        line(7102, ReportLongDate(log.FactoryCalibDate)),
        line(5045, ReportLongDate(log.CalibDate)),
        {},
        {},
        line(7103, ReportLongDate(log.StartDate)),
        line(7104, ReportLongDate(log.EndDate)),
        line(7105, log.StartTime.hh_mm_ss()),
        line(7106, log.EndTime.hh_mm_ss()),
        line(7107, log.LogLengthText()),
        line(7108, log.IntervalText()),
        line(7109, log.ModeText()),
        line(7111, log.IsLnNumbersOnText()),
        line(7112, QString::number(log.Criterion)),
        line(3507, QString::number(log.Exchange)),
        // The time the report's LEP,d(ET) and Dose %(ET) are worked out over.
        line(5066, FormatHHMMSS(log.objLogOptions.ExposureTime)),
        line(7110, kFillIn),
        {},
        line(7113, kFillIn),
        {},
        line(7114, kFillIn),
    };
}

bool ReportDetailGapBefore(int row)
{
    return row == 6 || row == 18 || row == 20 || row == 22;
}

QList<ReportCell> CumulativeReportColumn(const clsLog &log, int column)
{
    // The view options are worked out once per column, since each value row reads them.
    const clsLogOptions options = ViewOptions(log);
    QList<ReportCell> cells;
    for (int row = 1; row <= 23; ++row) {
        ReportCell cell;
        // Rows 1 to 13 are printed in every column; only the Ln rows can drop out.
        if (row >= 14) {
            const qint16 n = qint16(row - 13);
            // A channel-A Ln needs a log long enough for it; the other columns
            // keep every Ln position in use.
            cell.printed = column == 1 ? log.IsLnCumulativeValid(1, n) : log.LnNumberA(n) != 0;
        }
        // A row left out keeps an empty text, so callers test printed alone.
        if (cell.printed)
            cell.text = column == 0 ? cumulativeCaption(row, log)
                : column == 1       ? channelAText(row, log, options)
                                    : channelBText(row, log, options);
        cells.append(cell);
    }
    return cells;
}

QStringList CumulativeReportHeadings(const clsLog &log)
{
    if (log.IsChannelBOn)
        return {QString(), LoadResStringEx(4523), LoadResStringEx(4525)};
    return {QString(), LoadResStringEx(5050)};
}

QList<FrequencyBlock> FrequencyReportBlocks(const clsLog &log)
{
    // E.g. Last 30 in third octaves gives 10 per block: 1-10, 11-20, 21-30; Last 31 rounds 10.33
    // to 10 and the last block takes 21-31.
    const qint16 last = log.e(QStringLiteral("Last"));
    const int count = log.Mode() == clsLog::modeThirdOctave() ? 3 : 1;
    const qint16 perBlock = qint16(std::lround(double(last) / count));
    QList<FrequencyBlock> blocks;
    for (int k = 1; k <= count; ++k) {
        FrequencyBlock block;
        block.firstBand = qint16(1 + (k - 1) * perBlock);
        // The last block always ends at Last, taking whatever remainder the rounding leaves, or
        // ending short when it rounded up.
        block.lastBand = k == count ? last : qint16(block.firstBand + perBlock - 1);
        blocks.append(block);
    }
    return blocks;
}

QStringList FrequencyReportRow(const clsLog &log, const FrequencyBlock &block, int row)
{
    QStringList cells;
    // Row 0 is the band caption, 1 Leq, 2 Lmin; any other row number is taken as Lmax.
    switch (row) {
    case 0: cells << LoadResStringEx(5053); break;
    case 1: cells << log.LeqTextA(); break;
    case 2: cells << log.LminTextA(); break;
    default: cells << log.LmaxTextA(); break;
    }
    for (qint16 b = block.firstBand; b <= block.lastBand; ++b) {
        switch (row) {
        case 0: cells << log.eStr(b); break;
        case 1: cells << log.ShownLeqCumA(b).Format(true, false, QString()); break;
        case 2: cells << log.ShownLminCumA(b).Format(true, false, QString()); break;
        default: cells << log.ShownLmaxCumA(b).Format(true, false, QString()); break;
        }
    }
    return cells;
}

QString FrequencyReportTitle(const clsLog &log)
{
    QString title = LoadResStringEx(5049);
    if (log.IsChannelBOn)
        title += QStringLiteral(" (") + LoadResStringEx(4523) + QLatin1Char(')');
    return title;
}

QStringList IntervalReportHeadings(const clsLog &log, qint16 channel)
{
    // Any channel other than 2 is taken as channel A.
    const bool b = channel == 2;
    return {LoadResStringEx(5055),
            b ? log.LeqTextB() : log.LeqTextA(),
            b ? log.LminTextB() : log.LminTextA(),
            b ? log.LmaxTextB() : log.LmaxTextA(),
            b ? log.PeakTextB() : log.PeakTextA(),
            gStrLepdET,
            gStrLE};
}

QStringList IntervalReportRow(const clsLog &log, const clsLogInterval &interval, qint16 channel, bool markExcluded)
{
    // An interval not loaded is a row of empty cells, as in the table: no
    // time, no values.
    if (interval.NotLoaded)
        return QStringList(IntervalReportHeadings(log, channel).size(), QString());
    QString time = interval.SampleTime.hh_mm_ss();
    // The mark follows the time only on request, so an unmarked report shows no sign of left-out
    // intervals.
    if (markExcluded && interval.isExcluded)
        time += LeftOutIntervalMark();
    const clsLogOptions options = ViewOptions(log);
    auto value = [&options, channel](qint16 parameter, const clsValue &v) {
        return valueText(options, channel, 2, parameter, v, kDecibels);
    };
    // The cell order matches IntervalReportHeadings: time, Leq, Lmin, Lmax, Peak, LEP,d(ET), LE.
    if (channel == 2)
        return {time,
                value(P::eLeq, interval.LeqB),
                value(P::eLmin, interval.LminB),
                value(P::eLmax, interval.LmaxB),
                value(P::ePeak, interval.PeakB),
                value(P::eLepdET, interval.LepdB),
                value(P::eLe_Sel, interval.SELB)};
    // Channel A's overall levels as the log shows them (in the weighting its
    // bands are shown in), and the exposures of the level its exposures are of.
    const ShownWeighting shown = log.ShownWeightingA();
    // Peak is read straight from PeakA, not through the shown weighting the levels and exposures
    // use.
    return {time,
            value(P::eLeq, ShownIntervalLevel(interval, shown, P::eLeq, 0)),
            value(P::eLmin, ShownIntervalLevel(interval, shown, P::eLmin, 0)),
            value(P::eLmax, ShownIntervalLevel(interval, shown, P::eLmax, 0)),
            value(P::ePeak, interval.PeakA),
            value(P::eLepdET, ShownIntervalExposure(interval, shown, P::eLepdET)),
            value(P::eLe_Sel, ShownIntervalExposure(interval, shown, P::eLe_Sel))};
}

QString IntervalReportFootnote()
{
    return LeftOutIntervalFootnote();
}
