/*
 * Holds the installed DownloadUi in one file-local pointer, null until set.
 */
#include "DownloadUi.h"

namespace {
DownloadUi *gUi = nullptr;
}

void SetDownloadUi(DownloadUi *ui) { gUi = ui; }
DownloadUi *GetDownloadUi() { return gUi; }
