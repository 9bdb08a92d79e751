#pragma once
// A download or a file open lets events run while it waits (for the instrument,
// for a log's background recalculation), so the main window stays live under it.
// Another download or open started then, a file closed or the program quit would
// pull the port, the abort flag or the data from under it. This is the one state
// that says so: those operations refuse to start while it is busy, and the main
// window's command rules read it to show those commands disabled.

#include <atomic>

enum class AcquisitionTask { None, Download, FileOpen };

// The task in progress; None when the program is free.
AcquisitionTask CurrentAcquisitionTask();
inline bool AcquisitionBusy()
{
    return CurrentAcquisitionTask() != AcquisitionTask::None;
}

// Marks a task in progress for as long as it lives, and has the commands
// refreshed when it starts and ends. Made only when the program is free.
class AcquisitionBusyScope {
public:
    explicit AcquisitionBusyScope(AcquisitionTask task);
    ~AcquisitionBusyScope();
    AcquisitionBusyScope(const AcquisitionBusyScope &) = delete;
    AcquisitionBusyScope &operator=(const AcquisitionBusyScope &) = delete;
};

// When a task is in progress: tells the user that this must wait, and answers
// true (the caller then does nothing). False when the program is free.
bool RefuseWhileBusy();

// Asks the file open in progress to stop (the program is quitting): its parse
// ends at once and the open fails without a message. Each open starts unstopped.
void RequestStopOfFileOpen();
// What the open in progress reads, from any thread, to know it is to stop.
const std::atomic<bool> &FileOpenStop();
void ClearFileOpenStop();
