#pragma once
// File > Print > Current View and the tab popup's Print: the current tab of the
// displayed log on a printer the user picks (PrinterChooser, portrait preset).
//
//   Charts (tabs 0, 2 to 5): the chart drawn into the page as vectors, laid out at
//     no less than 9000 by 9000 twips (or the paper, if smaller) so that its texts
//     keep their proportions; portrait at 1.5, 5.0 cm, (width - 2.0) by
//     (width - 4.0) / 1.5; landscape at 1.5, 3.0 cm, (width - 2.0) by (width - 3.0)
//     / 2.5, the width being the printable area's. The protector comparison prints
//     only once a protector has been chosen.
//   Intervals table (1): the table as it shows, at its own size (made smaller only
//     when the page cannot hold it) at 1.5, 5.0 cm (3.0 in landscape).
//   Cumulative data (6): the summary table as text (PrintSummaryText).
//   Exposure calculator (7): the grid as text (PrintDoseGridText).
// Printing never touches the clipboard, the chart or the system's printers. A
// printer that cannot start is reported as "number: description" titled "Error
// Connecting to Printer"; any later failure ends the job, leaves no half-written
// file of a print to file, and is reported as "number: description".

#include <QString>

class ExplorerViewHost;
class PrintSurface;

void PrintGraph(ExplorerViewHost &host);

// The text layouts, on a surface that has started its page (its print position
// below the first line). Both print Arial 10 in centimetres; the text is a table of
// cells by TAB and rows by CR LF, cells printed as they are (blanks included).
//
// Summary: row n (from 1) at y = 1.5 + 0.5 (n - 1), cell k (from 1) at
// x = 1.5 + 4.8 (k - 1); all on one page.
void PrintSummaryText(PrintSurface &surface, const QString &text);
// Exposure calculator: rows 0.5 cm apart from y = 1.5 on every page; the first
// row (the headings) bold with its second and third cells cut to four characters;
// the 11 cells at x = 0.75, 1.65, 2.55, 4.35, 6.35, 8.15, 12.05, 13.85, 15.65,
// 17.45, 19.25. A page holds DoseGridLinesPerPage rows; the next row starts a new
// page (the headings are not repeated).
void PrintDoseGridText(PrintSurface &surface, const QString &text);
// Rows a page of the exposure calculator holds: as many text lines (of "Xy") as
// fit between the print position and 3.5 cm above the bottom, but never more
// rows than the printable area shows at 0.5 cm steps from 1.5 cm; at least one.
int DoseGridLinesPerPage(const PrintSurface &surface);
