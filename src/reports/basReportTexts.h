#pragma once
// The texts of a log's printed report, worked out without a printer: the page
// title, the details block, the cells of the Cumulative Data and Frequency Data
// tables and the rows of the interval report. frmPrint places them on the page.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class clsDate;
class clsInsData;
class clsLog;
class clsLogInterval;

// The report title of every page: "Site A - Broadband Report".
QString ReportTitle(const clsLog &log);

// A date as the locale writes it in full ("Tuesday, 5 March 2024"); an unset
// date (01/01/1900, or no valid date) is empty, as every view shows it.
QString ReportLongDate(const clsDate &date);

// A table title with the log's start: the text of string `id`, ": ", the start
// date in full, "," and the start time "hh:mm" ("Cumulative Data: Tuesday, 5
// March 2024,09:00").
QString ReportStartTitle(qint32 id, const clsLog &log);

// One line of the details block: a caption and its value; a line without a
// caption is left empty (it only takes its place).
struct ReportDetail {
    QString caption;
    QString value;
};
// The 23 lines of the details block, from "Log Name" to "Signature"; the
// exposure time stands below the criterion and exchange rate.
QList<ReportDetail> ReportDetails(const clsLog &log, const clsInsData &insData);
// The lines before which a landscape page leaves one more empty line.
bool ReportDetailGapBefore(int row);

// One cell of a column of the Cumulative Data table: its text, and whether the
// row is printed in that column at all (a row left out takes no space, so the
// rows below it move up).
struct ReportCell {
    QString text;
    bool printed = true;
};
// Column 0 holds the captions, 1 channel A, 2 channel B: 23 rows each, from
// "Frequency Weighting" to the tenth Ln.
QList<ReportCell> CumulativeReportColumn(const clsLog &log, int column);
// The column headings of the Cumulative Data table: "", "Channel A", "Channel B"
// for a log with channel B, else "", "Data".
QStringList CumulativeReportHeadings(const clsLog &log);

// The Frequency Data table: the bands of channel A in blocks of the same width
// (one block for full octaves, three for third octaves), each block four rows:
// the band labels under "Freq(Hz)", then Leq, Lmin and Lmax.
struct FrequencyBlock {
    qint16 firstBand = 0;
    qint16 lastBand = 0;
};
QList<FrequencyBlock> FrequencyReportBlocks(const clsLog &log);
// Row 0 to 3 of a block: the caption, then the text of each band.
QStringList FrequencyReportRow(const clsLog &log, const FrequencyBlock &block, int row);
// "Frequency Data", with " (Channel A)" for a log with channel B.
QString FrequencyReportTitle(const clsLog &log);

// The interval report's columns: the headings of the pass for channel 1 or 2,
// and the cells of one interval; with markExcluded an interval left out of the
// calculation has "*" after its time; one not loaded has empty cells.
QStringList IntervalReportHeadings(const clsLog &log, qint16 channel);
QStringList IntervalReportRow(const clsLog &log, const clsLogInterval &interval, qint16 channel, bool markExcluded);
// The footnote under a modified report's last table.
QString IntervalReportFootnote();
