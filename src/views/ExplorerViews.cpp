#include "ExplorerViews.h"

#include "ExplorerViewHost.h"

ExplorerViews CreateExplorerViews(ExplorerViewHost &host)
{
    Q_UNUSED(host);
    // Each tab's view, and the procedures it offers, are added here as they are built.
    return ExplorerViews();
}
