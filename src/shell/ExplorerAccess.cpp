#include "ExplorerAccess.h"

#include "ExplorerTree.h"
#include "frmExplorer.h"

// The selected node's key is the window's Tag; the opened log's key is its tree's Tag.
QString SelectedNodeKey(const frmExplorer *explorer)
{
    return explorer ? explorer->Tag : QString();
}

void SetSelectedNodeKey(frmExplorer *explorer, const QString &key)
{
    if (explorer)
        explorer->Tag = key;
}

QString OpenedLogKey(const frmExplorer *explorer)
{
    return explorer && explorer->tvwTreeView ? explorer->tvwTreeView->Tag : QString();
}

void SetOpenedLogKey(frmExplorer *explorer, const QString &key)
{
    if (explorer && explorer->tvwTreeView)
        explorer->tvwTreeView->Tag = key;
}
