#pragma once
// The main window: one frame holding the Explorer windows, with the menus, the
// toolbar, the status bar, the one-shot timer that starts the background loading
// of opened files, and the file commands (open, download, merge, close, save).
// It is the program's shell services (message and input boxes, status panels,
// command refresh) and the Explorer windows' host.

#include "ExplorerHost.h"
#include "ShellServices.h"
#include "clsFile.h"
#include "frmExplorer.h"

#include "AcquisitionBusy.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

class mdiMain : public QMainWindow, public ShellServices, public ExplorerHost {
    Q_OBJECT

public:
    // Makes and loads the window (not shown): icon, captions, stored bounds,
    // toolbar, both bars shown, recent files in the File menu. Installs it as the
    // shell services and the Explorer windows' host.
    explicit mdiMain(QWidget *parent = nullptr);
    ~mdiMain() override;

    // Shell services.
    qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) override;
    QString showInputBox(const QString &prompt, const QString &title, const QString &defaultText) override;
    void setStatusPanel(const QString &key, const QString &text) override;
    void EnableMenusAndButtons(qint32 intIndex) override;
    bool NoLogsBusy() const override;

    // The Explorer windows' host.
    // Opens the file at a path (an empty path asks with the Open dialog). The path
    // is taken as given, without an existence test, and does not enter the recent
    // files. blnLastFile asks for the refresh of trees and toolbar even when no new
    // file joined (the last of a series of opens). True when the file is open.
    bool OpenFile(const QString &path, bool blnLastFile) override;
    void RebuildExplorerTrees() override;
    bool IsStartPageActionAvailable(StartPageAction action) const override;
    void RunStartPageAction(StartPageAction action) override;
    QPoint MainWindowOriginTwips() const override;

    // File commands.
    // Asks for a file with the Open dialog and opens it; it goes first in the
    // recent files. False when cancelled or not opened.
    bool OpenFileByDialog(bool blnLastFile);
    // Opens recent-files entry n (1 to 4) and puts it first.
    bool OpenRecentFile(int n, bool blnLastFile);
    // Downloads an instrument into a new "Untitled" file (objThisFile null), or
    // merges the download into an open file: logs of a data set with the same name
    // join that data set.
    void DownloadData(const std::shared_ptr<clsFile> &objThisFile);
    // Closes one file (null: all), asking to save the changed ones first.
    void CloseFile(const std::shared_ptr<clsFile> &objFile);
    // Saves a file; bSaveAs always asks for the name. True when the file was saved
    // or needed no saving.
    bool SaveFile(const std::shared_ptr<clsFile> &objFile, bool bSaveAs);
    // Asks about the changed files among one file (null: all), saves those the user
    // wants saved and closes the files. False when the user cancelled (nothing is
    // saved or closed then) or a save failed: that file and those after it stay open.
    bool SaveAndCloseFiles(const std::shared_ptr<clsFile> &objFile);
    // Shows the recent files in the File menu.
    void UpdateRecentFileMenu();

    // Whether a file command (an open or a download) is running, from the main
    // window or from below it (a download or open the data layer marks busy). While
    // one runs, no other open, download or close may start and the program does not quit.
    bool FileCommandRunning() const { return mFileCommandDepth > 0 || AcquisitionBusy(); }

    // Whether the serial port with this number can be opened now.
    bool IsComPortAvailable(int intPort);

    // Explorer windows.
    frmExplorer *NewExplorerWindow();
    frmExplorer *DefaultExplorer() const { return mDefaultExplorer; }
    // The current child window when it is an Explorer window and not minimised.
    frmExplorer *ActiveExplorer() const;
    QList<frmExplorer *> ExplorerWindows() const;

    // The node key of the node copied or cut for a paste ("" when none).
    QString mStrCopiedNodeKey;

    // Controls, by the names the commands use.
    QMdiArea *mdiArea() const { return mArea; }
    QToolBar *tbToolBar() const { return mToolBar; }
    QAction *ToolbarButton(const QString &key) const { return mToolbarButtons.value(key); }
    QLabel *StatusPanel(const QString &key) const { return mPanels.value(key); }
    QMenu *FileMenu() const { return mFileMenu; }
    QMenu *ViewMenu() const { return mViewMenu; }
    // File menu item by its index (separators included); null where the menu has
    // no such item.
    QAction *mnuFile(int index) const;
    QAction *mnuView(int index) const;
    const QTimer &tmrTimer() const { return mTimer; }

    // Whether a command can run now: a menu code (0 File, 2 View) and an item
    // index. The one place that decides the enabled state of the main window's
    // commands and toolbar buttons.
    bool UpdateCommandStates(qint32 intMenu, qint32 intItem, bool blnVisibility) const;

protected:
    // Closing asks to save every changed file first; a Cancel or a failed save
    // keeps the program running.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The bars are shown and hidden through the View menu only.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    QPointer<frmExplorer> mActivatedExplorer;   // the Explorer window last activated
    class FileCommandScope;

    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void SetupToolbar();
    void EnableToolbarButton(const QString &key, bool blnEnabled);
    void mnuFile_Click(int index);
    void mnuView_Click(int index);
    void tbToolBar_ButtonClick(const QString &key);
    void tmrTimer_Timer();
    void refreshClock();
    void Unload();
    // The window goes: from here on the program's boxes and the Explorer windows'
    // requests no longer come to it, and the next MainWindow() makes a new one.
    void withdraw();

    // Opens a file object (a new one, or the open one with the same path).
    bool openFileObject(std::shared_ptr<clsFile> file, bool byPath, bool blnLastFile);
    // Numbers a file just appended to the open files; on failure takes it out
    // again and tells the user.
    bool numberNewFile();
    // The file of the active Explorer's selected node, or null.
    std::shared_ptr<clsFile> selectedFile() const;
    // The Explorer windows forget the closed files' nodes and rebuild their trees.
    void forgetClosedFiles(const QList<qint16> &fileIds, bool allFiles);
    QWidget *boxParent();

    QMdiArea *mArea;
    QToolBar *mToolBar = nullptr;
    QMenu *mFileMenu = nullptr;
    QMenu *mViewMenu = nullptr;
    std::vector<QAction *> mFileItems;
    std::vector<QAction *> mViewItems;
    QMap<QString, QAction *> mToolbarButtons;
    QMap<QString, QLabel *> mPanels;
    QTimer mTimer;
    QTimer mClock;
    QPointer<frmExplorer> mDefaultExplorer;
    bool mBlnLoading = false;
    int mFileCommandDepth = 0;
};

// The main window: made and loaded (hidden) by the first call.
mdiMain &MainWindow();
// The main window when one is loaded, else null.
mdiMain *LoadedMainWindow();
