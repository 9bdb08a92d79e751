/*
 * Builds what a copy takes from an Explorer window's tabs. copyData picks, by the current tab, a
 * summary table, chart values, a grid's cells or a picture of the chart. It puts the result on the
 * clipboard as plain text and as an HTML table. ChartValuesText gives the full-log chart as one
 * row per time with every series, and the bar charts as one label and its values per row, with the
 * labels padded to a common width. GridCopyText writes each cell followed by a TAB and each row
 * followed by CR LF, and skips rows that a predicate leaves out.
 */
#include "ViewCopy.h"

#include "ChartControl.h"
#include "ExplorerViewHost.h"
#include "ExplorerViews.h"
#include "FlexGrid.h"
#include "IntervalTableModel.h"
#include "NodeKeys.h"
#include "TabSet.h"
#include "ViewClipboard.h"
#include "ViewColours.h"
#include "basCapture.h"
#include "basCaptions.h"
#include "basNumbers.h"
#include "basStrings.h"
#include "basTextTables.h"
#include "clsLog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QChar kTab = QLatin1Char('\t');

// A chart point as the chart gives it: empty for no point. The points hold
// single-precision levels, so seven significant digits give them back as measured.
QString PointText(const ChartControl &chart, int row, int column)
{
    if (chart.IsNull(row, column))
        return {};
    return LocaleNumberText(chart.Value(row, column), 7);
}

QString Fitted(const QString &label, int width)
{
    // Cuts or pads the label to exactly width characters: Fitted("12:00:05", 10) gives "12:00:05
    // ", and Fitted("abcdef", 3) gives "abc".
    return label.left(width).leftJustified(width, QLatin1Char(' '));
}

QString FullLogValuesText(const ChartControl &chart)
{
    const int rows = chart.RowCount();
    const int columns = chart.ColumnCount();
    QStringList heading;
    // Chart rows and columns count from 1.
    for (int c = 1; c <= columns; ++c)
        heading << chart.ColumnLabelAt(c);

    struct Line {
        QString label, data;
    };
    std::vector<Line> lines;
    lines.reserve(std::size_t(rows) + 1);
    // The heading line's label does not count toward the longest label.
    lines.push_back({LoadResStringEx(4524), heading.join(kTab)});
    qsizetype longest = 0;
    for (int r = 1; r <= rows; ++r) {
        const QString label = chart.RowLabelAt(r);
        // The longest label is taken over every row, including rows dropped below for having no
        // value.
        longest = std::max(longest, label.size());
        QString data;
        bool anyValue = false;
        for (int c = 1; c <= columns; ++c) {
            if (c > 1)
                data += kTab;
            // Each field starts with a space, empty or not, so an empty series still keeps its
            // place between the TABs.
            data += QLatin1Char(' ');
            if (!chart.IsNull(r, c)) {
                data += FormatPattern(chart.Value(r, c), QStringLiteral("#0.0##"));
                anyValue = true;
            }
        }
        // Rows with no value in any series are left out of the copy.
        if (anyValue)
            lines.push_back({label, data});
    }
    // A row of the time and one field per series, so the rows stand as rows
    // wherever the text is pasted.
    QString text;
    for (const Line &line : lines)
        text += Fitted(line.label, int(longest) + 1) + kTab + line.data + kCrLf;
    return text;
}

QString BarValuesText(const ChartControl &chart, int tab)
{
    // The rows that only keep the bars one width hold no value to copy.
    const int rows = chart.ValueRowCount();
    const int columns = chart.ColumnCount();
    struct Line {
        QString label, data;
    };
    std::vector<Line> lines;
    qsizetype longest = 0;
    for (int r = 1; r <= rows; ++r) {
        QString data;
        // The compare tab copies every series, each after a space.
        if (tab == eTabCompareHPD) {
            for (int c = 1; c <= columns; ++c) {
                if (c > 1)
                    data += kTab;
                data += QLatin1Char(' ') + PointText(chart, r, c);
            }
        } else if (tab == eTabNoiseRating) {
            // The measured spectrum is the last series; the others are the curves.
            data = PointText(chart, r, columns);
        } else {
            // A row's one point, in whichever group's slot it stands.
            for (int c = 1; c <= columns; ++c) {
                // After the loop, data holds the row's first point that is not null, or is empty
                // when the row has none.
                data = PointText(chart, r, c);
                if (!chart.IsNull(r, c))
                    break;
            }
        }
        const QString label = chart.RowLabelAt(r);
        longest = std::max(longest, label.size());
        // Unlike the full log, every value row is kept, even one whose data is empty.
        lines.push_back({label, data});
    }
    QString text;
    for (const Line &line : lines)
        text += Fitted(line.label, int(longest)) + kTab + line.data + kCrLf;
    return text;
}

} // namespace

QString ChartValuesText(const ChartControl &chart, int tab)
{
    switch (tab) {
    case eTabFullLog:
        return FullLogValuesText(chart);
    case eTabIntervalsGraph:
    case eTabCumulativeGraph:
    case eTabNoiseRating:
    case eTabCompareHPD:
        return BarValuesText(chart, tab);
    default:
        // Other tabs have no chart values and give empty text.
        return {};
    }
}

QString GridCopyText(int rows, int cols, const std::function<QString(int row, int col)> &cellText,
                     const std::function<bool(int row)> &leftOut)
{
    QString text;
    for (int r = 0; r < rows; ++r) {
        // A null leftOut keeps every row.
        if (leftOut && leftOut(r))
            continue;
        for (int c = 0; c < cols; ++c)
            text += cellText(r, c) + kTab;
        text += kCrLf;
    }
    return text;
}

void copyData(ExplorerViewHost &host, bool blnDefaultAction)
{
    const std::shared_ptr<clsLog> log = host.mObjDisplayLog();
    // Nothing is copied unless the displayed node is a log.
    if (!log || !IsLogNodeKey(host.DisplayedLogKey()))
        return;
    const int t = host.tabLog->Tab();
    QString text;
    switch (t) {
    case eTabCumulativeData:
        // Channel B's summary when its check box is ticked.
        text = GetSummaryTable(*log, host.chkChannelB->isChecked()).text;
        break;
    case eTabFullLog:
    case eTabIntervalsGraph:
    case eTabCumulativeGraph:
    case eTabNoiseRating:
    case eTabCompareHPD: {
        ChartControl *chart = host.chaTab(t);
        QWidget *container = host.picTab(t);
        if (!chart || !container)
            return;
        if (blnDefaultAction) {
            // The chart as it stands on screen: any drawing still queued first.
            chart->Refresh();
            // The default action copies only a picture of the chart's container, with no text or
            // HTML.
            PutOnClipboard(QString(), QString(),
                           CopyWindowToPicture(container, false, 0, 0, container->width(), container->height()));
            return;
        }
        // Otherwise the chart's values are copied as text.
        text = ChartValuesText(*chart, t);
        break;
    }
    case eTabIntervalsTable: {
        const auto *model = host.grdTable ? qobject_cast<const IntervalTableModel *>(host.grdTable->model()) : nullptr;
        if (!model)
            return;
        // Every row, as the interval report lists them: an interval left out of
        // the calculation is marked after its time, and a footnote says so.
        bool marked = false;
        text = GridCopyText(
            model->Rows(), model->Cols(),
            [model, &marked](int r, int c) {
                // Only the first column of a left-out row gets the mark.
                if (c != 0 || !model->IsRowLeftOut(r))
                    return model->TextMatrix(r, c);
                // marked is captured by reference and set while GridCopyText runs, so it is read
                // only after that call.
                marked = true;
                return model->TextMatrix(r, c) + LeftOutIntervalMark();
            },
            {});
        if (marked) {
            // The footnote is one more row with the same number of columns: its text in the first
            // cell, the others empty.
            QStringList footnote(model->Cols(), QString());
            footnote[0] = LeftOutIntervalFootnote();
            text += GridCopyText(1, model->Cols(), [&footnote](int, int c) { return footnote.value(c); }, {});
        }
        break;
    }
    case eTabExpCalc: {
        const FlexGrid *grid = host.grdDose;
        if (!grid)
            return;
        // Converted from the BGR global so that it can be compared with the grid's cell colour.
        const QColor lightRed = ColourFromBgr(gLngColourLightRed);
        text = GridCopyText(
            grid->Rows(), grid->Cols(), [grid](int r, int c) { return grid->TextMatrix(r, c); },
            [grid, lightRed](int r) { return grid->CellBackColorAt(r, 0) == lightRed; });
        break;
    }
    default:
        return;
    }
    // An empty copy clears the clipboard, so older content is not pasted in its place.
    if (text.isEmpty()) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->clear();
        return;
    }
    // Split with no column count, so each line becomes a row of its own cells.
    PutOnClipboard(text, HtmlTable(SplitTextTable(text)));
}
