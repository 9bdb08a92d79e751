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

QString ActiveControlName(const frmExplorer *explorer)
{
    if (!explorer)
        return QString();
    // A chart, grid or tab strip is made of inner widgets without names of ours
    // (or with the toolkit's "qt_" names); the control is the first one named.
    for (QWidget *w = explorer->focusWidget(); w && w != explorer; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QString();
}
