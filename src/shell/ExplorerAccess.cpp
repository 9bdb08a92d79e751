#include "ExplorerAccess.h"

#include "frmExplorer.h"

#include <QVariant>

// The keys live as the window's properties "Tag" (selected node) and "TreeTag"
// (opened log), which the Explorer window sets as the user selects and opens.
namespace {
const char *const kSelected = "Tag";
const char *const kOpened = "TreeTag";
} // namespace

QString SelectedNodeKey(const frmExplorer *explorer)
{
    return explorer ? explorer->property(kSelected).toString() : QString();
}

void SetSelectedNodeKey(frmExplorer *explorer, const QString &key)
{
    if (explorer)
        explorer->setProperty(kSelected, key);
}

QString OpenedLogKey(const frmExplorer *explorer)
{
    return explorer ? explorer->property(kOpened).toString() : QString();
}

void SetOpenedLogKey(frmExplorer *explorer, const QString &key)
{
    if (explorer)
        explorer->setProperty(kOpened, key);
}
