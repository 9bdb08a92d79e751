#include "HPDDownloadHook.h"

namespace {
DownloadHPDHook gDownloadHPD;
}

void SetDownloadHPDHook(DownloadHPDHook hook)
{
    gDownloadHPD = std::move(hook);
}

bool IsDownloadHPDAvailable()
{
    return bool(gDownloadHPD);
}

bool DownloadHPD(bool bFromModalForm)
{
    // A copy: the download may install another hook while it runs.
    const DownloadHPDHook hook = gDownloadHPD;
    return hook ? hook(bFromModalForm) : false;
}
