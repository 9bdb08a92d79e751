#pragma once
// The printed report of one log (File > Print > Default Report, Cumulative
// Report, Cumulative & Intervals Report): the cumulative report (details block,
// the log's chart, the Cumulative Data table and, for octave logs, the Frequency
// Data table) and, when asked, the interval report, as one print job on a printer
// the user picks (PrinterChooser, portrait preset).
//
// Every page starts with the same header: a logo at 1.5, 1.5 cm in a 6 by 2 cm
// box (the company's logo file, read afresh for every report, else the
// branding's own logo), the title "Site A - Broadband Report" and the company
// name ending 2.5 cm before the printable area's right edge, and "Modified
// Report" below the title for a log whose calculation leaves intervals out.
//
// Positions are in centimetres from the printable area's top left (PrintSurface).
// The chart is drawn straight into the page; printing never touches the clipboard,
// and the system's printers stay as they were. A printer that cannot start is
// reported as "number: description" titled "Error Connecting to Printer"; a later
// failure ends the job, leaves no half-written file of a print to file, and is
// reported as "number: description".

#include "ReportPrinter.h"

#include <QImage>
#include <QtGlobal>

class PrintSurface;
class QPrinter;

class frmPrint : public ReportPrinter {
public:
    void Printout(const std::shared_ptr<clsLog> &objLog, const std::shared_ptr<clsInsData> &objInsData,
                  bool bPrintIntervalsData, bool bModified) override;

private:
    // The header at the top of the current page; leaves the print position two
    // header lines below the title's top (three with "Modified Report").
    void PrintPageHeader(const clsLog &objLog, bool bModified);
    void PrintCumulativeReport(clsLog &objLog, const clsInsData &objInsData, bool bModified);
    void PrintChart(clsLog &objLog, double top, double width, double height);
    // Returns the bottom of the table.
    double PrintCumulativeTable(const clsLog &objLog, double x0, double y0);
    void PrintFrequencyTable(const clsLog &objLog, double xF, double bandWidth);
    void PrintIntervalReport(const clsLog &objLog, bool bModified);

    // While a job runs: where it prints, and the company's logo (null: the
    // branding's own).
    QPrinter *mPrinter = nullptr;
    PrintSurface *mSurface = nullptr;
    QImage mCompanyLogo;
};
