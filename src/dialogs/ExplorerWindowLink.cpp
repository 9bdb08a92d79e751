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
    log->CompleteRecalcProcess();
    return true;
}
