#pragma once
// The Explorer window: the tree of open files, data sets, log lists and logs on
// the left, the tabs of the opened log (or the start page) on the right. Any
// number may be open; each keeps its own selection, opened log, expanded nodes
// and copy of the options, while the files themselves (gColFiles) are shared.
//
// The window owns the tree, the dispatch of the tabs and which panels show; the
// content of the tabs is drawn by views (src/views) that reach the window only
// through ExplorerViewHost. The procedures the main window calls by name on the
// active Explorer (copyData, PrintGraph, ToggleShowNote, ...) are forwards to the
// views; where a window has no view for one the forward does nothing and the
// rule that enables its command (IsTab..., IsCopyable, ...) answers False.
//
// Source files: frmExplorer.cpp (load, activation, view forwards),
// frmExplorerControls.cpp (the controls), frmExplorerTree.cpp (tree building,
// node selection, rename, delete), frmExplorerTabs.cpp (command predicates and
// tab dispatch), frmExplorerPanels.cpp (panels shown per node and tab),
// frmExplorerLayout.cpp (the layout pass, splitter, resizing and closing),
// frmExplorerMouse.cpp (wheel, popup menu and chart values under the mouse),
// frmExplorerNodes.cpp (cut, paste and drag and drop of nodes).

#include "ExplorerTree.h"
#include "ExplorerViewHost.h"
#include "ExplorerViews.h"
#include "StartPage.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class ExplorerLayout;
struct ExplorerLayoutInput;
class QDragMoveEvent;
class QDropEvent;
class QScrollArea;
class QTableView;
class QTreeWidgetItem;
class clsFile;
class clsInsData;

// The protector dialog has been offered automatically for the log opened now
// (one flag for all Explorer windows).
extern bool gBlnHPDAsked;

// The group a file's nodes are listed in: 1 .xml, 2 .hwp, 3 any other file of
// the current format (a download never saved), then the older formats: 4 .log,
// 5 .hw2, 6 .hw4, 7 any other.
int FileTreeGroup(const clsFile &file);

class frmExplorer : public QWidget, public ExplorerViewHost {
    Q_OBJECT
public:
    // Creates and loads a window: controls, options copy, tree, start page.
    explicit frmExplorer(QWidget *parent = nullptr);
    ~frmExplorer() override;

    // The design's size, which the window has when it is not maximised (a window
    // restored from maximised gets it back, as much of it as the main window's
    // area holds).
    QSize sizeHint() const override;

    // Key of the node the user last selected; "" when none or when it is gone.
    QString Tag;

    // The controls of the window's own (the views' controls are in ExplorerControls).
    ExplorerTree *tvwTreeView = nullptr;   // tvwTreeView->Tag: key of the opened log's node
    StartPage *picDefault = nullptr;
    QWidget *imgSplitter = nullptr;   // the splitter's grip between tree and tabs
    QWidget *picSplitter = nullptr;   // the bar shown while the splitter is dragged
    // The Cumultv (Data) page above its Apply and Revert buttons: its panels and
    // settings scroll when the tab set is shorter than they are.
    QScrollArea *scrCumulativeData = nullptr;

    // Tag letters of the node keys.
    static QString tFILE();
    static QString tINST();
    static QString tLOCL();
    static QString tLOCN();
    static QString tOCTL();
    static QString tOCTN();
    static QString tTOCL();
    static QString tTOCN();

    // Activation by the main window: refreshes the commands for this window and
    // takes the mouse wheel (given up again on deactivation).
    void Activate();
    void Deactivate();
    // Closes the window by code; the user's closing of the last Explorer window
    // only minimises it.
    void Unload();

    // The tree.
    void RebuildTree();
    // Acts on the tree's selected node as a click on it does (the argument is
    // not used). Also called by the Find dialog after it selected a node.
    void tvwTreeView_NodeClick(QTreeWidgetItem *Node = nullptr);
    // The tree's selected node, or nullptr.
    QTreeWidgetItem *SelectedNode() const;
    // Selects a node without acting on it (nullptr clears the selection).
    void SelectNode(QTreeWidgetItem *node);
    // Asks and removes the selected node's object; True when something was
    // removed (the caller rebuilds the trees).
    bool DeleteNode();
    bool IsLogSelected() const;
    bool IsLogDisplayed() const;
    bool IsNodeEditable() const;
    // Closes the opened log: the start page shows again.
    void ResetControls();
    // The file of the opened log was closed: the window shows no log and holds
    // nothing of it, so the closed file's logs go from memory.
    void ReleaseClosedLog();

    // Cut, copy, paste and drag and drop of nodes.
    // Takes the selected node (the window's Tag) out of the tree after Edit > Cut
    // and selects a neighbour; its object stays in its file until a paste moves it.
    void CutLog();
    // Whether the node strPrevNode may be pasted or dropped on strNewNode ("": the
    // tree's selected node). False when either key names nothing any more.
    bool SittingOnValidNode(const QString &strPrevNode, const QString &strNewNode) const;
    // Copies (blnCut False) or moves the object of strPrevNode into the place named
    // by strNewNode, then numbers the open files again (which may raise AppError).
    // The caller rebuilds the trees.
    void PasteNode(const QString &strPrevNode, const QString &strNewNode, bool blnCut);

    // Command predicates.
    bool IsTabHPD() const;
    bool IsTabFullLog() const;
    bool IsTabIntervalsTable() const;
    bool IsTabCumulative() const;
    bool IsTabDoseCalc() const;
    bool IsTabGrid() const;
    bool IsCopyable(bool blnGraphSpecific) const;
    bool IsZoomSelectable() const;
    bool IsCutIntervalSelectable() const;
    // While the tab strip's popup menu is open copying is restricted.
    void SetTabMenuOpen(bool open) { mBlnNoTabMenu = !open; }

    // Tab dispatch.
    void ResetTabs() override;
    void tabLog_Click(qint16 PreviousTab) override;
    void cboDisplayBy_Click();
    void FullRecalc();
    // Whether tab t has been filled for the displayed log and its display choices.
    bool IsTabDrawn(int t) const { return t >= 0 && t < kExplorerTabCount && mBlnTabDrawn[std::size_t(t)]; }

    // Panels and layout.
    void ShowControls() override;
    void SizeControls(qint32 lngPos) override;
    void UpdateDoseTotals() override;

    // Pages the grid of the current tab (intervals table, exposure calculator) by
    // one screen: down for a rotation of 0 or less (towards the user), else up.
    // Called once per wheel event by the wheel hook; only Rotation is used.
    void MouseWheel(qint32 MouseKeys, qint32 Rotation, qint32 Xpos, qint32 Ypos);

    // The start page's buttons follow the main window's command states: an
    // unavailable command's twin gets the Tag "*".
    void UpdateStartPageButtons();

    // View procedures the main window calls by name.
    void ToggleShowNote();
    void ToggleShowLegend();
    void PrintGraph();
    void copyData(bool blnDefaultAction);
    void SetNote(const QString &strNote);
    bool CutIntervalWizard();
    void ShowHPDComparison();
    void DeleteRows();
    void InsertRows();
    // Stores the entry being typed into the calculator, before a command reads,
    // writes or leaves the opened log's data. False when its cell refuses it:
    // it stays in its editor, the user told why (`tell`), and the command stops.
    bool StoreEntryBeingTyped(bool tell = true);
    // A new exposure time for the log shown and the calculator's rows: the
    // selected one when the calculator shows and `selectedRowOnShow` (the
    // command), else the log's own.
    void SetLogExposureTime(float sngExposureTime, bool selectedRowOnShow = true);

    // The views plugged into this window.
    const ExplorerViews &views() const { return mViews; }
    // Replaces the view of a tab (tests put their own in).
    void SetTabView(int tab, std::unique_ptr<TabView> view);
    ExplorerViews &viewProcedures() { return mViews; }

    // ExplorerViewHost.
    void SetDisplayLog(const std::shared_ptr<clsLog> &log) override;
    QString DisplayedLogKey() const override;
    QWidget *ExplorerWindow() override { return this; }
    qint32 SplitterLeft() const override;
    qint32 SplitterBarLeft() const override;
    void TabControlPopUpMenu() override;
    void FocusTabControl(QWidget *control) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void CreateControls();
    void CreateSummaryPanels();
    void ConnectControls();

    // Tree.
    QString DataSetNodeText(const clsInsData &objInsData, const clsFile &objFile) const;
    void tvwTreeView_KeyDown(int KeyCode);
    bool tvwTreeView_BeforeLabelEdit();
    // What an edit of a node's label is opened on: the object the node names and
    // its name as the tree shows it (a data set's without the serial, and file,
    // its caption adds), which the edit starts with.
    ExplorerTree::LabelEdit tvwTreeView_LabelEditStart(QTreeWidgetItem *node) const;
    bool tvwTreeView_AfterLabelEdit(QTreeWidgetItem *node, const ExplorerTree::LabelEdit &opened,
                                    const QString &NewString);
    void RebuildExplorerTrees();
    // After a rename in this tree: every window shows the new name.
    void ShowNewNamesEverywhere();
    // What a rebuild brings up to date of the displayed log's names: the zoomed
    // copy's name, the instrument label and the charts titled by the log's name.
    void ShowRenamedObjects();
    // The tree's mouse presses, node drags and desktop file drops.
    void ConnectNodeDragging();
    bool tvwTreeView_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint at);
    void BeginNodeDrag(const QString &key);
    void tvwTreeView_DragOver(QDragMoveEvent *event, bool entering);
    void tvwTreeView_DragDrop(QDropEvent *event);

    // Tabs.
    bool IsIntervalRangeAvailable() const;
    bool IsTabShowing(int t) const;
    void mObjDisplayLog_LogValuesChanged();
    // The opened log's values changed while the window shows a zoomed copy of it.
    void mObjLog_LogValuesChanged();
    // The part of opening a log that needs its intervals.
    void FinishOpeningLog();
    // The status line tells that every interval is left out of the displayed
    // log while it is, and of no other log.
    void ShowLeftOutStatus();
    // Whether the status line tells of what this window shows.
    bool SpeaksForTheStatusLine() const;
    void chkChannelB_Click();
    void cmdHPD_Click();
    void tabLog_DblClick();
    void SelectHPDAndCompare();
    bool AskForProtector();
    bool CreateChartOfTab(int t);

    // Panels.
    void ShowCumulativePanels();
    void SetDisplayByOptions();
    void LayoutChannelBPanel();
    // Sizes the Cumultv (Data) page's content to its panels, or to the page when larger.
    void FitCumulativeDataPage();
    void optCumPanels_Click(int Index);
    void optChannelX_Click(int Index);
    void optDisplayBy_Click(int Index);
    bool OpenedLogHasBandValues() const;
    bool CompareHPDAllowed() const;

    // The tabs' fill procedures and the other view procedures the window calls.
    void FillTab(int t);
    void ShowFullLogTab() { FillTab(eTabFullLog); }
    void ShowIntervalTable() { FillTab(eTabIntervalsTable); }
    void ShowIntervalGraph(bool bCumulative) { FillTab(bCumulative ? eTabCumulativeGraph : eTabIntervalsGraph); }
    void ShowNoiseRatingChart() { FillTab(eTabNoiseRating); }
    void ShowCumulativeData() { FillTab(eTabCumulativeData); }
    void ShowDoseCalcTab() { FillTab(eTabExpCalc); }
    void FillDisplayByCombo();
    void FillIntervalLists();
    void ShowInstrumentCaption(const clsInsData &objInsData);
    void optZoom_Click(qint16 Index);

    // Layout (frmExplorerLayout.cpp).
    double OuterWidthTwips() const;
    ExplorerLayoutInput LayoutInput(qint32 lngPos) const;
    QWidget *LayoutControl(const QString &name, int index) const;
    void ApplyLayout(const ExplorerLayout &layout);
    void SizeGridColumns(QTableView *grd);
    void imgSplitter_MouseDown();
    void imgSplitter_MouseMove(double X);
    void imgSplitter_MouseUp();
    bool SplitterEvent(QEvent *event);
    bool IsWindowMinimised() const;
    void Form_Resize();
    void WindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void FitFrameInArea();
    bool Form_QueryUnload(bool byUser);
    void WatchTopLevel();
    void TopLevelClosing();
    void RegisterLoaded();
    void UnregisterLoaded();

    // Mouse (frmExplorerMouse.cpp).
    void ConnectTabMouse();
    void ConnectChartMouse(int Index);
    void tabLog_MouseDown(Qt::MouseButton Button);
    void chaTab_MouseUp(int Index, Qt::MouseButton Button);
    void chaTab_MouseMove(int Index, Qt::MouseButtons Button, const QPoint &position);
    void picTab_MouseDown(int Index, Qt::MouseButton Button);
    void grdTable_MouseDown(Qt::MouseButton Button);
    // The protector comparison is made band by band (else by single numbers).
    bool IsOctaveComparison() const;

    std::array<bool, kExplorerTabCount> mBlnTabDrawn{};
    bool mBlnNoTabMenu = true;
    bool mBlnTreeFromCode = false;   // the tree's selection is being set by code
    bool mBlnOpeningPending = false;  // the opened log waits for its intervals
    QString mStrShownLogName;         // the opened log's name as its charts show it
    ExplorerViews mViews;
    QMetaObject::Connection mDisplayLogConnection;
    QMetaObject::Connection mOpenedLogConnection;   // the opened log's, while a zoomed copy is shown
    // The opened log's choices as the zoomed copy shown last took them. A choice
    // of the log's that differs from them was given to the log since, and the copy
    // takes it; one the log still holds as then is no news, and what the copy was
    // given of its own (the summary's Apply for the zoomed range alone) stays.
    struct ZoomTakenChoices {
        qint16 criterion = 0;
        qint16 exchange = 0;
        QString calibration;   // as a file holds it
        float exposureTime = 0;
        static ZoomTakenChoices Of(const clsLog &log);
    };
    ZoomTakenChoices mZoomTook;

    bool mBlnWasMinimised = false;   // restoring refreshes the commands once
    bool mBlnUnloadByCode = false;
    bool mBlnMainClosing = false;    // the main window is closing its windows
    QPointer<QWidget> mWatchedTopLevel;
    QMetaObject::Connection mFrameStateConnection;
    mutable QHash<QString, std::function<QWidget *(int)>> mLayoutControls;
};
