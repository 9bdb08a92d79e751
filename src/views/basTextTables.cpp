/*
 * Lays out views as plain-text tables. WorkingTable collects cells by 1-based column and row and
 * adds rows as cells are written; PadTextTable then measures each column's longest cell and writes
 * every cell padded to that width. GetSummaryTable fills its rows in a fixed order: an optional
 * channel-A heading, six rows of channel A, the Ln rows, an optional channel-B block after a blank
 * row, and three rows of settings. GetDoseGridTable asks a callback for each of the 11 cells of
 * every grid row and pads them the same way.
 */
#include "basTextTables.h"

#include "basCaptions.h"
#include "basNumbers.h"
#include "basPlotRules.h"
#include "basShownText.h"
#include "basStrings.h"
#include "basValueText.h"
#include "clsLog.h"

#include <algorithm>

namespace {

using P = clsLogOptions;

// A table that grows by rows as cells are written, 1-based like its rows.
class WorkingTable {
public:
    explicit WorkingTable(qint32 cols) : mCols(cols) {}
    // Writing to a row past the end adds empty rows of mCols cells up to it; col and row are
    // 1-based and are not checked against the table's size.
    void set(qint32 col, qint32 row, const QString &text)
    {
        if (row > qint32(mRows.size()))
            mRows.resize(std::size_t(row), QStringList(mCols));
        mRows[std::size_t(row - 1)][col - 1] = text;
    }
    // Makes sure the table has `rows` rows.
    void reach(qint32 rows)
    {
        if (rows > qint32(mRows.size()))
            mRows.resize(std::size_t(rows), QStringList(mCols));
    }
    // Pads only up to the columns given at construction.
    TextTable padded() const { return PadTextTable(mRows, mCols); }

private:
    qint32 mCols;
    std::vector<QStringList> mRows;
};

const QString kColon = QStringLiteral(":");
const QString kColonBlank = QStringLiteral(": ");

QString valueCell(const clsLogOptions &options, const QString &label, qint16 key, qint16 channel,
                  const clsValue &value)
{
    const std::optional<QString> text = PlottableValueText(options, channel, key, value);
    // A value that is not plottable keeps its label and a bare colon, so the cell still shows what
    // would stand there.
    return text ? label + kColonBlank + *text : label + kColon;
}

QString infoCell(const QString &label, const QString &text)
{
    return label + kColonBlank + text;
}

QString dateText(const clsDate &date) { return date.Format(); }

} // namespace

TextTable PadTextTable(const std::vector<QStringList> &rows, qint32 cols)
{
    // A negative column count gives no widths and no cells.
    std::vector<qsizetype> widths(std::size_t(qMax(cols, 0)), 0);
    for (const QStringList &row : rows)
        for (qint32 c = 0; c < cols && c < row.size(); ++c)
            widths[std::size_t(c)] = qMax(widths[std::size_t(c)], row[c].size());
    // The line length is only a reservation estimate: 2 for CR LF, then each padded width plus one
    // separator. Longest cells of 5 and 3 give widths 7 and 5 and a length of 16.
    qsizetype lineLength = 2;
    for (qsizetype &w : widths) {
        w += 2;
        lineLength += w + 1;
    }

    TextTable table;
    table.cols = cols;
    table.rows = qint32(rows.size());
    table.text.reserve(lineLength * qsizetype(rows.size()));
    for (const QStringList &row : rows) {
        for (qint32 c = 0; c < cols; ++c) {
            // A row shorter than cols is filled with empty cells; cells beyond cols are never
            // read.
            const QString cell = c < row.size() ? row[c] : QString();
            table.text += cell;
            // A cell "Leq" in a column of width 7 gets 4 blanks.
            table.text += QString(widths[std::size_t(c)] - cell.size(), QLatin1Char(' '));
            // Every column but the last is followed by a TAB, and the last by CR LF, so each row
            // is one text line.
            table.text += c + 1 < cols ? QStringLiteral("\t") : QStringLiteral("\r\n");
        }
    }
    return table;
}

TextTable GetSummaryTable(const clsLog &log, bool channelBShown)
{
    // The flags every view reads, so the copied table shows what the panels show.
    const clsLogOptions o = ViewOptions(log);
    // These captions are loaded once and used for both channels.
    const QString doseHr = LoadResStringEx(9510);
    const QString freqWgt = LoadResStringEx(4529);
    const QString timeWgt = LoadResStringEx(4530);
    WorkingTable t(4);
    // With channel B on, a heading takes row 1 and channel A starts on row 2.
    qint32 r = 1;

    if (log.IsChannelBOn) {
        t.set(1, 1, LoadResStringEx(4523));
        r = 2;
    }

    // Channel A.
    t.set(1, r, valueCell(o, log.LeqTextA(), P::eLeq, 1, log.ShownLeqCumA(0)));
    t.set(2, r, valueCell(o, gStrLepdET, P::eLepdET, 1, log.ShownLepdETCumA()));
    t.set(3, r, valueCell(o, doseHr, P::eDoseHour, 1, log.ShownDoseHourA()));
    t.set(4, r, infoCell(LoadResStringEx(4556), LocaleNumberText(double(o.ExposureTime), 7)));
    ++r;
    t.set(1, r, valueCell(o, log.LminTextA(), P::eLmin, 1, log.ShownLminCumA(0)));
    t.set(2, r, valueCell(o, gStrLepdMT, P::eLepdMT, 1, log.ShownLepdMTCumA()));
    t.set(3, r, valueCell(o, gStrLtm3, P::eLtm3, 1, log.ShownLtm3CumA()));
    t.set(4, r, valueCell(o, gStrPa2Hr, P::ePa2Hr, 1, log.ShownPa2hCumA()));
    ++r;
    t.set(1, r, valueCell(o, log.LmaxTextA(), P::eLmax, 1, log.ShownLmaxCumA(0)));
    t.set(2, r, valueCell(o, gStrDoseET, P::eDoseET, 1, log.ShownDoseETCumA()));
    t.set(3, r, valueCell(o, gStrLtm5, P::eLtm5, 1, log.ShownLtm5CumA()));
    t.set(4, r, infoCell(freqWgt, log.FreqWeightA()));
    ++r;
    t.set(1, r, valueCell(o, gStrPeak, P::ePeak, 1, log.PeakCumA()));
    t.set(2, r, valueCell(o, gStrDoseMT, P::eDoseMT, 1, log.ShownDoseMTCumA()));
    t.set(3, r, valueCell(o, gStrLE, P::eLe_Sel, 1, log.ShownSELCumA()));
    t.set(4, r, infoCell(timeWgt, log.TimeWeightA()));
    ++r;
    t.set(1, r, valueCell(o, QStringLiteral("LAvg"), P::eLAvg, 1, log.ShownLAvgCumA()));
    ++r;
    t.set(1, r, valueCell(o, QStringLiteral("TWA"), P::eTWA, 1, log.ShownTWACumA()));
    ++r;
    t.reach(r);

    // Ln values of channel A, up to four a row.
    qint32 c = 0;
    for (qint16 s = 1; s <= clsLogShared::NumberOfLns(); ++s) {
        const qint16 k = log.LnNumberA(s);
        // Slots whose Ln number is 0 are skipped, so the values close up. Six used slots fill
        // columns 1 to 4 of one row and columns 1 and 2 of the next.
        if (k == 0)
            continue;
        if (c == 4) {
            ++r;
            c = 1;
        } else {
            ++c;
        }
        // The key comes from the slot position, and the label from the Ln number the slot holds.
        t.set(c, r, valueCell(o, QStringLiteral("L") + QString::number(k), qint16(P::eLn1 + s - 1), 1,
                              log.ShownLnCumA(s, 0)));
    }

    if (log.IsChannelBOn && channelBShown) {
        // Two rows down leaves one blank row between the last Ln row and the channel-B heading.
        r += 2;
        t.set(1, r, LoadResStringEx(4525));
        ++r;
        t.set(1, r, valueCell(o, log.LeqTextB(), P::eLeq, 2, log.LeqCumB));
        t.set(2, r, valueCell(o, gStrLepdET, P::eLepdET, 2, log.LepdETCumB));
        t.set(3, r, valueCell(o, doseHr, P::eDoseHour, 2, log.DoseHourB));
        t.set(4, r, valueCell(o, gStrPa2Hr, P::ePa2Hr, 2, log.Pa2hCumB));
        t.set(1, r + 1, valueCell(o, log.LminTextB(), P::eLmin, 2, log.LminCumB));
        t.set(2, r + 1, valueCell(o, gStrLepdMT, P::eLepdMT, 2, log.LepdMTCumB));
        t.set(3, r + 1, valueCell(o, gStrLE, P::eLe_Sel, 2, log.SELCumB));
        t.set(4, r + 1, infoCell(freqWgt, log.FreqWeightB()));
        t.set(1, r + 2, valueCell(o, log.LmaxTextB(), P::eLmax, 2, log.LmaxCumB));
        t.set(2, r + 2, valueCell(o, gStrDoseET, P::eDoseET, 2, log.DoseETCumB));
        t.set(3, r + 2, QStringLiteral(" "));
        t.set(4, r + 2, infoCell(timeWgt, log.TimeWeightB()));
        t.set(1, r + 3, valueCell(o, gStrPeak, P::ePeak, 2, log.PeakCumB));
        t.set(2, r + 3, valueCell(o, gStrDoseMT, P::eDoseMT, 2, log.DoseMTCumB));
        t.set(3, r + 3, QStringLiteral(" "));
        t.set(4, r + 3, QStringLiteral(" "));
        // r ends on the last channel-B row, so the settings below follow it directly.
        r += 3;
    }

    // The log's settings.
    ++r;
    t.set(1, r, infoCell(LoadResStringEx(4532), QString::number(log.Criterion)));
    t.set(2, r, infoCell(LoadResStringEx(4535), log.StartTime.hh_mm_ss() + QLatin1Char(' ') + dateText(log.StartDate)));
    t.set(3, r, infoCell(LoadResStringEx(4537), log.IsLoggingOverLoadedText()));
    t.set(4, r, infoCell(LoadResStringEx(4578), ShownName(log.Threshold)));
    t.set(1, r + 1, infoCell(LoadResStringEx(4533), QString::number(log.Exchange)));
    t.set(2, r + 1, infoCell(LoadResStringEx(4536), log.EndTime.hh_mm_ss() + QLatin1Char(' ') + dateText(log.EndDate)));
    t.set(3, r + 1, infoCell(LoadResStringEx(4538), dateText(log.CalibDate)));
    t.set(4, r + 1, infoCell(LoadResStringEx(4579), ShownName(log.Range)));
    t.set(1, r + 2, infoCell(LoadResStringEx(4534), log.IntervalText()));
    t.set(2, r + 2, infoCell(LoadResStringEx(4573), log.LogLengthText()));
    t.set(3, r + 2, infoCell(LoadResStringEx(4540), dateText(log.FactoryCalibDate)));
    t.set(4, r + 2, infoCell(LoadResStringEx(4580), ShownName(log.LocationType())));
    return t.padded();
}

QString LeftOutIntervalMark()
{
    return QStringLiteral("*");
}

QString LeftOutIntervalFootnote()
{
    // The mark and the explanation stand a blank apart.
    return LeftOutIntervalMark() + QLatin1Char(' ') + LoadResStringEx(5068);
}

TextTable GetDoseGridTable(qint32 gridRows, const std::function<QString(qint32 row, qint32 col)> &cellText)
{
    // Only the first 11 columns are asked for. A negative or zero gridRows gives a table of no
    // rows.
    constexpr qint32 cols = 11;
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(qMax(gridRows, 0)));
    for (qint32 r = 0; r < gridRows; ++r) {
        QStringList row;
        row.reserve(cols);
        for (qint32 c = 0; c < cols; ++c)
            row.append(cellText(r, c));
        rows.push_back(std::move(row));
    }
    return PadTextTable(rows, cols);
}
