// The window's layout: the pass of ExplorerLayout.h applied to the controls, the
// spread of the grids' columns, the splitter drag, the window's resize and
// minimise handling, and the rule that keeps the last Explorer window open.

#include "frmExplorer.h"

#include "ChartControl.h"
#include "ControlGeometry.h"
#include "ExplorerGrids.h"
#include "ExplorerLayout.h"
#include "FlexGrid.h"
#include "IntervalList.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "Twips.h"
#include "clsOptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The Explorer windows that are loaded (created and not closed).
QList<frmExplorer *> &LoadedExplorers()
{
    static QList<frmExplorer *> windows;
    return windows;
}

} // namespace

void frmExplorer::RegisterLoaded()
{
    LoadedExplorers().append(this);
}

void frmExplorer::UnregisterLoaded()
{
    LoadedExplorers().removeAll(this);
}

// ---------------------------------------------------------------------------
// The layout pass.

double frmExplorer::OuterWidthTwips() const
{
    // An MDI child's outer width is its frame's; a window of its own is measured
    // with the frame the window system gives it.
    if (const auto *frame = qobject_cast<const QMdiSubWindow *>(parentWidget()))
        return PixelsToTwips(frame->width(), this);
    return PixelsToTwips(isWindow() ? frameGeometry().width() : width(), this);
}

ExplorerLayoutInput frmExplorer::LayoutInput(qint32 lngPos) const
{
    ExplorerLayoutInput in;
    in.Width = PixelsToTwips(width(), this);
    in.ScaleHeight = PixelsToTwips(height(), this);
    in.lngPos = lngPos;
    in.hiddenPanelMode = mObjOptions && mObjOptions->DefaultCumulativePanel == clsOptions::ePanelHidden;
    in.logDisplayed = IsLogDisplayed();
    in.showZoomPanel = gBlnShowZoomPanel;
    in.fraHPDVisible = !fraHPD->isHidden();
    in.fraHPDWidth = TwipsRect(fraHPD).width();
    in.cmdHPDHeight = TwipsRect(cmdHPD).height();
    in.fraDefaultData0Width = TwipsRect(fraDefaultData(0)).width();
    in.cumulativeDataBottom = TwipsRect(fraDefaultData(6)).bottom();
    in.scrollBarWidth = PixelsToTwips(scrCumulativeData->verticalScrollBar()->sizeHint().width(), this);
    return in;
}

QWidget *frmExplorer::LayoutControl(const QString &name, int index) const
{
    // The controls the pass names, by their design names; built on first use.
    if (mLayoutControls.isEmpty()) {
        auto &table = mLayoutControls;
        const auto single = [&table](const QString &n, QWidget *w) {
            QPointer<QWidget> p(w);
            table.insert(n, [p](int i) { return i < 0 ? p.data() : nullptr; });
        };
        const auto array = [&table](const char *n, const auto &controls) {
            table.insert(QString::fromLatin1(n), [&controls](int i) -> QWidget * { return controls(i); });
        };
        single(QStringLiteral("tvwTreeView"), tvwTreeView);
        single(QStringLiteral("imgSplitter"), imgSplitter);
        single(QStringLiteral("picDefault"), picDefault);
        single(QStringLiteral("tabLog"), tabLog);
        single(QStringLiteral("fraDisplayBy"), fraDisplayBy);
        single(QStringLiteral("fraDfltCum"), fraDfltCum);
        single(QStringLiteral("fraTable"), fraTable);
        single(QStringLiteral("grdTable"), grdTable);
        single(QStringLiteral("fraDose"), fraDose);
        single(QStringLiteral("grdDose"), grdDose);
        single(QStringLiteral("fraZoom"), fraZoom);
        single(QStringLiteral("cmdApplyZoom"), cmdApplyZoom);
        single(QStringLiteral("fraInterval"), fraInterval);
        single(QStringLiteral("lstInterval"), lstInterval);
        single(QStringLiteral("cmdHPD"), cmdHPD);
        single(QStringLiteral("fraHPD"), fraHPD);
        single(QStringLiteral("scrCumulativeData"), scrCumulativeData);
        single(QStringLiteral("chkChannelB"), chkChannelB);
        single(QStringLiteral("cmdApplyChanges"), cmdApplyChanges);
        single(QStringLiteral("cmdRevertChanges"), cmdRevertChanges);
        single(QStringLiteral("cboCriterion"), cboCriterion);
        single(QStringLiteral("cboExchRate"), cboExchRate);
        single(QStringLiteral("txtUserCal"), txtUserCal);
        // The start page's buttons in their grid order, each with its hover twin.
        const char *const images[] = {"imgDownload", "imgOpenFile", "imgSettings", "imgUpdateHPD", "imgManual",
                                      "imgProducts"};
        for (int i = 0; i < StartPage::ButtonCount; ++i) {
            single(QString::fromLatin1(images[i]), picDefault->normal(i));
            single(QString::fromLatin1(images[i]) + QStringLiteral("Hov"), picDefault->twin(i));
        }
        array("fraDefaultData", fraDefaultData);
        array("picTab", picTab);
        array("chaTab", chaTab);
        array("optZoom", optZoom);
        array("lblZoom", lblZoom);
        array("lstZoom", lstZoom);
        array("lblText", lblText);
        array("lblLn", lblLn);
        array("lblLns", lblLns);
        array("lblLeq", lblLeq);
        array("lblLmin", lblLmin);
        array("lblLmax", lblLmax);
        array("lblPeak", lblPeak);
        array("lblLepdETA", lblLepdETA);
        array("lblLepdMTA", lblLepdMTA);
        array("lblDoseETA", lblDoseETA);
        array("lblDoseMTA", lblDoseMTA);
        array("lblLepdETB", lblLepdETB);
        array("lblLepdMTB", lblLepdMTB);
        array("lblDoseETB", lblDoseETB);
        array("lblDoseMTB", lblDoseMTB);
        array("lblDoseHour", lblDoseHour);
        array("lblLtm3", lblLtm3);
        array("lblLtm5", lblLtm5);
        array("lblLE", lblLE);
        array("lblExpTime", lblExpTime);
        array("lblPA2hr", lblPA2hr);
        array("lblFrqWgt", lblFrqWgt);
        array("lblTimeWgt", lblTimeWgt);
        array("lblOverloaded", lblOverloaded);
        array("lblLogInterval", lblLogInterval);
        array("lblStart", lblStart);
        array("lblEnd", lblEnd);
        array("lblLength", lblLength);
        array("lblFactoryCal", lblFactoryCal);
        array("lblThreshold", lblThreshold);
        array("lblRange", lblRange);
        array("lblMode", lblMode);
        array("lblStartT", lblStartT);
        array("lblEndT", lblEndT);
        array("lblLAvg", lblLAvg);
        array("lblTWA", lblTWA);
    }
    const auto it = mLayoutControls.constFind(name);
    return it == mLayoutControls.constEnd() ? nullptr : (*it)(index);
}

void frmExplorer::ApplyLayout(const ExplorerLayout &layout)
{
    // A control's four sides are gathered and placed once; the column spread
    // reads its grid's width, so what is gathered is placed before it runs.
    struct Pending {
        QWidget *control;
        QRectF twips;
    };
    std::vector<Pending> pending;
    QHash<QWidget *, std::size_t> where;
    const auto place = [&] {
        for (const Pending &p : pending)
            MoveTwips(p.control, p.twips.left(), p.twips.top(), p.twips.width(), p.twips.height());
        pending.clear();
        where.clear();
    };

    for (const LayoutStep &step : layout.steps) {
        QWidget *control = LayoutControl(step.control, step.index);
        if (!control)
            continue;   // not created (yet): the rest of the pass goes on
        switch (step.property) {
        case LayoutProperty::Hide:
            control->hide();
            continue;
        case LayoutProperty::SizeGridColumns:
            place();
            if (auto *grid = qobject_cast<QTableView *>(control))
                SizeGridColumns(grid);
            continue;
        default:
            break;
        }
        auto found = where.constFind(control);
        if (found == where.constEnd()) {
            found = where.insert(control, pending.size());
            pending.push_back({control, TwipsRect(control)});
        }
        QRectF &r = pending[*found].twips;
        switch (step.property) {
        case LayoutProperty::Left:
            r.moveLeft(step.value);
            break;
        case LayoutProperty::Top:
            r.moveTop(step.value);
            break;
        case LayoutProperty::Width:
            r.setWidth(step.value);
            break;
        case LayoutProperty::Height:
            r.setHeight(step.value);
            break;
        default:
            break;
        }
    }
    place();
}

void frmExplorer::SizeControls(qint32 lngPos)
{
    // The charts draw once at the end rather than after every move.
    const int charts[] = {eTabFullLog, eTabIntervalsGraph, eTabCumulativeGraph, eTabNoiseRating, eTabCompareHPD};
    for (int t : charts)
        if (ChartControl *chart = chaTab(t))
            chart->SetRepaint(false);
    ApplyLayout(ComputeExplorerLayout(LayoutInput(lngPos)));
    FitCumulativeDataPage();
    for (int t : charts)
        if (ChartControl *chart = chaTab(t))
            chart->SetRepaint(true);
}

void frmExplorer::FitCumulativeDataPage()
{
    // The panels with a margin below as high as the one above them (the pass
    // leaves one at their right); hidden panels count too, so the page keeps its
    // size while the tab is away. The page is see-through: where the viewport is
    // larger, the tab set shows.
    QRect panels;
    for (int i : {5, 6})
        panels |= fraDefaultData(i)->geometry();
    scrCumulativeData->widget()->resize(panels.right() + 1, panels.bottom() + 1 + TwipsToPixels(120, this));
}

void frmExplorer::SizeGridColumns(QTableView *grd)
{
    namespace G = ExplorerGrid;
    const int cols = G::Cols(grd);
    if (cols < 1)
        return;
    // The grid repaints once, when its redraw comes back on, whatever happens
    // to its widths.
    const bool redraw = G::Redraw(grd);
    G::SetRedraw(grd, false);
    std::vector<qint32> widths(std::size_t(cols), 0);
    for (int i = 0; i < cols; ++i)
        widths[std::size_t(i)] = G::ColWidth(grd, i);
    const std::vector<qint32> spread = SpreadGridColumns(TwipsRect(grd).width(), widths);
    for (int i = 0; i < cols; ++i)
        G::SetColWidth(grd, i, spread[std::size_t(i)]);
    G::SetRedraw(grd, redraw);
}

// ---------------------------------------------------------------------------
// The splitter: the grip takes the mouse, a grey bar follows it while dragged
// and the layout follows where it is dropped.

void frmExplorer::imgSplitter_MouseDown()
{
    const QRectF grip = TwipsRect(imgSplitter);
    MoveTwips(picSplitter, grip.left(), grip.top(), RoundTwips(grip.width()) / 2, grip.height() - 20);
    picSplitter->show();
    picSplitter->raise();
}

void frmExplorer::imgSplitter_MouseMove(double X)
{
    if (picSplitter->isHidden())
        return;
    // Never closer than 500 to either edge of the window.
    const double p = TwipsRect(imgSplitter).left() + X;
    const double width = OuterWidthTwips();
    double left = p;
    if (p < 500)
        left = 500;
    else if (p > width - 500)
        left = width - 500;
    SetLeftTwips(picSplitter, left);
}

void frmExplorer::imgSplitter_MouseUp()
{
    SizeControls(SplitterBarLeft());
    picSplitter->hide();
}

bool frmExplorer::SplitterEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        imgSplitter_MouseDown();
        return true;
    case QEvent::MouseMove:
        // The pointer's X in the grip, in twips.
        imgSplitter_MouseMove(static_cast<QMouseEvent *>(event)->position().x() * 1440.0 / LogicalDpi(imgSplitter));
        return true;
    case QEvent::MouseButtonRelease:
        if (!picSplitter->isHidden())
            imgSplitter_MouseUp();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Resizing, minimising and closing.

bool frmExplorer::IsWindowMinimised() const
{
    if (const auto *frame = qobject_cast<const QMdiSubWindow *>(parentWidget()))
        return frame->isMinimized();
    return isMinimized();
}

void frmExplorer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A minimised window keeps its layout; its state change refreshes the commands.
    if (!IsWindowMinimised())
        Form_Resize();
}

void frmExplorer::Form_Resize()
{
    if (IsWindowMinimised()) {
        EnableMenusAndButtons(-1);
        mBlnWasMinimised = true;
        return;
    }
    if (mBlnWasMinimised) {
        EnableMenusAndButtons(-1);
        mBlnWasMinimised = false;
    }
    SizeControls(SplitterLeft());
}

void frmExplorer::WindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    if ((oldState & Qt::WindowMinimized) != (newState & Qt::WindowMinimized))
        Form_Resize();
    if ((oldState & Qt::WindowMaximized) && !(newState & (Qt::WindowMaximized | Qt::WindowMinimized)))
        FitFrameInArea();
}

void frmExplorer::FitFrameInArea()
{
    // A window restored from maximised goes back to its size before, which may
    // have been taken while the main window was smaller or larger than now: it is
    // kept whole inside the main window's area, title bar included.
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    QMdiArea *area = frame ? frame->mdiArea() : nullptr;
    if (!area)
        return;
    const QSize room = area->viewport()->size();
    QRect bounds = frame->geometry();
    bounds.setSize(bounds.size().boundedTo(room));
    bounds.moveLeft(std::clamp(bounds.left(), 0, room.width() - bounds.width()));
    bounds.moveTop(std::clamp(bounds.top(), 0, room.height() - bounds.height()));
    if (bounds != frame->geometry())
        frame->setGeometry(bounds);
}

void frmExplorer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        // Inside the main window the frame around the window is minimised and restored.
        disconnect(mFrameStateConnection);
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            mFrameStateConnection = connect(frame, &QMdiSubWindow::windowStateChanged, this,
                                            [this](Qt::WindowStates o, Qt::WindowStates n) { WindowStateChanged(o, n); });
        WatchTopLevel();
    } else if (event->type() == QEvent::WindowStateChange && isWindow()) {
        WindowStateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState(), windowState());
    }
}

void frmExplorer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    WatchTopLevel();
}

void frmExplorer::WatchTopLevel()
{
    // The main window's closing closes its Explorer windows, the last one too.
    QWidget *top = window();
    if (top == mWatchedTopLevel.data())
        return;
    if (mWatchedTopLevel)
        mWatchedTopLevel->removeEventFilter(this);
    mWatchedTopLevel = top != this ? top : nullptr;
    if (mWatchedTopLevel)
        mWatchedTopLevel->installEventFilter(this);
}

void frmExplorer::TopLevelClosing()
{
    // The flag lasts while the close is handled; if the main window stays open
    // (the user kept a file open) it is gone by the next round of events.
    mBlnMainClosing = true;
    QTimer::singleShot(0, this, [this] { mBlnMainClosing = false; });
}

void frmExplorer::Unload()
{
    mBlnUnloadByCode = true;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
    mBlnUnloadByCode = false;
}

void frmExplorer::closeEvent(QCloseEvent *event)
{
    if (!Form_QueryUnload(!mBlnUnloadByCode && !mBlnMainClosing)) {
        event->ignore();
        return;
    }
    UnregisterLoaded();
    event->accept();
}

bool frmExplorer::Form_QueryUnload(bool byUser)
{
    if (!byUser)
        return true;
    // A window closed takes no entry being typed with it: it is stored first,
    // and one its cell refuses keeps the window open.
    if (!StoreEntryBeingTyped())
        return false;
    if (LoadedExplorers().size() >= 2)
        return true;
    // The last Explorer window stays: it is put aside instead.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->showMinimized();
    else
        showMinimized();
    return false;
}
