#include "ExplorerWindowLink.h"

#include "clsLog.h"

void GiveLogExposureTime(const ExplorerWindowLink &window, clsLog &log, float hours)
{
    // The window gives its opened log and the copy it shows the time, each
    // recalculated once, and moves the log's own calculator rows.
    log.MarkEdited();
    if (window.SetLogExposureTime && window.mObjLog == &log) {
        window.SetLogExposureTime(hours);
        return;
    }
    // Every value reckoned over the exposure time (LEP,d, dose, TWA, Pa²h), once.
    log.objLogOptions.ExposureTime = hours;
    log.RecalcValues(0);
    if (clsLog *shown = window.mObjDisplayLog; shown && shown != &log && window.mObjLog == &log) {
        shown->objLogOptions.ExposureTime = hours;
        shown->RecalcValues(0);
    }
}

bool ApplyTaveraExposureTime(const ExplorerWindowLink &window, float hours, clsLog *fallback)
{
    clsLog *log = window.mObjLog ? window.mObjLog : fallback;
    if (hours == 0 || !log || !log->IsTaveraMeter())
        return false;
    GiveLogExposureTime(window, *log, hours);
    return true;
}
