/*
 * Holds one host in a file-level pointer; it is null until set.
 */
#include "ExplorerHost.h"

namespace {
ExplorerHost *gHost = nullptr;
}

void SetExplorerHost(ExplorerHost *host) { gHost = host; }
ExplorerHost *GetExplorerHost() { return gHost; }
