// The Explorer window as a whole: loading, activation, the views plugged into
// it and the forwards to them, and what the views ask of the window.

#include "frmExplorer.h"

#include "AppIcon.h"
#include "ControlGeometry.h"
#include "ExplorerHost.h"
#include "IntervalTableModel.h"
#include "LoadFormStrings.h"
#include "NodeKeys.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "basWheel.h"
#include "Twips.h"
#include "basNumbers.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableView>
#include <cmath>

bool gBlnHPDAsked = false;

namespace {

// Calls a view procedure when its view is built.
template <typename Slot, typename... Args>
void callView(const Slot &slot, Args &&...args)
{
    if (slot)
        slot(std::forward<Args>(args)...);
}

// The Explorer window the status line speaks for: the one last activated.
// None while no window was activated (a window on its own): each speaks then.
frmExplorer *gStatusWindow = nullptr;

} // namespace

frmExplorer::frmExplorer(QWidget *parent) : QWidget(parent)
{
    RegisterLoaded();
    Form_Load();
}

frmExplorer::~frmExplorer()
{
    UnregisterLoaded();
    if (gStatusWindow == this)
        gStatusWindow = nullptr;
    if (HookedWheelWindow() == this)
        UnhookMouseWheel();
    disconnect(mDisplayLogConnection);
    // The views refer to the controls: they go first.
    mViews = ExplorerViews();
}

QSize frmExplorer::sizeHint() const
{
    return QSize(TwipsToPixels(11730, this), TwipsToPixels(7485, this));
}

void frmExplorer::Form_Load()
{
    setWindowIcon(gObjAppIcon);
    CreateControls();
    ConnectControls();
    // The design's size; the main window maximises it.
    resize(sizeHint());

    picDefault->HideHoverPictures();
    lblFactoryCal(0)->setToolTip(QStringLiteral("4540-Factory Cal Due"));
    lblFactoryCal(1)->setToolTip(QStringLiteral("4540-Factory Cal Due"));
    cmdLegend->setToolTip(QStringLiteral("5057-Legend"));
    cboCriterion->clear();
    cboCriterion->addItems({QStringLiteral("75"), QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90")});
    cboExchRate->clear();
    cboExchRate->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});

    mObjOptions = std::make_unique<clsOptions>();
    mObjOptions->Copy(Options());
    gBlnShowZoomPanel = false;
    gBlnShowNote = true;
    gBlnShowLegend = true;
    mBlnNoTabMenu = true;

    LoadFormStrings(this);
    // The tab strip is ours, not a QTabWidget: its captions are converted here.
    for (int i = 0; i < tabLog->count(); ++i)
        tabLog->setTabCaption(i, ConvertDesignCaption(tabLog->TabCaption(i)));

    mViews = CreateExplorerViews(*this);
    UpdateStartPageButtons();
    SizeControls(SplitterLeft());
    RebuildTree();
    cmdApplyChanges->raise();
    cmdRevertChanges->raise();
}

void frmExplorer::ConnectControls()
{
    tvwTreeView->beforeLabelEdit = [this] { return tvwTreeView_BeforeLabelEdit(); };
    tvwTreeView->labelEditStart = [this](QTreeWidgetItem *node) { return tvwTreeView_LabelEditStart(node); };
    tvwTreeView->afterLabelEdit = [this](QTreeWidgetItem *node, const ExplorerTree::LabelEdit &opened,
                                         const QString &text) {
        return tvwTreeView_AfterLabelEdit(node, opened, text);
    };
    tvwTreeView->keyDown = [this](int key) { tvwTreeView_KeyDown(key); };
    ConnectNodeDragging();
    // A click acts when the button comes up; a selection moved by the keyboard acts at once.
    connect(tvwTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvwTreeView_NodeClick(node); });
    connect(tvwTreeView, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!mBlnTreeFromCode && QGuiApplication::mouseButtons() == Qt::NoButton)
            tvwTreeView_NodeClick(SelectedNode());
    });

    connect(picDefault, &StartPage::ActionClicked, this, [](StartPageAction action) {
        if (ExplorerHost *host = GetExplorerHost())
            host->RunStartPageAction(action);
    });

    connect(tabLog, &TabSet::Click, this, [this](int previous) { tabLog_Click(qint16(previous)); });
    connect(tabLog, &TabSet::DblClick, this, [this] { tabLog_DblClick(); });
    ConnectTabMouse();
    connect(cmdHPD, &QPushButton::clicked, this, [this] { cmdHPD_Click(); });
    connect(chkChannelB, &QCheckBox::toggled, this, [this] { chkChannelB_Click(); });
    connect(cboDisplayBy, &QComboBox::currentIndexChanged, this, [this] { cboDisplayBy_Click(); });
    for (int i = 0; i <= 2; ++i)
        connect(optCumPanels(i), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optCumPanels_Click(i);
        });
    for (int i = 0; i <= 1; ++i)
        connect(optChannelX(i), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optChannelX_Click(i);
        });
    for (int i = 0; i <= 3; ++i)
        connect(optDisplayBy(i), &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optDisplayBy_Click(i);
        });
}

void frmExplorer::Activate()
{
    gStatusWindow = this;
    ShowLeftOutStatus();
    EnableMenusAndButtons(-1);
    UpdateStartPageButtons();
    HookMouseWheel(this);
}

void frmExplorer::Deactivate()
{
    if (HookedWheelWindow() == this)
        UnhookMouseWheel();
}

bool frmExplorer::SpeaksForTheStatusLine() const
{
    return !gStatusWindow || gStatusWindow == this;
}

void frmExplorer::UpdateStartPageButtons()
{
    const ExplorerHost *host = GetExplorerHost();
    for (int i = 0; i < StartPage::ButtonCount; ++i) {
        const bool available = host && host->IsStartPageActionAvailable(StartPage::ActionOf(i));
        picDefault->twin(i)->Tag = available ? QString() : QStringLiteral("*");
    }
}

QString frmExplorer::tFILE() { return QString(NodeTag::File); }
QString frmExplorer::tINST() { return QString(NodeTag::DataSet); }
QString frmExplorer::tLOCL() { return QString(NodeTag::BroadbandList); }
QString frmExplorer::tLOCN() { return QString(NodeTag::Broadband); }
QString frmExplorer::tOCTL() { return QString(NodeTag::OctaveList); }
QString frmExplorer::tOCTN() { return QString(NodeTag::Octave); }
QString frmExplorer::tTOCL() { return QString(NodeTag::ThirdOctaveList); }
QString frmExplorer::tTOCN() { return QString(NodeTag::ThirdOctave); }

// ---------------------------------------------------------------------------
// What the views ask of the window.

void frmExplorer::SetDisplayLog(const std::shared_ptr<clsLog> &log)
{
    if (log == mDisplayedLog)
        return;
    disconnect(mDisplayLogConnection);
    mDisplayedLog = log;
    // The intervals table shows the displayed log from its next drawing on; until
    // then it lets go of the one it showed, which may be removed meanwhile.
    if (auto *table = qobject_cast<IntervalTableModel *>(grdTable->model()); table && table->ShownLog() != log.get())
        table->Clear();
    if (log)
        mDisplayLogConnection = connect(log.get(), &clsLog::LogValuesChanged, this,
                                        [this] { mObjDisplayLog_LogValuesChanged(); });
    // A zoomed copy hears what its log is given meanwhile (in another window, or
    // by a dialog).
    disconnect(mOpenedLogConnection);
    if (log && mObjLog() && log != mObjLog()) {
        // The copy holds the log's choices as they were when it was made.
        mZoomTook = ZoomTakenChoices::Of(*log);
        mOpenedLogConnection = connect(mObjLog().get(), &clsLog::LogValuesChanged, this,
                                       [this] { mObjLog_LogValuesChanged(); });
    }
}

void frmExplorer::FocusTabControl(QWidget *control)
{
    // The tree's own editor of a node's name counts as the tree.
    const QWidget *focus = focusWidget();
    if (!control || (focus && (focus == tvwTreeView || tvwTreeView->isAncestorOf(focus))))
        return;
    control->setFocus();
}

QString frmExplorer::DisplayedLogKey() const
{
    return tvwTreeView->Tag;
}

qint32 frmExplorer::SplitterLeft() const
{
    return RoundToInt32(TwipsRect(imgSplitter).left());
}

qint32 frmExplorer::SplitterBarLeft() const
{
    return RoundToInt32(TwipsRect(picSplitter).left());
}

// ---------------------------------------------------------------------------
// The views.

void frmExplorer::SetTabView(int tab, std::unique_ptr<TabView> view)
{
    if (tab >= 0 && tab < kExplorerTabCount)
        mViews.tabs[std::size_t(tab)] = std::move(view);
}

void frmExplorer::FillTab(int t)
{
    // A view draws the displayed log of the node in the tree. When that node has
    // gone (its file closed in another window) the log may still announce new
    // values; there is nothing left to draw them for.
    if (!mDisplayedLog || !IsLogDisplayed())
        return;
    if (t >= 0 && t < kExplorerTabCount && mViews.tabs[std::size_t(t)])
        mViews.tabs[std::size_t(t)]->Fill();
}

void frmExplorer::FillDisplayByCombo()
{
    callView(mViews.FillDisplayByCombo);
}

void frmExplorer::FillIntervalLists()
{
    callView(mViews.FillIntervalLists);
}

void frmExplorer::ShowInstrumentCaption(const clsInsData &objInsData)
{
    callView(mViews.ShowInstrumentCaption, objInsData);
}

void frmExplorer::optZoom_Click(qint16 Index)
{
    callView(mViews.optZoom_Click, Index);
}

void frmExplorer::ToggleShowNote()
{
    callView(mViews.ToggleShowNote);
}

void frmExplorer::ToggleShowLegend()
{
    callView(mViews.ToggleShowLegend);
}

void frmExplorer::PrintGraph()
{
    callView(mViews.PrintGraph);
}

void frmExplorer::copyData(bool blnDefaultAction)
{
    callView(mViews.copyData, blnDefaultAction);
}

void frmExplorer::SetNote(const QString &strNote)
{
    callView(mViews.SetNote, strNote);
}

bool frmExplorer::CutIntervalWizard()
{
    return mViews.CutIntervalWizard && mViews.CutIntervalWizard();
}

void frmExplorer::ShowHPDComparison()
{
    FillTab(eTabCompareHPD);
}

void frmExplorer::DeleteRows()
{
    callView(mViews.DeleteRows);
}

void frmExplorer::InsertRows()
{
    callView(mViews.InsertRows);
}

bool frmExplorer::StoreEntryBeingTyped(bool tell)
{
    return !mViews.StoreEntryBeingTyped || mViews.StoreEntryBeingTyped(tell);
}

void frmExplorer::SetLogExposureTime(float sngExposureTime, bool selectedRowOnShow)
{
    callView(mViews.SetLogExposureTime, sngExposureTime, selectedRowOnShow);
}

void frmExplorer::UpdateDoseTotals()
{
    callView(mViews.UpdateDoseTotals);
}
