#include "ExplorerWindowLink.h"

#include "clsLog.h"

bool ApplyTaveraExposureTime(const ExplorerWindowLink &window, float hours, clsLog *fallback)
{
    clsLog *log = window.mObjLog ? window.mObjLog : fallback;
    if (hours == 0 || !log || !log->IsTaveraMeter())
        return false;
    log->objLogOptions.ExposureTime = hours;
    if (window.SetLogExposureTime)
        window.SetLogExposureTime(hours);
    // Every value reckoned over the exposure time (LEP,d, dose, TWA, Pa²h) of
    // the log itself, whichever log the window shows (a zoomed copy takes the
    // time from the window) and whatever its last recalculation kept.
    log->RecalcValues(0);
    return true;
}
