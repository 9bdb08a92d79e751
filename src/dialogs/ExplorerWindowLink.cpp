#include "ExplorerWindowLink.h"

#include "clsLog.h"

void GiveLogExposureTime(const ExplorerWindowLink &window, clsLog &log, float hours)
{
    log.objLogOptions.ExposureTime = hours;
    clsLog *shown = window.mObjDisplayLog;
    if (window.SetLogExposureTime) {
        window.SetLogExposureTime(hours);
    } else if (shown && shown != &log) {
        shown->objLogOptions.ExposureTime = hours;
        shown->RecalcValues(0);
    }
    // Every value reckoned over the exposure time (LEP,d, dose, TWA, Pa²h) of
    // the log itself, once: the window recalculates it when it shows it.
    if (!window.SetLogExposureTime || shown != &log)
        log.RecalcValues(0);
}

bool ApplyTaveraExposureTime(const ExplorerWindowLink &window, float hours, clsLog *fallback)
{
    clsLog *log = window.mObjLog ? window.mObjLog : fallback;
    if (hours == 0 || !log || !log->IsTaveraMeter())
        return false;
    GiveLogExposureTime(window, *log, hours);
    return true;
}
