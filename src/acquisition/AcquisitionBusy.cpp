/*
 * Keeps the single task marker that AcquisitionBusyScope sets and resets around a download or file
 * open, refreshing the commands each time, and an atomic stop flag that stays set until
 * ClearFileOpenStop.
 */
#include "AcquisitionBusy.h"

#include "ShellServices.h"
#include "basStrings.h"

namespace {

AcquisitionTask gTask = AcquisitionTask::None;
std::atomic<bool> gStopFileOpen{false};

} // namespace

AcquisitionTask CurrentAcquisitionTask()
{
    return gTask;
}

AcquisitionBusyScope::AcquisitionBusyScope(AcquisitionTask task)
{
    gTask = task;
    EnableMenusAndButtons(-1);
}

AcquisitionBusyScope::~AcquisitionBusyScope()
{
    // Goes back to None rather than to an earlier task, because a scope is made only when the
    // program is free.
    gTask = AcquisitionTask::None;
    EnableMenusAndButtons(-1);
}

bool RefuseWhileBusy()
{
    if (!AcquisitionBusy())
        return false;
    ShowMessage(LoadResStringEx(19032), MsgExclamation);
    return true;
}

void RequestStopOfFileOpen()
{
    gStopFileOpen.store(true);
}

const std::atomic<bool> &FileOpenStop()
{
    return gStopFileOpen;
}

void ClearFileOpenStop()
{
    gStopFileOpen.store(false);
}
