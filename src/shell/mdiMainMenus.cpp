// The main window's menus, popup menus and toolbar: their layout, and their
// states, which the rule table (CommandRules) decides from what the window
// describes of itself.
//
// A menu brings its items up to date as it opens; the toolbar and the start
// pages are brought up to date whenever something changes what is possible
// (EnableMenusAndButtons(-1)). Between refreshes an item keeps its last state,
// so every command asks its rule again before it runs. Shortcut keys are actions
// of their own, always ready, that run the command through the same question: a
// command that cannot run now does nothing from the keyboard either.

#include "mdiMain.h"

#include "ExplorerAccess.h"
#include "FlexGrid.h"
#include "NodeDrag.h"
#include "ReportPrinter.h"
#include "basHelp.h"
#include "basOpenFiles.h"
#include "basStrings.h"
#include "clsLog.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>

namespace {

namespace M = MenuCode;

// A menu item: its index in the menu, its caption's string-table id (0 for a
// separator), its shortcut, whether it carries a check mark, and for the heads
// of the popups a caption of their own.
struct MenuItemDef {
    // Items are addressed by this index, not by their order in the table, and the indexes may skip
    // numbers: kToolsItems uses 0, 2 and 5, and buildMenus leaves the slots in between empty
    // (nullptr).
    int index;
    // Zero makes a separator, unless a caption is set: fill checks the caption first, so a popup
    // head also has zero here.
    qint32 stringId;
    // When set, fill adds the key's native text to the caption after a tab and gives the window a
    // separate action bound to the key. The menu item itself gets no shortcut, so each key is
    // bound only once.
    const char *shortcut = nullptr;
    bool checkable = false;
    const char *caption = nullptr;
};

// Item 9 becomes the parent of the Print submenu once buildMenus has filled this menu. The toolbar
// runs items 0, 1 and 6, and the start pages run items 0 and 1.
const MenuItemDef kFileItems[] = {
    {0, 1031}, {1, 1032, "Ctrl+O"}, {2, 1033}, {3, 1034}, {4, 1035}, {5, 0},
    {6, 1036, "Ctrl+S"}, {7, 1037}, {8, 0}, {9, 1038}, {10, 0}, {11, 1039}, {12, 1040}, {13, 1041},
    {14, 1042}, {15, 0}, {16, 1043},
};
// Filled into the submenu under File item 9. CommandMayRun lets one of these run only when File
// item 9 is allowed too.
const MenuItemDef kPrintItems[] = {{0, 1044, "Ctrl+P"}, {1, 0}, {2, 1045}, {3, 1046}, {4, 0}, {5, 1047}};
const MenuItemDef kEditItems[] = {
    {0, 1061, "Ctrl+X"}, {1, 1062, "Ctrl+C"}, {2, 1065}, {3, 1063, "Ctrl+V"}, {4, 0}, {5, 1064, "Ctrl+F"},
};
// Items 0 and 1 carry check marks. The toolbar runs items 5, 6 and 7.
const MenuItemDef kViewItems[] = {
    {0, 1091, nullptr, true}, {1, 1092, nullptr, true}, {2, 0}, {3, 1093}, {4, 0}, {5, 1094}, {6, 1095}, {7, 6546},
};
// Only three slots are filled. Slots 1, 3 and 4 stay nullptr, and every refresh loop skips them.
const MenuItemDef kToolsItems[] = {{0, 1121}, {2, 0}, {5, 1123}};
const MenuItemDef kWindowItems[] = {
    {0, 1151, "Ctrl+E"}, {1, 1156, "Ctrl+R"}, {2, 0}, {3, 1152}, {4, 1153}, {5, 1154}, {6, 1155},
};
// Items 8 and 9 are the hidden heads whose submenus serve as the tree popup and the log-tab popup.
// ShowPopUpMenu shows a head only while its popup is open.
const MenuItemDef kHelpItems[] = {
    {0, 1182}, {1, 1187}, {3, 0}, {4, 1183}, {6, 0}, {7, 1184},
    {8, 0, nullptr, false, "TreeView"}, {9, 0, nullptr, false, "TabCtrl"},
};
// Refreshed through refreshItems like a top menu, under the code M::TreePopup.
const MenuItemDef kTreeItems[] = {
    {0, 1061}, {1, 1062}, {2, 1063}, {3, 0}, {4, 1066}, {5, 0}, {6, 1301}, {7, 1302}, {8, 1034}, {9, 0}, {10, 1304},
};
// Items 10 and 11 carry check marks, which refreshTabPopup sets from the active Explorer window's
// note and legend flags.
const MenuItemDef kTabItems[] = {
    {0, 1310}, {1, 1309}, {2, 0}, {3, 1062}, {4, 1065}, {5, 0}, {6, 1301}, {7, 0}, {8, 1038}, {9, 0},
    {10, 1307, nullptr, true}, {11, 1308, nullptr, true}, {12, 0}, {13, 1094}, {14, 1095}, {15, 6546}, {16, 0},
    {17, 1066}, {18, 0}, {19, 1305}, {20, 1306}, {21, 0}, {22, 1304},
};

// The toolbar's buttons in order ("" a separator), with their tooltips, and the
// menu item each runs.
struct ToolbarButtonDef {
    // An empty key marks a separator. Otherwise the key is the button's object name, its entry in
    // mToolbarButtons and, lowercased, its icon's file name.
    const char *key;
    qint32 tooltipId;
    // The button runs this menu item through RunMenuCommand, so it passes the same rule check as
    // the menu and the shortcut.
    qint32 menu;
    int item;
};
const ToolbarButtonDef kToolbar[] = {
    {"DOWNLOAD", 6502, M::File, 0}, {"OPEN", 6503, M::File, 1}, {"", 0, 0, 0},
    {"SAVE", 6507, M::File, 6},     {"", 0, 0, 0},              {"PRINT", 6509, M::Print, 0},
    {"", 0, 0, 0},                  {"CUT", 6512, M::Edit, 0},  {"COPY", 6513, M::Edit, 1},
    {"PASTE", 6514, M::Edit, 3},    {"", 0, 0, 0},              {"FIND", 6515, M::Edit, 5},
    {"", 0, 0, 0},                  {"ZOOM", 6519, M::View, 5}, {"INTERVALS", 1095, M::View, 6},
    {"", 0, 0, 0},                  {"TIME", 6546, M::View, 7}, {"", 0, 0, 0},
    {"RESET", 6521, M::Window, 1},
};

// The log-tab popup's items whose visibility follows what is shown, and its
// separators, which hide with their group.
constexpr int kTabItemsShownByRule[] = {0, 1, 4, 10, 11, 13, 14, 15, 19, 20};
// Their visibility is asked of the rule with blnVisibility true. The popup's other separators are
// always shown.
constexpr int kTabSeparators[] = {2, 12, 16, 21};

// A linear scan, used with the two short index tables above.
template <std::size_t N>
bool contains(const int (&list)[N], int value)
{
    for (int v : list)
        if (v == value)
            return true;
    return false;
}

// Null when the application has no clipboard. Callers pass the result on as it is.
const QMimeData *clipboardData()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Building.

void mdiMain::buildMenus()
{
    // The items parameter is generic, so one lambda takes tables of every length.
    const auto fill = [this](MenuArray &array, qint32 code, QMenu *menu, const auto &items) {
        array.menu = menu;
        for (const MenuItemDef &item : items) {
            // Grows the array to the highest index seen so far. After kToolsItems' {5, 1123} the
            // size is 6, with slots 1, 3 and 4 still nullptr.
            if (array.items.size() <= std::size_t(item.index))
                array.items.resize(std::size_t(item.index) + 1, nullptr);
            QAction *action = nullptr;
            // Tested before stringId, because a head also has stringId 0.
            if (item.caption) {
                // The heads of the popups: hidden, and never chosen from the menu.
                auto *head = new QMenu(QLatin1String(item.caption), menu);
                action = menu->addMenu(head);
                action->setVisible(false);
            } else if (item.stringId == 0) {
                action = menu->addSeparator();
            } else {
                QString text = LoadResStringEx(item.stringId);
                // The window action stays enabled whatever the item's state, and RunMenuCommand
                // decides whether the command runs.
                if (item.shortcut) {
                    // The menu shows the key; the window's own action answers it.
                    const QKeySequence keys(QLatin1String(item.shortcut));
                    text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
                    auto *shortcut = new QAction(this);
                    // The name is "shortcut " plus the key text, for example "shortcut Ctrl+O".
                    shortcut->setObjectName(QStringLiteral("shortcut ") + QLatin1String(item.shortcut));
                    shortcut->setShortcut(keys);
                    shortcut->setShortcutContext(Qt::WindowShortcut);
                    addAction(shortcut);
                    const int index = item.index;
                    connect(shortcut, &QAction::triggered, this, [this, code, index] { RunMenuCommand(code, index); });
                }
                action = menu->addAction(text);
                action->setCheckable(item.checkable);
                const int index = item.index;
                connect(action, &QAction::triggered, this, [this, code, index] { RunMenuCommand(code, index); });
            }
            // Each item is named as the commands address it: "mnuFile(3)".
            action->setObjectName(menu->objectName() + QLatin1Char('(') + QString::number(item.index)
                                  + QLatin1Char(')'));
            // Separators and heads are stored too, so every index in the table has a slot. The
            // refresh loops skip separators by isSeparator.
            array.items[std::size_t(item.index)] = action;
        }
    };
    // Adds a top-level menu to the menu bar and names it. fill builds item names from this name,
    // so the menu must be named before it is filled.
    const auto topMenu = [this](qint32 captionId, const char *name) {
        QMenu *menu = menuBar()->addMenu(LoadResStringEx(captionId));
        menu->setObjectName(QLatin1String(name));
        return menu;
    };

    // The File menu must be filled first: the Print submenu below reads the text of File item 9
    // and attaches to that item.
    fill(mFileMenu, M::File, topMenu(1001, "mnuFile"), kFileItems);
    // File item 9 opens the Print submenu.
    auto *print = new QMenu(mFileMenu.item(9)->text(), mFileMenu.menu);
    print->setObjectName(QStringLiteral("mnuPrint"));
    mFileMenu.item(9)->setMenu(print);
    fill(mPrintMenu, M::Print, print, kPrintItems);
    fill(mEditMenu, M::Edit, topMenu(1002, "mnuEdit"), kEditItems);
    fill(mViewMenu, M::View, topMenu(1003, "mnuView"), kViewItems);
    fill(mToolsMenu, M::Tools, topMenu(1004, "mnuTools"), kToolsItems);
    fill(mWindowMenu, M::Window, topMenu(1005, "mnuWindow"), kWindowItems);
    fill(mHelpMenu, M::Help, topMenu(1006, "mnuHelp"), kHelpItems);
    // Help items 8 and 9 head the tree's popup and the log-tab popup.
    mHelpMenu.item(8)->menu()->setObjectName(QStringLiteral("mnuTrVw"));
    fill(mTreeMenu, M::TreePopup, mHelpMenu.item(8)->menu(), kTreeItems);
    mHelpMenu.item(9)->menu()->setObjectName(QStringLiteral("mnuTabC"));
    fill(mTabMenu, M::TabPopup, mHelpMenu.item(9)->menu(), kTabItems);

    // A menu brings its items up to date as it opens.
    connect(mFileMenu.menu, &QMenu::aboutToShow, this, [this] { EnableMenusAndButtons(M::File); });
    // The Print menu and the Window menu have their own refreshes. The Window menu rebuilds its
    // list of windows each time it opens.
    connect(mPrintMenu.menu, &QMenu::aboutToShow, this, [this] { RefreshPrintMenu(); });
    connect(mEditMenu.menu, &QMenu::aboutToShow, this, [this] { EnableMenusAndButtons(M::Edit); });
    connect(mViewMenu.menu, &QMenu::aboutToShow, this, [this] { EnableMenusAndButtons(M::View); });
    connect(mToolsMenu.menu, &QMenu::aboutToShow, this, [this] { EnableMenusAndButtons(M::Tools); });
    connect(mWindowMenu.menu, &QMenu::aboutToShow, this, [this] { FillWindowList(); });
    // The log-tab popup's check marks follow the active Explorer window's flags.
    connect(mTabMenu.menu, &QMenu::aboutToShow, this, [this] { mnuHelp_Click(9); });
}

void mdiMain::buildToolbar()
{
    // Fixed in place. The buttons show their keys as text until SetupToolbar gives them icons and
    // tooltips.
    mToolBar = addToolBar(QString());
    mToolBar->setObjectName(QStringLiteral("tbToolBar"));
    mToolBar->setMovable(false);
    mToolBar->setFloatable(false);
    mToolBar->setIconSize(QSize(16, 16));
    for (const ToolbarButtonDef &item : kToolbar) {
        const QString key = QLatin1String(item.key);
        if (key.isEmpty()) {
            mToolBar->addSeparator();
            continue;
        }
        QAction *button = mToolBar->addAction(key);
        button->setObjectName(key);
        connect(button, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        // Keyed by the table's key. EnableToolbarButton and the toolbar refresh look buttons up
        // here.
        mToolbarButtons.insert(key, button);
    }
}

// Can run more than once; ShowPopUpMenu calls it before each popup. For example, "SAVE" gets the
// icon ":/icons/toolbar/save.png".
void mdiMain::SetupToolbar()
{
    for (const ToolbarButtonDef &item : kToolbar) {
        QAction *button = mToolbarButtons.value(QLatin1String(item.key));
        if (!button)
            continue;
        button->setIcon(QIcon(QStringLiteral(":/icons/toolbar/") + QString::fromLatin1(item.key).toLower()
                              + QStringLiteral(".png")));
        const QString tip = LoadResStringEx(item.tooltipId);
        // With no string found, the button keeps its key as text. The data keeps the string with
        // its '&' marks, and the text and tooltip drop them.
        if (!tip.isEmpty()) {
            button->setText(QString(tip).remove(QLatin1Char('&')));
            button->setToolTip(QString(tip).remove(QLatin1Char('&')));
            button->setData(tip);
        }
    }
}

// An unknown key changes nothing.
void mdiMain::EnableToolbarButton(const QString &key, bool blnEnabled)
{
    if (QAction *button = mToolbarButtons.value(key))
        button->setEnabled(blnEnabled);
}

// The const overload holds the switch, so the mapping from codes to arrays is written once.
mdiMain::MenuArray *mdiMain::menuArray(qint32 code)
{
    return const_cast<MenuArray *>(std::as_const(*this).menuArray(code));
}

const mdiMain::MenuArray *mdiMain::menuArray(qint32 code) const
{
    switch (code) {
    case M::File: return &mFileMenu;
    case M::Edit: return &mEditMenu;
    case M::View: return &mViewMenu;
    case M::Tools: return &mToolsMenu;
    case M::Window: return &mWindowMenu;
    case M::Help: return &mHelpMenu;
    case M::Print: return &mPrintMenu;
    case M::TreePopup: return &mTreeMenu;
    case M::TabPopup: return &mTabMenu;
    // For an unknown code, Menu and MenuItem return nullptr.
    default: return nullptr;
    }
}

QMenu *mdiMain::Menu(qint32 code) const
{
    const MenuArray *array = menuArray(code);
    return array ? array->menu : nullptr;
}

QAction *mdiMain::MenuItem(qint32 code, int index) const
{
    const MenuArray *array = menuArray(code);
    return array ? array->item(index) : nullptr;
}

// ---------------------------------------------------------------------------
// States.

CommandContext mdiMain::CurrentCommandContext() const
{
    // Without an active Explorer window only the four fields below are filled; the rest keep their
    // default values.
    CommandContext c;
    c.noLogsBusy = NoLogsBusy();
    c.fileCommandRunning = FileCommandRunning();
    c.openFiles = gColFiles.count();
    c.reportPrinter = GetReportPrinter() != nullptr;

    frmExplorer *e = ActiveExplorer();
    if (!e)
        return c;
    c.explorer = true;
    c.activeControl = ActiveControlName(e);
    c.selectedKey = SelectedNodeKey(e);
    c.selectedFileOpen = FileOfNodeKey(c.selectedKey) != nullptr;
    c.treeHasSelection = e->SelectedNode() != nullptr;
    c.logSelected = e->IsLogSelected();
    c.logDisplayed = e->IsLogDisplayed();
    c.nodeEditable = e->IsNodeEditable();
    c.tabFullLog = e->IsTabFullLog();
    c.tabHPD = e->IsTabHPD();
    c.tabDoseCalc = e->IsTabDoseCalc();
    c.copyable = e->IsCopyable(false);
    c.copyableValues = e->IsCopyable(true);
    c.zoomSelectable = e->IsZoomSelectable();
    c.cutIntervalSelectable = e->IsCutIntervalSelectable();
    // The interval count is read only when a log is displayed.
    if (const std::shared_ptr<clsLog> &shown = e->mObjDisplayLog()) {
        c.hasDisplayLog = true;
        c.displayLogIntervals = shown->LogIntervals.Count();
    }
    c.openedLogOctave = e->mObjLog() && e->mObjLog()->IsOctaveLog();
    // The dose grid may be absent, and then the row fields keep their defaults.
    if (e->grdDose) {
        c.doseRow = e->grdDose->Row();
        c.doseRows = e->grdDose->Rows();
    }
    // Each flag records only whether that view action exists in the active window.
    const ExplorerViews &views = e->views();
    c.printViewBuilt = bool(views.PrintGraph);
    c.noteViewBuilt = bool(views.ToggleShowNote);
    c.legendViewBuilt = bool(views.ToggleShowLegend);
    c.deleteRowsBuilt = bool(views.DeleteRows);
    c.insertRowsBuilt = bool(views.InsertRows);
    c.exposureViewBuilt = bool(views.SetLogExposureTime);

    // The clipboard counts only for a paste on the tree.
    if (c.activeControl == QLatin1String("tvwTreeView")) {
        const QMimeData *clip = clipboardData();
        c.clipboardFileList = MimeHoldsFileList(clip);
        // Needs both a remembered key and the same key on the clipboard. This method is const, so
        // a stale key is not cleared here; IsNodeKeyOnClipboard clears it.
        c.nodeKeyOnClipboard = !mStrCopiedNodeKey.isEmpty() && DraggedNodeKey(clip) == mStrCopiedNodeKey;
        c.copiedNodeFits = c.nodeKeyOnClipboard && e->SittingOnValidNode(mStrCopiedNodeKey, QString());
    }
    return c;
}

bool mdiMain::UpdateCommandStates(qint32 intMenu, qint32 intItem, bool blnVisibility) const
{
    return ::UpdateCommandStates(CurrentCommandContext(), intMenu, intItem, blnVisibility);
}

// Unlike the context above, this check forgets a copied node that the clipboard no longer holds.
bool mdiMain::IsNodeKeyOnClipboard()
{
    if (mStrCopiedNodeKey.isEmpty())
        return false;
    if (DraggedNodeKey(clipboardData()) != mStrCopiedNodeKey) {
        // Something else was copied since: the node no longer waits.
        mStrCopiedNodeKey.clear();
        return false;
    }
    return true;
}

// Slot i is the table's index i. Empty slots and separators are skipped, and every other item is
// enabled by the rule asked with blnVisibility false.
void mdiMain::refreshItems(qint32 code, const CommandContext &c)
{
    const MenuArray *array = menuArray(code);
    for (std::size_t i = 0; i < array->items.size(); ++i) {
        QAction *item = array->items[i];
        if (!item || item->isSeparator())
            continue;
        bool enabled = ::UpdateCommandStates(c, code, qint32(i), false);
        // Copy Values shows as possible only where it applies.
        if (code == M::Edit && i == 2)
            enabled = enabled && ::UpdateCommandStates(c, code, qint32(i), true);
        item->setEnabled(enabled);
    }
}

// An item whose rule says it does not apply is hidden and its enabled state is left alone. Check
// marks are set only when an Explorer window is active.
void mdiMain::refreshTabPopup(const CommandContext &c)
{
    frmExplorer *e = ActiveExplorer();
    for (std::size_t i = 0; i < mTabMenu.items.size(); ++i) {
        QAction *item = mTabMenu.items[i];
        if (!item)
            continue;
        const int index = int(i);
        if (contains(kTabItemsShownByRule, index)) {
            const bool applies = ::UpdateCommandStates(c, M::TabPopup, index, true);
            item->setVisible(applies);
            if (!applies)
                continue;
            item->setEnabled(::UpdateCommandStates(c, M::TabPopup, index, false));
            if (e && index == 11)
                item->setChecked(e->gBlnShowLegend);
            if (e && index == 10)
                item->setChecked(e->gBlnShowNote);
        } else if (contains(kTabSeparators, index)) {
            item->setVisible(::UpdateCommandStates(c, M::TabPopup, index, true));
        } else if (!item->isSeparator()) {
            item->setEnabled(::UpdateCommandStates(c, M::TabPopup, index, false));
        }
    }
}

// The items follow only their Print rules here. CommandMayRun additionally requires File item 9.
void mdiMain::RefreshPrintMenu()
{
    const CommandContext c = CurrentCommandContext();
    for (std::size_t i = 0; i < mPrintMenu.items.size(); ++i)
        if (QAction *item = mPrintMenu.items[i])
            item->setEnabled(::UpdateCommandStates(c, M::Print, qint32(i), false));
}

void mdiMain::EnableMenusAndButtons(qint32 intIndex)
{
    // Drops a copied node the clipboard no longer carries, so the contexts built below do not
    // offer its paste.
    if (!mStrCopiedNodeKey.isEmpty())
        IsNodeKeyOnClipboard();
    switch (intIndex) {
    // The File menu also rebuilds its list of recent files.
    case M::File:
        refreshItems(M::File, CurrentCommandContext());
        UpdateRecentFileMenu();
        break;
    case M::Edit:
    case M::View:
    case M::Tools:
    case M::TreePopup:
        refreshItems(intIndex, CurrentCommandContext());
        break;
    case M::TabPopup:
        refreshTabPopup(CurrentCommandContext());
        break;
    case M::Toolbar: {
        const CommandContext c = CurrentCommandContext();
        for (auto it = mToolbarButtons.cbegin(); it != mToolbarButtons.cend(); ++it)
            EnableToolbarButton(it.key(), ToolbarButtonEnabled(c, it.key()));
        for (frmExplorer *explorer : ExplorerWindows())
            explorer->UpdateStartPageButtons();
        break;
    }
    default:
        // The Window and Help menus are never disabled.
        break;
    }
}

// Tools, Window and Help are always allowed. A Print item also needs its parent, File item 9:
// Ctrl+P runs Print item 0 only when both (File, 9) and (Print, 0) are allowed.
bool mdiMain::CommandMayRun(qint32 intMenu, int intItem)
{
    if (!mStrCopiedNodeKey.isEmpty())
        IsNodeKeyOnClipboard();
    switch (intMenu) {
    case M::Tools:
    case M::Window:
    case M::Help:
        return true;
    default:
        break;
    }
    const CommandContext c = CurrentCommandContext();
    if (intMenu == M::Print)
        return CommandAllowed(c, M::File, 9) && CommandAllowed(c, M::Print, intItem);
    return CommandAllowed(c, intMenu, intItem);
}

void mdiMain::RunMenuCommand(qint32 intMenu, int intItem)
{
    if (!CommandMayRun(intMenu, intItem))
        return;
    // An entry being typed into a calculator is stored first, as a spreadsheet
    // does: the command reads, writes or leaves the data with it. An entry
    // refused stops it. Help and the arranging of windows touch no data, and
    // stay open to a user who has yet to correct an entry.
    const bool touchesNoData = intMenu == M::Help || (intMenu == M::Window && intItem >= 3 && intItem <= 6);
    if (!touchesNoData && !StoreEntriesBeingTyped())
        return;
    switch (intMenu) {
    case M::File: mnuFile_Click(intItem); break;
    case M::Print: mnuPrint_Click(intItem); break;
    case M::Edit: mnuEdit_Click(intItem); break;
    case M::View: mnuView_Click(intItem); break;
    case M::Tools: mnuTools_Click(intItem); break;
    case M::Window: mnuWindow_Click(intItem); break;
    case M::Help: mnuHelp_Click(intItem); break;
    case M::TreePopup: mnuTrVw_Click(intItem); break;
    case M::TabPopup: mnuTabC_Click(intItem); break;
    default: break;
    }
}

// The loop does not stop at a match, but every key in kToolbar is unique, so at most one command
// runs.
void mdiMain::tbToolBar_ButtonClick(const QString &key)
{
    for (const ToolbarButtonDef &item : kToolbar)
        if (key == QLatin1String(item.key))
            RunMenuCommand(item.menu, item.item);
}

// ---------------------------------------------------------------------------
// Popups, the Window menu's list, the start pages.

void mdiMain::TreeViewPopUpMenu(const QPoint &globalPos)
{
    // The tree popup opens at the point it is given; the tab popup opens at the mouse cursor.
    ShowPopUpMenu(8, globalPos);
}

void mdiMain::TabControlPopUpMenu()
{
    ShowPopUpMenu(9, QCursor::pos());
}

// Index 8 refreshes the tree popup's items; any other index refreshes the log-tab popup's items.
// The head is visible only while exec runs.
void mdiMain::ShowPopUpMenu(int intIndex, const QPoint &globalPos)
{
    QAction *head = mnuHelp(intIndex);
    if (!head || !head->menu())
        return;
    head->setVisible(true);
    SetupToolbar();
    EnableMenusAndButtons(intIndex == 8 ? M::TreePopup : M::TabPopup);
    // Returns when the menu has closed, after the chosen item's command has run.
    head->menu()->exec(globalPos);
    head->setVisible(false);
}

void mdiMain::FillWindowList()
{
    // Only the actions of the last list are deleted, so the menu's fixed items stay in place.
    // Deleting an action also removes it from the menu.
    qDeleteAll(mWindowListItems);
    mWindowListItems.clear();
    const QList<QMdiSubWindow *> children = mArea->subWindowList();
    if (children.isEmpty())
        return;
    mWindowListItems.append(mWindowMenu.menu->addSeparator());
    int n = 0;
    for (QMdiSubWindow *child : children) {
        ++n;
        QString title = child->windowTitle();
        // Numbers each window, with an accelerator on the number. Ampersands in titles are doubled
        // so they show as typed: "A&B" becomes "&1 A&&B".
        QAction *item = mWindowMenu.menu->addAction(QLatin1Char('&') + QString::number(n) + QLatin1Char(' ')
                                                     + title.replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setCheckable(true);
        item->setChecked(child == mArea->currentSubWindow());
        // A window closed between the menu opening and the click leaves a null pointer, and the
        // click then does nothing.
        const QPointer<QMdiSubWindow> target(child);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target)
                mArea->setActiveSubWindow(target);
        });
        mWindowListItems.append(item);
    }
}

// Each action asks the rule of the menu item it stands for, for example Download asks File item 0.
// Manual is always available.
bool mdiMain::IsStartPageActionAvailable(StartPageAction action) const
{
    switch (action) {
    case StartPageAction::Download:
        return UpdateCommandStates(M::File, 0, false);
    case StartPageAction::OpenFile:
        return UpdateCommandStates(M::File, 1, false);
    case StartPageAction::Settings:
        return UpdateCommandStates(M::Tools, 0, false);
    case StartPageAction::UpdateHPD:
        return UpdateCommandStates(M::Tools, 5, false);
    case StartPageAction::Products:
        return UpdateCommandStates(M::Help, 4, false);
    case StartPageAction::Manual:
        return true;
    default:
        return false;
    }
}

// Checked here and again in RunMenuCommand. Manual calls GetManual directly, so it runs without
// the command check or the storing of typed entries.
void mdiMain::RunStartPageAction(StartPageAction action)
{
    if (!IsStartPageActionAvailable(action))
        return;
    switch (action) {
    case StartPageAction::Download:
        RunMenuCommand(M::File, 0);
        break;
    case StartPageAction::OpenFile:
        RunMenuCommand(M::File, 1);
        break;
    case StartPageAction::Settings:
        RunMenuCommand(M::Tools, 0);
        break;
    case StartPageAction::UpdateHPD:
        RunMenuCommand(M::Tools, 5);
        break;
    case StartPageAction::Manual:
        GetManual();
        break;
    case StartPageAction::Products:
        RunMenuCommand(M::Help, 4);
        break;
    default:
        break;
    }
}
