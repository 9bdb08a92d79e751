#pragma once
// What an Explorer window asks of the main window beyond the shell services:
// the file commands its start page and desktop drops run, the node copied for a
// paste, the popup menus and the refresh of every Explorer tree. The main window
// installs itself; tests install a fake. Without a host these requests do nothing
// and every start-page action answers "not available".

#include <QPoint>
#include <QString>
#include <QtGlobal>

// The picture buttons of the start page.
enum class StartPageAction { Download, OpenFile, Settings, Manual, UpdateHPD, Products };

class ExplorerHost {
public:
    virtual ~ExplorerHost() = default;
    // Opens a data file (an empty path asks for one); True when it was opened.
    virtual bool OpenFile(const QString &path, bool isLast) = 0;
    // Asks every Explorer window to rebuild its tree.
    virtual void RebuildExplorerTrees() = 0;
    // Whether the action of a start-page button can run now, and running it.
    virtual bool IsStartPageActionAvailable(StartPageAction action) const = 0;
    virtual void RunStartPageAction(StartPageAction action) = 0;
    // The main window's top-left corner in twips: dialogs are placed from it.
    virtual QPoint MainWindowOriginTwips() const = 0;
    // Shows the main window's popup menu of the tree where the user clicked
    // (`globalPos`, in screen pixels: what opening the node clicked showed
    // meanwhile may have taken the pointer elsewhere), and of the log's tabs at
    // the pointer; returns once the menu has closed and its command has run. The
    // log tabs' items follow the active Explorer window and its focused control.
    virtual void TreeViewPopUpMenu(const QPoint &globalPos) = 0;
    virtual void TabControlPopUpMenu() = 0;
    // Numbers what a paste or a drop put into the open files (raises AppError
    // when the numbers run out, changing nothing).
    virtual void AssignUniqueIDs() = 0;
    // Stores the entry being typed in every Explorer window, before a command
    // reads what it belongs to; False (after saying why, when `tell`) where one
    // is refused, and the command then does not run.
    virtual bool StoreEntriesBeingTyped(bool tell = true) = 0;
};

void SetExplorerHost(ExplorerHost *host);
ExplorerHost *GetExplorerHost();
