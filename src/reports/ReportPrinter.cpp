/*
 * Stores the single installed report printer as an unowned raw pointer.
 */
#include "ReportPrinter.h"

namespace {
ReportPrinter *gPrinter = nullptr;
}

void SetReportPrinter(ReportPrinter *printer)
{
    gPrinter = printer;
}

ReportPrinter *GetReportPrinter()
{
    return gPrinter;
}
