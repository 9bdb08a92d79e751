#pragma once
// Which commands of the main window can run now and which apply to what is
// shown: one table of rules over a described state, with no window in it. The
// main window describes its state (CommandContext) and asks the table for every
// menu item, popup item and toolbar button; tests describe a state and ask the
// same table.
//
// Menus are named by a code and items by their index in that menu, as the menu
// layout numbers them (separators and gaps included):
//   0 File, 1 Edit, 2 View, 3 Tools, 4 Window, 5 Help,
//   -500 the Print submenu, -100 the tree popup, -200 the log-tab popup.

#include <QString>
#include <QtGlobal>

class QMimeData;

namespace MenuCode {
inline constexpr qint32 File = 0;
inline constexpr qint32 Edit = 1;
inline constexpr qint32 View = 2;
inline constexpr qint32 Tools = 3;
inline constexpr qint32 Window = 4;
inline constexpr qint32 Help = 5;
inline constexpr qint32 Print = -500;
inline constexpr qint32 TreePopup = -100;
inline constexpr qint32 TabPopup = -200;
// For EnableMenusAndButtons only: the toolbar and the start pages.
inline constexpr qint32 Toolbar = -1;
}

// What the rules look at. Everything about "the Explorer" describes the main
// window's active child when it is an Explorer window that is not minimised;
// without one, `explorer` is false and the rest is ignored where a rule names it.
struct CommandContext {
    bool explorer = false;
    // The design name of the Explorer's focused control ("tvwTreeView", "tabLog",
    // "chaTab", "grdTable", "grdDose", ...), "" when none.
    QString activeControl;
    // The Explorer's selected-node key, and whether the file it names is open.
    QString selectedKey;
    bool selectedFileOpen = false;
    // Its tree has a selected node.
    bool treeHasSelection = false;

    // The Explorer's predicates.
    bool logSelected = false;      // IsLogSelected
    bool logDisplayed = false;     // IsLogDisplayed
    bool nodeEditable = false;     // IsNodeEditable
    bool tabFullLog = false;       // IsTabFullLog
    bool tabHPD = false;           // IsTabHPD
    bool tabDoseCalc = false;      // IsTabDoseCalc
    bool copyable = false;         // IsCopyable(False)
    bool copyableValues = false;   // IsCopyable(True)
    bool zoomSelectable = false;   // IsZoomSelectable
    bool cutIntervalSelectable = false;   // IsCutIntervalSelectable

    // The displayed log (mObjDisplayLog) and its interval count; the opened log's mode.
    bool hasDisplayLog = false;
    qint32 displayLogIntervals = 0;
    bool openedLogOctave = false;   // a full-octave or third-octave log

    // The exposure calculator grid's current row and row count.
    qint32 doseRow = 0;
    qint32 doseRows = 0;

    // The views that carry out a command are built (their procedures exist).
    bool printViewBuilt = false;      // PrintGraph
    bool noteViewBuilt = false;       // ToggleShowNote
    bool legendViewBuilt = false;     // ToggleShowLegend
    bool deleteRowsBuilt = false;     // DeleteRows
    bool insertRowsBuilt = false;     // InsertRows
    bool exposureViewBuilt = false;   // SetLogExposureTime
    // The printed reports can be produced (a report printer is installed).
    bool reportPrinter = false;

    // No log of any open file, nor a zoomed copy a window shows, is loading or
    // recalculating (mdiMain::NoLogsBusy).
    bool noLogsBusy = true;
    // An open or a download is running.
    bool fileCommandRunning = false;
    qint32 openFiles = 0;

    // The clipboard holds a list of local files.
    bool clipboardFileList = false;
    // A copied node waits to be pasted and the clipboard still holds it, not
    // something copied since (IsNodeKeyOnClipboard).
    bool nodeKeyOnClipboard = false;
    // The copied node may be pasted on the selected node (SittingOnValidNode).
    bool copiedNodeFits = false;
};

// blnVisibility False: whether the command can run now (Enabled); True: whether
// it applies to what is shown (Visible). An item no rule names answers True,
// except in the tree popup, where it answers False.
bool UpdateCommandStates(const CommandContext &c, qint32 intMenu, qint32 intItem, bool blnVisibility);

// Whether a command may run now: possible, and applying to what is shown. The
// commands ask this again before they run, since a menu item or button keeps
// the state of its last refresh.
inline bool CommandAllowed(const CommandContext &c, qint32 intMenu, qint32 intItem)
{
    return UpdateCommandStates(c, intMenu, intItem, false) && UpdateCommandStates(c, intMenu, intItem, true);
}

// The toolbar's buttons: whether the button with this key is enabled (false for
// a key that is not a button).
bool ToolbarButtonEnabled(const CommandContext &c, const QString &key);

// The clipboard as the rules see it: a list of local files (what a file manager
// copies), and data of any kind at all.
bool MimeHoldsFileList(const QMimeData *data);
bool MimeHoldsData(const QMimeData *data);
