#pragma once
// The program's windows for a download: the progress window and the download
// options dialog. The application installs one with SetDownloadUi at start-up.

#include "frmProgress.h"

class DownloadWindows : public ProgressWindowUi {
public:
    AcquireResult RunAcquireDialog(const AcquireRequest &request) override;
};
