#pragma once
// Edit > Copy and Copy Values on an Explorer window: the current tab of the
// displayed log onto the clipboard, as one set of formats (ViewClipboard).
//
//   Full Log, graphs, noise rating, protector comparison (tabs 0, 2 to 5):
//     Copy         a picture of the chart's container (image/png), nothing else;
//     Copy Values  the chart's numbers as a text table.
//   Intervals table, exposure calculator (1, 7): the grid as text, heading row
//     included, every cell followed by a TAB and every row by CR LF. The
//     intervals table lists every row, as the interval report does: an interval
//     left out of the calculation has "*" after its time, and a last row holds
//     the footnote that explains the mark; the calculator's grid skips rows
//     drawn light red.
//   Cumulative data (6): the summary table (GetSummaryTable), for both commands.
// A text goes on the clipboard as text/plain and, for word processors and
// spreadsheets, as an HTML table of the rows it holds with every cell bordered.

#include <QString>
#include <functional>

class ChartControl;
class ExplorerViewHost;

// Copies the current tab; nothing when no log is displayed. blnDefaultAction:
// True Copy, False Copy Values.
void copyData(ExplorerViewHost &host, bool blnDefaultAction);

// The numbers of the chart of chart tab `tab` as a text table, cells by TAB and
// rows by CR LF:
//   0 (Full Log): a heading row, "Time" and the series' names; then one row per
//     chart row that has a value: its time and each series' value, every value
//     after a blank and formatted "#0.0##" (an empty point stays empty). Rows
//     whose points are all empty are left out. The time column is one character
//     wider than the longest time.
//   2, 3 (graphs): a bar's caption and its value: the first series whose value is
//     not zero, else the last series'; the empty rows that pad a short chart
//     are no bars and are left out.
//   4 (noise rating): the band and the measured level (the last series).
//   5 (protector comparison): the band and every series' value, each after a blank.
//   For 2 to 5 the caption column is as wide as the longest caption. Values are
//   the chart's points as single-precision levels in the locale's form.
QString ChartValuesText(const ChartControl &chart, int tab);

// A grid as text: rows 0 to rows - 1 except those leftOut names, each cell
// followed by a TAB, each row by CR LF.
QString GridCopyText(int rows, int cols, const std::function<QString(int row, int col)> &cellText,
                     const std::function<bool(int row)> &leftOut);
