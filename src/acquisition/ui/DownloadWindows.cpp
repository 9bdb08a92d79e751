#include "DownloadWindows.h"

#include "frmAcquire.h"

AcquireResult DownloadWindows::RunAcquireDialog(const AcquireRequest &request)
{
    // The dialog stands in for the progress window while the user chooses.
    HideProgress();
    const AcquireResult result = ::RunAcquireDialog(request);
    if (!result.gBlnCancel)
        ShowProgress(false);
    return result;
}
