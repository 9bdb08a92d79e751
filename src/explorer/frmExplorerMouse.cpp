// The mouse on the tab area: the wheel that pages the two grids, the right
// button that opens the main window's popup menu of the log tabs, and the
// value under the pointer shown as a chart's tooltip.

#include "frmExplorer.h"

#include "ChartControl.h"
#include "ExplorerGrids.h"
#include "ExplorerHost.h"
#include "ExplorerLayout.h"
#include "ControlGeometry.h"
#include "FlexGrid.h"
#include "TabSet.h"
#include "basNumbers.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTabBar>
#include <QTableView>
#include <qcustomplot.h>

// ---------------------------------------------------------------------------
// The wheel.

void frmExplorer::MouseWheel(qint32 MouseKeys, qint32 Rotation, qint32 Xpos, qint32 Ypos)
{
    Q_UNUSED(MouseKeys)
    Q_UNUSED(Xpos)
    Q_UNUSED(Ypos)
    QTableView *grid = nullptr;
    switch (tabLog->Tab()) {
    case eTabIntervalsTable:
        grid = grdTable;
        break;
    case eTabExpCalc:
        grid = grdDose;
        break;
    default:
        return;
    }
    if (!grid)
        return;
    namespace G = ExplorerGrid;
    // One page per wheel event, whatever its distance.
    const qint32 step = WheelPageRows(TwipsRect(grid).height(), G::HeaderHeight(grid));
    G::SetTopRow(grid, WheelTopRow(G::TopRow(grid), G::Rows(grid), step, Rotation));
}

// ---------------------------------------------------------------------------
// The log-tab popup menu.

void frmExplorer::TabControlPopUpMenu()
{
    if (ExplorerHost *host = GetExplorerHost())
        host->TabControlPopUpMenu();
}

void frmExplorer::tabLog_MouseDown(Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    tabLog->setFocus();
    // While the menu of the tab strip is open only the cumulative data copy.
    mBlnNoTabMenu = false;
    TabControlPopUpMenu();
    tabLog->setFocus();
    mBlnNoTabMenu = true;
}

void frmExplorer::chaTab_MouseUp(int Index, Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    tabLog->setFocus();
    if (ChartControl *chart = chaTab(Index))
        chart->setFocus();
    TabControlPopUpMenu();
}

void frmExplorer::picTab_MouseDown(int Index, Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    TabControlPopUpMenu();
    if (QWidget *picture = picTab(Index))
        picture->setFocus();
}

void frmExplorer::grdTable_MouseDown(Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    tabLog->setFocus();
    grdTable->setFocus();
    TabControlPopUpMenu();
}

// ---------------------------------------------------------------------------
// The value under the pointer.

bool frmExplorer::IsOctaveComparison() const
{
    if (!mObjHP)
        return false;
    const bool octaveData = mObjOptions->IsUSHPDMode() ? mObjHP->HasOctavesUS() : mObjHP->HasOctaves();
    return mOpenedLog && mOpenedLog->IsOctaveLog() && octaveData;
}

void frmExplorer::chaTab_MouseMove(int Index, Qt::MouseButtons Button, const QPoint &position)
{
    // The interval charts, and the protector chart once there is a protector;
    // never while a button is held.
    const bool intervalChart = Index == eTabIntervalsGraph || Index == eTabCumulativeGraph;
    const bool protectorChart = Index == eTabCompareHPD && mObjHP;
    if (Button != Qt::NoButton || !(intervalChart || protectorChart))
        return;
    ChartControl *chart = chaTab(Index);
    if (!chart)
        return;
    chart->setToolTip(QString());
    const ChartHit hit = chart->HitTest(position);
    if (hit.column < 1 || hit.row < 1 || hit.row > chart->RowCount())
        return;
    chart->SetColumn(hit.column);
    chart->SetRow(hit.row);
    // A comparison by single numbers has one bar per series: the series names it.
    const QString label = Index == eTabCompareHPD && !IsOctaveComparison() ? chart->ColumnLabel() : chart->RowLabel();
    const QString value = chart->IsNull(hit.row, hit.column)
        ? QString()
        : FormatPattern(chart->Value(hit.row, hit.column), QStringLiteral("##0.0"));
    chart->setToolTip(label + QStringLiteral(": ") + value);
}

void frmExplorer::ConnectChartMouse(int Index)
{
    ChartControl *chart = chaTab(Index);
    if (!chart)
        return;
    QCustomPlot *plot = chart->plot();
    // Moves without a button reach the chart too.
    plot->setMouseTracking(true);
    connect(plot, &QCustomPlot::mouseMove, this, [this, Index, chart](QMouseEvent *event) {
        chaTab_MouseMove(Index, event->buttons(), chart->plot()->mapTo(chart, event->position().toPoint()));
    });
    connect(plot, &QCustomPlot::mouseRelease, this,
            [this, Index](QMouseEvent *event) { chaTab_MouseUp(Index, event->button()); });
    if (QWidget *picture = picTab(Index))
        picture->installEventFilter(this);
}

void frmExplorer::ConnectTabMouse()
{
    imgSplitter->installEventFilter(this);
    tabLog->installEventFilter(this);
    tabLog->tabBar()->installEventFilter(this);
    grdTable->viewport()->installEventFilter(this);
    grdTable->horizontalHeader()->viewport()->installEventFilter(this);
    ConnectChartMouse(eTabFullLog);
}

bool frmExplorer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWatchedTopLevel.data()) {
        if (event->type() == QEvent::Close)
            TopLevelClosing();
        return false;
    }
    if (watched == imgSplitter)
        return SplitterEvent(event);
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    const auto *press = static_cast<QMouseEvent *>(event);
    const QPoint at = press->position().toPoint();
    if (watched == tabLog->tabBar()) {
        tabLog_MouseDown(press->button());
    } else if (watched == tabLog) {
        // Only a press on the tab set itself: one that a control on a tab page
        // left unhandled is no press on the tab strip.
        if (!tabLog->childAt(at))
            tabLog_MouseDown(press->button());
    } else if (watched == grdTable->viewport() || watched == grdTable->horizontalHeader()->viewport()) {
        grdTable_MouseDown(press->button());
    } else {
        for (int t = 0; t < picTab.size(); ++t)
            if (watched == picTab(t) && !picTab(t)->childAt(at))
                picTab_MouseDown(t, press->button());
    }
    return false;
}
