#pragma once
// The main window: one frame holding the Explorer windows, with the menus, the
// toolbar, the status bar, the one-shot timer that starts the background loading
// of opened files, and the file commands (open, download, merge, close, save).
// It is the program's shell services (message and input boxes, status panels,
// command refresh) and the Explorer windows' host.
//
// Source files: mdiMain.cpp (load, unload, bars, timer, Explorer windows),
// mdiMainFiles.cpp (the file commands), mdiMainMenus.cpp (the menus and popups,
// their states and the toolbar's), mdiMainCommands.cpp (what every menu item,
// popup item and toolbar button runs). The rules that decide the states are a
// plain table in CommandRules.

#include "CommandRules.h"
#include "ExplorerHost.h"
#include "SessionEnd.h"
#include "WindowBounds.h"
#include "ShellServices.h"
#include "clsClipFiles.h"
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
class OtherCopyWait;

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
    QString statusPanelText(const QString &key) const override;
    void EnableMenusAndButtons(qint32 intIndex) override;
    bool NoLogsBusy() const override;
    void waitingForOtherCopy(const QString &file) override;

    // The Explorer windows' host.
    // Opens the file at a path (an empty path asks with the Open dialog). The path
    // is taken as given, without an existence test, and does not enter the recent
    // files. blnLastFile asks for the refresh of trees and toolbar even when no new
    // file joined (the last of a series of opens). True when the file is open.
    // A path asked for while another open or a download runs (a file dropped on
    // a tree meanwhile) waits, and opens once that has ended: False now.
    bool OpenFile(const QString &path, bool blnLastFile) override;
    void RebuildExplorerTrees() override;
    bool IsStartPageActionAvailable(StartPageAction action) const override;
    void RunStartPageAction(StartPageAction action) override;
    QPoint MainWindowOriginTwips() const override;
    // The popup menus of the active Explorer window's tree, shown where the user
    // clicked, and of its log's tabs, shown at the pointer; they return once the
    // menu has closed.
    void TreeViewPopUpMenu(const QPoint &globalPos) override;
    void TabControlPopUpMenu() override;
    void AssignUniqueIDs() override;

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
    // or needed no saving. A file changed on disk since this copy read or last
    // wrote it is saved over only when the user chooses so; they may save it under
    // another name instead (the Save dialog) or cancel, which leaves it changed.
    bool SaveFile(const std::shared_ptr<clsFile> &objFile, bool bSaveAs);
    // Asks about the changed files among one file (null: all), saves those the user
    // wants saved and closes the files. False when the user cancelled (nothing is
    // saved or closed then) or a save failed: that file and those after it stay open.
    bool SaveAndCloseFiles(const std::shared_ptr<clsFile> &objFile);
    // The desktop session is ending (QGuiApplication::commitDataRequest runs
    // this). With changed files, the same questions as quitting: the files are
    // saved or dropped as answered and closed, and Cancel (or a failed save)
    // asks the session manager to stop the logout, keeping the files open with
    // their changes. Where no question may be shown, or an open or download is
    // running, nothing is closed and the logout is asked to stop. Without
    // changes nothing happens.
    void CommitSessionData(SessionEndRequest &request);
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
    // Ends every edit of a tree's label still open, as Enter would, so that a
    // file renamed by it has its new name before a command reads the name.
    void EndLabelEdits();
    // Stores the entry being typed into every Explorer window's calculator
    // before a command reads, writes or leaves the data. False when a cell
    // refuses its entry: it stays in its editor and, with `tell`, its window
    // comes to the front and says why; the command stops.
    bool StoreEntriesBeingTyped(bool tell = true) override;


    // The node key of the node copied or cut in a tree for a paste ("" when none).
    QString mStrCopiedNodeKey;

    // Controls, by the names the commands use.
    QMdiArea *mdiArea() const { return mArea; }
    QToolBar *tbToolBar() const { return mToolBar; }
    QAction *ToolbarButton(const QString &key) const { return mToolbarButtons.value(key); }
    QLabel *StatusPanel(const QString &key) const { return mPanels.value(key); }
    // A menu by its code (MenuCode: File, Edit, View, Tools, Window, Help, Print,
    // TreePopup, TabPopup); null for another code.
    QMenu *Menu(qint32 code) const;
    QMenu *FileMenu() const { return Menu(MenuCode::File); }
    QMenu *ViewMenu() const { return Menu(MenuCode::View); }
    // A menu's item by its index (separators included); null where the menu has
    // no such item.
    QAction *MenuItem(qint32 code, int index) const;
    QAction *mnuFile(int index) const { return MenuItem(MenuCode::File, index); }
    QAction *mnuPrint(int index) const { return MenuItem(MenuCode::Print, index); }
    QAction *mnuEdit(int index) const { return MenuItem(MenuCode::Edit, index); }
    QAction *mnuView(int index) const { return MenuItem(MenuCode::View, index); }
    QAction *mnuTools(int index) const { return MenuItem(MenuCode::Tools, index); }
    QAction *mnuWindow(int index) const { return MenuItem(MenuCode::Window, index); }
    QAction *mnuHelp(int index) const { return MenuItem(MenuCode::Help, index); }
    QAction *mnuTrVw(int index) const { return MenuItem(MenuCode::TreePopup, index); }
    QAction *mnuTabC(int index) const { return MenuItem(MenuCode::TabPopup, index); }
    const QTimer &tmrTimer() const { return mTimer; }

    // What the command rules look at now: the active Explorer window, its
    // selection, tab and focused control, the open files and the clipboard.
    CommandContext CurrentCommandContext() const;
    // Whether a command can run now (blnVisibility False) or applies to what is
    // shown (True): a menu code and an item index, answered by the rule table.
    bool UpdateCommandStates(qint32 intMenu, qint32 intItem, bool blnVisibility) const;
    // Runs a menu item's command, as choosing it does; its rule is asked again
    // first, so a command that cannot run now does nothing.
    void RunMenuCommand(qint32 intMenu, int intItem);

protected:
    // Closing asks to save every changed file first; a Cancel or a failed save
    // keeps the program running. While a file opens, the open is stopped after
    // the questions and the program ends once it has returned.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The bars are shown and hidden through the View menu only.
    QMenu *createPopupMenu() override { return nullptr; }

private:
    // The user turned from this window to another: its entry being typed is
    // stored; one refused makes it the active window again, and is said.
    void StoreEntryOfWindowLeft(frmExplorer *left);
    // Tells why a window's entry being typed is refused, the window active
    // again and the entry in its editor.
    void TellEntryRefused(frmExplorer *explorer);
    QPointer<frmExplorer> mActivatedExplorer;   // the Explorer window last activated
    QPointer<frmExplorer> mWorkedInExplorer;    // the one last activated, whatever had the focus since
    class FileCommandScope;

    // One menu: its items by index (null where the layout has a gap).
    struct MenuArray {
        QMenu *menu = nullptr;
        std::vector<QAction *> items;
        QAction *item(int index) const
        {
            return index >= 0 && std::size_t(index) < items.size() ? items[std::size_t(index)] : nullptr;
        }
    };

    // Menus and their states (mdiMainMenus.cpp).
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void SetupToolbar();
    void EnableToolbarButton(const QString &key, bool blnEnabled);
    MenuArray *menuArray(qint32 code);
    const MenuArray *menuArray(qint32 code) const;
    void refreshItems(qint32 code, const CommandContext &c);
    void refreshTabPopup(const CommandContext &c);
    void RefreshPrintMenu();
    void FillWindowList();
    // Whether a copied node still waits to be pasted; other data on the clipboard
    // ends the wait (the copied key is then forgotten).
    bool IsNodeKeyOnClipboard();
    void ShowPopUpMenu(int intIndex, const QPoint &globalPos);
    bool CommandMayRun(qint32 intMenu, int intItem);

    // Commands (mdiMainCommands.cpp).
    void mnuFile_Click(int index);
    void mnuPrint_Click(int index);
    void mnuEdit_Click(int index);
    void mnuView_Click(int index);
    void mnuTools_Click(int index);
    void mnuWindow_Click(int index);
    void mnuHelp_Click(int index);
    void mnuTrVw_Click(int index);
    void mnuTabC_Click(int index);
    void tbToolBar_ButtonClick(const QString &key);
    void EditCopy(bool blnDefaultAction);
    void EditCut();
    void EditPaste();
    void EditFind();
    void PrintReport(int index);
    void ChangeExposureTime();
    void ToggleZoomPanel();
    void AddRemoveIntervals();
    void DisplayOptionsOfTree();
    void DisplayOptionsOfLogTab();
    void CompareWithHPD();
    void ConvertFrequencyWeighting();
    void DeleteSelectedNode(frmExplorer *explorer);
    void TileSubWindows(Qt::Orientation orientation);
    void ArrangeIcons();
    // Where dialogs opened for an Explorer window go: the window's top-left corner
    // on the screen, in twips.
    QPoint ExplorerOriginTwips(const frmExplorer *explorer) const;
    void tmrTimer_Timer();
    void refreshClock();
    void Unload();
    // The window goes: from here on the program's boxes and the Explorer windows'
    // requests no longer come to it, and the next MainWindow() makes a new one.
    void withdraw();
    // The text of the status bar's "Process" panel while a save runs (none: it
    // has ended).
    void showBusyText(const QString &text);

    // Opens a file object (a new one, or the open one with the same path).
    bool openFileObject(std::shared_ptr<clsFile> file, bool byPath, bool blnLastFile);
    // Opens the paths that waited for a file command to end, in the order asked.
    void openWaitingFiles();
    // Numbers a file just appended to the open files; on failure takes it out
    // again and tells the user.
    bool numberNewFile(const QString &fileName);
    // The file of the active Explorer's selected node, or null.
    std::shared_ptr<clsFile> selectedFile() const;
    // The Explorer windows forget the closed files' nodes and rebuild their trees.
    void forgetClosedFiles(const QList<qint16> &fileIds, bool allFiles);
    // Waits, as a file command, for the recalculations of these files' logs: what
    // a close asks about them is then what their values have become. A log's
    // recalculation on open is not waited for: the close lets it go.
    void waitForRecalculations(const std::vector<std::shared_ptr<clsFile>> &files);
    // Asks what to do with a file that changed on disk since this copy read or
    // last wrote it (`anotherName`: that lost another name it had when read):
    // AnswerYes save over it, AnswerNo save it under another name, AnswerCancel
    // leave it.
    qint16 askSavingOverChangedFile(const QString &fileName, bool anotherName);
    QWidget *boxParent();

    QMdiArea *mArea;
    QToolBar *mToolBar = nullptr;
    MenuArray mFileMenu, mPrintMenu, mEditMenu, mViewMenu, mToolsMenu, mWindowMenu, mHelpMenu, mTreeMenu, mTabMenu;
    QList<QAction *> mWindowListItems;   // the Window menu's list of child windows
    QMap<QString, QAction *> mToolbarButtons;
    clsClipFiles mObjClipFiles;
    QMap<QString, QLabel *> mPanels;
    QString mBusyText;   // what a save under way shows in the "Process" panel
    OtherCopyWait *mOtherCopyWait = nullptr;
    // The wait for other copies the saves of a logout shared, kept for the quit
    // that ends the program after it (CommitSessionData).
    QPointer<QObject> mSessionEndWait;
    QTimer mTimer;
    QTimer mClock;
    QPointer<frmExplorer> mDefaultExplorer;
    bool mBlnLoading = false;
    TwipsBounds mReadBounds;            // the window's bounds as read at its start
    bool mBlnToolbarAtStart = true;     // the toolbar shown once the window was loaded
    int mFileCommandDepth = 0;
    // Opens under way that let a request to quit through (see openFileObject),
    // and whether one came: the program ends once the open has returned.
    class OpenInputGate;
    int mQuittableOpens = 0;
    bool mQuitWhenOpenEnds = false;
    QStringList mWaitingOpens;   // paths to open once the running file command ends
};

// The main window: made and loaded (hidden) by the first call.
mdiMain &MainWindow();
// The main window when one is loaded, else null.
mdiMain *LoadedMainWindow();
