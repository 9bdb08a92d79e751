#pragma once
// The printed report of one log, as the main window's Print menu asks for it.
// The report window installs itself here; until one is installed the report
// commands are not offered.

#include <memory>

class clsInsData;
class clsLog;

class ReportPrinter {
public:
    virtual ~ReportPrinter() = default;
    // Prints the cumulative report of objLog (a log of objInsData) and, with
    // bPrintIntervalsData, its interval report, as one print job. bModified marks
    // a report of a log whose calculation leaves intervals out or covers only
    // part of it.
    virtual void Printout(const std::shared_ptr<clsLog> &objLog, const std::shared_ptr<clsInsData> &objInsData,
                          bool bPrintIntervalsData, bool bModified) = 0;
};

// Installs the report printer (nullptr removes it); the caller keeps ownership.
void SetReportPrinter(ReportPrinter *printer);
ReportPrinter *GetReportPrinter();
