// What each menu item, popup item and toolbar button of the main window runs.
// Nearly every command acts on the active Explorer window: its selected node,
// its opened and displayed log, its current tab and its focused control. The
// work itself is done by the file commands, the Explorer window and its views,
// and the dialogs; here is which is called, with what, in which order.
//
// RunMenuCommand has asked the command's rule before any of these runs.

#include "mdiMain.h"

#include "AppError.h"
#include "ExplorerAccess.h"
#include "ExplorerWindowLink.h"
#include "NodeDrag.h"
#include "NodeKeys.h"
#include "ProtectorDialog.h"
#include "ReportPrinter.h"
#include "TabSet.h"
#include "Twips.h"
#include "basDownloadHPD.h"
#include "basHelp.h"
#include "basNumbers.h"
#include "basOpenFiles.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsHP.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "frmAbout.h"
#include "frmExpTime.h"
#include "frmFind.h"
#include "frmHPD.h"
#include "frmOptions.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

namespace M = MenuCode;

// Cascades the area's windows. Each window takes its own preferred size (an
// Explorer window its design size), which in a small main window would run past
// the area: then every window shrinks to the room the last one has, so that
// the whole stack shows.
void cascadeInside(QMdiArea *area)
{
    area->cascadeSubWindows();
    QList<QMdiSubWindow *> windows;
    QPoint last(0, 0);
    for (QMdiSubWindow *child : area->subWindowList()) {
        if (!child->isVisible() || child->isMinimized())
            continue;
        windows.append(child);
        last = QPoint(std::max(last.x(), child->x()), std::max(last.y(), child->y()));
    }
    const QSize room = area->viewport()->size() - QSize(last.x(), last.y());
    for (QMdiSubWindow *child : windows)
        child->resize(child->size().boundedTo(room));
}

// What the dialogs need of an Explorer window, and what they may ask it to do
// once the user has confirmed.
ExplorerWindowLink linkOf(frmExplorer *explorer)
{
    if (!explorer)
        return ExplorerWindowLink();
    ExplorerWindowLink link(explorer->mObjOptions.get(), explorer->mObjLog().get(), explorer->mObjDisplayLog().get());
    const QPointer<frmExplorer> w(explorer);
    // A time given through a dialog is the log's: its own calculator rows follow,
    // whatever row is selected.
    link.SetLogExposureTime = [w](float hours) {
        if (w)
            w->SetLogExposureTime(hours, false);
    };
    link.IsTabHPD = [w] { return w && w->IsTabHPD(); };
    link.ShowHPDComparison = [w] {
        if (w)
            w->ShowHPDComparison();
    };
    link.RedrawCurrentTab = [w] {
        if (w && !w->DisplayedLogKey().isEmpty())
            w->tabLog_Click(-1);
    };
    link.ResetTabs = [w] {
        if (w)
            w->ResetTabs();
    };
    link.RebuildTree = [w] {
        if (w)
            w->RebuildTree();
    };
    return link;
}

// The Explorer window in a child window of the area, minimised or not.
frmExplorer *explorerIn(QMdiSubWindow *child)
{
    return child ? qobject_cast<frmExplorer *>(child->widget()) : nullptr;
}

const QMimeData *clipboardData()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// File and Print.

void mdiMain::mnuFile_Click(int index)
{
    // A name typed into a tree and not yet confirmed is the file's before any
    // file command: the node selected, and the name a save proposes, follow it.
    EndLabelEdits();
    switch (index) {
    case 0:
        DownloadData(nullptr);
        break;
    case 1:
        OpenFileByDialog(true);
        break;
    case 2:
        if (const auto file = selectedFile())
            DownloadData(file);
        break;
    case 3:
        if (const auto file = selectedFile())
            CloseFile(file);
        break;
    case 4:
        CloseFile(nullptr);
        break;
    case 6:
    case 7:
        if (const auto file = selectedFile())
            SaveFile(file, index == 7);
        break;
    case 11: case 12: case 13: case 14:
        OpenRecentFile(index - 10, true);
        break;
    case 16:
        close();
        break;
    default:
        break;
    }
}

void mdiMain::mnuPrint_Click(int index)
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer || !explorer->mObjDisplayLog())
        return;
    if (index == 5)
        explorer->PrintGraph();
    else if (index == 0 || index == 2 || index == 3)
        PrintReport(index);
}

void mdiMain::PrintReport(int index)
{
    frmExplorer *explorer = ActiveExplorer();
    ReportPrinter *printer = GetReportPrinter();
    if (!explorer || !printer)
        return;
    const std::shared_ptr<clsLog> shown = explorer->mObjDisplayLog();
    const NodeObjects found = FindNodeObjects(OpenedLogKey(explorer));
    if (!shown || !found.dataSet)
        return;
    const qint32 n = shown->LogIntervals.Count();
    // Item 3 prints the intervals whenever there are any, item 0 when the option
    // also says so, item 2 never.
    const bool bPrintIntervalsData = !(index == 2 || n == 0 || (index == 0 && !Options().PrintIntervals()));
    // A report of a log with intervals left out, or of a zoomed part of it.
    const std::shared_ptr<clsLog> &opened = explorer->mObjLog();
    const bool bModified = !shown->LogIntervals.CutIntervals.isEmpty() || (opened && opened->LogIntervals.Count() != n);
    printer->Printout(shown, found.dataSet, bPrintIntervalsData, bModified);
}

// ---------------------------------------------------------------------------
// Edit.

void mdiMain::mnuEdit_Click(int index)
{
    switch (index) {
    case 0:
        EditCut();
        break;
    case 1:
        EditCopy(true);
        break;
    case 2:
        EditCopy(false);
        break;
    case 3:
        EditPaste();
        break;
    case 5:
        EditFind();
        break;
    default:
        break;
    }
}

void mdiMain::EditCopy(bool blnDefaultAction)
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    if (ActiveControlName(explorer) != QLatin1String("tvwTreeView")) {
        explorer->copyData(blnDefaultAction);
        return;
    }
    const QString key = SelectedNodeKey(explorer);
    if (key.isEmpty())
        return;
    // The node goes on the clipboard as the program's own data, as a drag
    // carries it, with its name as text. The wait for the paste lasts while the
    // clipboard holds that data: a clipboard manager that takes the data over
    // keeps it, anything else copied since ends it.
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        auto *data = new QMimeData;
        SetNodeDragData(*data, key);
        if (const QTreeWidgetItem *node = explorer->SelectedNode())
            data->setText(node->text(0));
        clipboard->setMimeData(data);
    }
    mStrCopiedNodeKey = key;
    gBlnCut = false;
}

void mdiMain::EditCut()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    EditCopy(true);
    gBlnCut = true;
    explorer->CutLog();
    EnableMenusAndButtons(-1);
}

void mdiMain::EditPaste()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer || ActiveControlName(explorer) != QLatin1String("tvwTreeView"))
        return;

    // Files a file manager copied open as File > Open opens them, whatever node
    // is selected.
    if (MimeHoldsFileList(clipboardData())) {
        if (!mObjClipFiles.GetClipboardFiles()) {
            mObjClipFiles.Clear();
            return;
        }
        QStringList names;
        for (const auto &entry : mObjClipFiles)
            names.append(entry.item->Name());
        for (qsizetype i = 0; i < names.size(); ++i)
            OpenFile(names.at(i), i == names.size() - 1);
        return;
    }

    const QTreeWidgetItem *selected = explorer->SelectedNode();
    if (!selected || !explorer->SittingOnValidNode(mStrCopiedNodeKey, QString()))
        return;
    try {
        explorer->PasteNode(mStrCopiedNodeKey, ExplorerTree::Key(selected), gBlnCut);
    } catch (const AppError &e) {
        ShowMessage(e.text(), MsgCritical);
    }
    RebuildExplorerTrees();
    EnableMenusAndButtons(-1);
    mStrCopiedNodeKey.clear();
}

void mdiMain::EditFind()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    const QPoint origin = MainWindowOriginTwips();
    frmFind::ShowFind(explorer, origin.x() + 1500, origin.y() + 700);
}

// ---------------------------------------------------------------------------
// View.

void mdiMain::mnuView_Click(int index)
{
    switch (index) {
    case 0:
    case 1: {
        // The item has just changed its check mark; the bar follows it.
        QWidget *bar = index == 0 ? static_cast<QWidget *>(mToolBar) : statusBar();
        bar->setVisible(mnuView(index)->isChecked());
        break;
    }
    case 3: {
        const QPoint origin = MainWindowOriginTwips();
        frmExplorer *explorer = ActiveExplorer();
        frmHPD dialog(this);
        dialog.ShowMaintenanceScreen(origin.x() + 500, origin.y() + 1500,
                                     explorer ? *explorer->mObjOptions : Options());
        break;
    }
    case 5:
        ToggleZoomPanel();
        break;
    case 6:
        AddRemoveIntervals();
        break;
    case 7:
        ChangeExposureTime();
        break;
    default:
        break;
    }
}

void mdiMain::ToggleZoomPanel()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    explorer->gBlnShowZoomPanel = !explorer->gBlnShowZoomPanel;
    explorer->ShowControls();
    explorer->SizeControls(explorer->SplitterLeft());
}

void mdiMain::AddRemoveIntervals()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    explorer->gBlnShowZoomPanel = false;
    explorer->ShowControls();
    explorer->SizeControls(explorer->SplitterLeft());
    if (explorer->CutIntervalWizard()) {
        explorer->ResetTabs();
        explorer->tabLog_Click(-1);
    }
}

void mdiMain::ChangeExposureTime()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer || !explorer->mObjLog())
        return;
    const std::shared_ptr<clsLog> log = explorer->mObjLog();
    const float measured = log->getTime(QStringLiteral("h"), false, true);
    const float hours = frmExpTime::getExpTime(log->objLogOptions.ExposureTime, measured, this);
    if (hours == 0)
        return;   // cancelled
    // The log takes the time, whatever its meter, and the window works it out
    // once; the command's own rule for the calculator's rows: with the
    // calculator on show, the selected row takes the time too.
    log->objLogOptions.ExposureTime = hours;
    explorer->SetLogExposureTime(hours, true);
}

// ---------------------------------------------------------------------------
// Tools, Window, Help.

void mdiMain::mnuTools_Click(int index)
{
    if (index == 0) {
        const QPoint origin = MainWindowOriginTwips();
        frmOptions::ShowFromToolsMenu(origin.x() + 1000, origin.y() + 700, linkOf(ActiveExplorer()), this);
    } else if (index == 5) {
        DownloadHPDDatabase(false);
    }
}

void mdiMain::mnuWindow_Click(int index)
{
    switch (index) {
    case 0:
        NewExplorerWindow();
        EnableMenusAndButtons(-1);
        break;
    case 1: {
        // A minimised Explorer window is reset too.
        if (frmExplorer *explorer = explorerIn(mArea->currentSubWindow())) {
            explorer->ResetControls();
            EnableMenusAndButtons(-1);
        }
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        // Arranging the windows leaves the keyboard focus where it was: an
        // entry being typed keeps it, so Esc still drops it. A window put back
        // from maximised is hidden and shown again meanwhile, which would move
        // the focus on to another of its controls.
        const QPointer<QWidget> focus = QApplication::focusWidget();
        if (index == 3)
            TileSubWindows(Qt::Horizontal);
        else if (index == 4)
            TileSubWindows(Qt::Vertical);
        else if (index == 5)
            cascadeInside(mArea);
        else
            ArrangeIcons();
        if (focus && focus->isVisible() && QApplication::focusWidget() != focus)
            focus->setFocus(Qt::OtherFocusReason);
        break;
    }
    default:
        break;
    }
}

void mdiMain::TileSubWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *child : mArea->subWindowList())
        if (child->isVisible() && !child->isMinimized())
            windows.append(child);
    if (windows.isEmpty())
        return;
    // Tiled horizontally, the windows lie one above the other, each as wide as
    // the area; tiled vertically, side by side, each as high as the area.
    const QRect area = mArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *child = windows.at(i);
        if (child->isMaximized())
            child->showNormal();
        if (orientation == Qt::Horizontal) {
            const int h = area.height() / n;
            child->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {
            const int w = area.width() / n;
            child->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void mdiMain::ArrangeIcons()
{
    // Minimised windows in a row along the bottom edge, from the left.
    const QRect area = mArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *child : mArea->subWindowList()) {
        if (!child->isVisible() || !child->isMinimized())
            continue;
        child->move(x, area.height() - child->height());
        x += child->width();
    }
}

void mdiMain::mnuHelp_Click(int index)
{
    switch (index) {
    case 0:
        ShowHelpFile();
        break;
    case 1:
        ShowAcousticTerms();
        break;
    case 4:
        GetWebBrowser();
        break;
    case 7:
        frmAbout::ShowAbout(this);
        break;
    case 9: {
        // The log-tab popup opens: its check marks follow the window's flags.
        if (frmExplorer *explorer = explorerIn(mArea->currentSubWindow())) {
            mnuTabC(11)->setChecked(explorer->gBlnShowLegend);
            mnuTabC(10)->setChecked(explorer->gBlnShowNote);
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The popups.

void mdiMain::mnuTrVw_Click(int index)
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    switch (index) {
    case 0:
        EditCut();
        break;
    case 1:
        EditCopy(true);
        break;
    case 2:
        EditPaste();
        break;
    case 4:
        explorer->FullRecalc();
        break;
    case 6:
        DeleteSelectedNode(explorer);
        break;
    case 7:
        explorer->tvwTreeView->StartLabelEdit();
        break;
    case 8:
        mnuFile_Click(3);
        break;
    case 10:
        DisplayOptionsOfTree();
        break;
    default:
        break;
    }
}

void mdiMain::mnuTabC_Click(int index)
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    switch (index) {
    case 0:
        explorer->DeleteRows();
        break;
    case 1:
        explorer->InsertRows();
        break;
    case 3:
        EditCopy(true);
        break;
    case 4:
        EditCopy(false);
        break;
    case 6:
        DeleteSelectedNode(explorer);
        break;
    case 8:
        explorer->PrintGraph();
        break;
    case 10:
        // The item has just changed its mark: the flag becomes the inverse of the
        // mark it showed.
        explorer->gBlnShowNote = mnuTabC(10)->isChecked();
        explorer->ToggleShowNote();
        break;
    case 11:
        explorer->gBlnShowLegend = mnuTabC(11)->isChecked();
        explorer->ToggleShowLegend();
        break;
    case 13:
        ToggleZoomPanel();
        break;
    case 14:
        AddRemoveIntervals();
        break;
    case 15:
        ChangeExposureTime();
        break;
    case 17:
        explorer->FullRecalc();
        break;
    case 19:
        CompareWithHPD();
        break;
    case 20:
        ConvertFrequencyWeighting();
        break;
    case 22:
        DisplayOptionsOfLogTab();
        break;
    default:
        break;
    }
}

void mdiMain::DeleteSelectedNode(frmExplorer *explorer)
{
    if (explorer->DeleteNode())
        RebuildExplorerTrees();
}

QPoint mdiMain::ExplorerOriginTwips(const frmExplorer *explorer) const
{
    const QWidget *frame = explorer->parentWidget() ? explorer->parentWidget() : explorer;
    return QPoint(RoundTwips(PixelsToTwips(frame->x(), this)), RoundTwips(PixelsToTwips(frame->y(), this)));
}

void mdiMain::DisplayOptionsOfTree()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer)
        return;
    const QPoint main = MainWindowOriginTwips();
    const QPoint own = ExplorerOriginTwips(explorer);
    frmOptions::DisplayOptionsFromTree(linkOf(explorer), own.x() + main.x() + 300, own.y() + main.y() + 1200, this);
}

void mdiMain::DisplayOptionsOfLogTab()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer || !explorer->mObjLog())
        return;
    // Which of the log's charts the dialog offers: the cumulative chart, the
    // Full Log chart (by its instrument family), or the interval chart.
    qint16 mode = 1;
    bool bIsIntervalsTable = false;
    if (explorer->IsTabCumulative())
        mode = 0;
    else if (explorer->IsTabFullLog())
        mode = explorer->mObjLog()->IsBrevanMeter() ? 1 : 2;
    else
        bIsIntervalsTable = explorer->IsTabIntervalsTable();
    const QPoint main = MainWindowOriginTwips();
    const QPoint own = ExplorerOriginTwips(explorer);
    frmOptions::DisplayOptionsFromLogTab(linkOf(explorer), own.x() + main.x() + 300, own.y() + main.y() + 1200, mode,
                                         bIsIntervalsTable, this);
}

void mdiMain::CompareWithHPD()
{
    frmExplorer *explorer = ActiveExplorer();
    ProtectorDialog *dialog = GetProtectorDialog();
    if (!explorer || !dialog)
        return;
    const QPoint origin = MainWindowOriginTwips();
    // The log the comparison draws, never a zoomed copy of it.
    const ProtectorChoice choice = dialog->ShowHPDComparisonScreen(
        origin.x() + 500, origin.y() + 1500, *explorer->mObjOptions, explorer->mObjLog());
    if (choice.gObjHP) {
        explorer->mObjHP = choice.gObjHP;
        explorer->mIntCorrectionFactor = choice.gIntCorrectionFactor;
    }
    explorer->ShowHPDComparison();
}

void mdiMain::ConvertFrequencyWeighting()
{
    frmExplorer *explorer = ActiveExplorer();
    if (!explorer || !explorer->mObjLog())
        return;
    const std::shared_ptr<clsLog> log = explorer->mObjLog();
    const QString prompt = LoadResStringEx(9200);
    QString answer;
    for (;;) {
        answer = ShowInputBox(prompt, gStrAppTitle, log->FreqWeightA()).trimmed().toUpper();
        if (answer.isEmpty())
            return;
        if (answer == QLatin1String("A") || answer == QLatin1String("C") || answer == QLatin1String("Z"))
            break;
    }
    // A way of showing the log: nothing it holds changes, nothing is worked out
    // again; the zoomed copy on show is shown the same way.
    if (log->ShowFreqWeightA(answer))
        log->MarkEdited();
    const std::shared_ptr<clsLog> shown = explorer->mObjDisplayLog();
    if (shown && shown != log)
        shown->ShowFreqWeightA(answer);
    if (!explorer->DisplayedLogKey().isEmpty()) {
        explorer->ResetTabs();
        explorer->tabLog_Click(-1);
    }
}

void mdiMain::AssignUniqueIDs()
{
    ::AssignUniqueIDs(false, 0);
    // A pasted copy of a log whose intervals were still coming loads them
    // itself, and only the loading timer starts a load.
    mTimer.start(1);
}
