// The mouse wheel: a page of the intervals table or of the exposure calculator
// per wheel event on the active Explorer window, and nothing on the other tabs.

#include "LayoutTesting.h"

#include "ExplorerGrids.h"
#include "FlexGrid.h"
#include "basWheel.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cmath>

using namespace layouttest;

namespace {

class WheelTest : public LayoutTest {
protected:
    void TearDown() override
    {
        UnhookMouseWheel();
        LayoutTest::TearDown();
    }

    // A window on the intervals table of a 1,000-interval log, its rows put in
    // directly: the heading, an empty row 1, then one row per interval.
    frmExplorer &tableWindow()
    {
        frmExplorer &w = windowWithLog(explorertest::newLog(0, QStringLiteral("long"), 1000));
        model.setRowCount(1001);
        model.setColumnCount(4);
        for (int r = 1; r <= 1000; ++r)
            model.setItem(r, 0, new QStandardItem(QString::number(r)));
        w.grdTable->setModel(&model);
        selectTab(w, eTabIntervalsTable);
        w.Activate();
        return w;
    }

    // A wheel turn over a widget as the window system delivers it: to the widget
    // under the pointer first, then to its parents while none takes it.
    static void turn(QWidget *over, int distance, QPoint angle = QPoint(), Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF at = over->rect().center();
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), angle.isNull() ? QPoint(0, distance) : angle,
                          Qt::NoButton, Qt::NoModifier, phase, false);
        // Delivered as the window system's own (sendEvent would make it the program's).
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(over, &event);
    }

    // Rows of one page: the heading-high rows that fit the grid, at least 10.
    static int page(const QTableView *grid)
    {
        const double rows = std::floor(height(grid) / ExplorerGrid::HeaderHeight(grid));
        return std::max(10, int(rows));
    }

    QStandardItemModel model;
};

TEST_F(WheelTest, OneTurnPagesTheIntervalsTable)
{
    frmExplorer &w = tableWindow();
    QTableView *grid = w.grdTable;
    ASSERT_EQ(ExplorerGrid::TopRow(grid), 1);
    const int step = page(grid);
    ASSERT_GT(step, 10) << "a grid taller than ten heading rows";

    turn(grid->viewport(), -120);
    EXPECT_EQ(ExplorerGrid::TopRow(grid), 1 + step) << "towards the user: one page down, the grid adds nothing";
    turn(grid->viewport(), -360);
    EXPECT_EQ(ExplorerGrid::TopRow(grid), 1 + 2 * step) << "several notches in one event: still one page";
    turn(grid->viewport(), 120);
    EXPECT_EQ(ExplorerGrid::TopRow(grid), 1 + step);
    turn(grid->viewport(), 0);
    EXPECT_EQ(ExplorerGrid::TopRow(grid), 1 + 2 * step) << "no distance scrolls down";

    // Never past the last row, never above row 1.
    for (int i = 0; i < 1001 / step + 2; ++i)
        turn(grid->viewport(), -120);
    const int last = ExplorerGrid::TopRow(grid);
    EXPECT_LE(last, 1000);
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), 1000) << "the last interval in view";
    turn(grid->viewport(), -120);
    EXPECT_EQ(ExplorerGrid::TopRow(grid), last);
    for (int i = 0; i < 1001 / step + 2; ++i)
        turn(grid->viewport(), 120);
    EXPECT_EQ(ExplorerGrid::TopRow(grid), 1);
}

TEST_F(WheelTest, TheWheelAnywhereOnTheWindowPagesTheCurrentGrid)
{
    frmExplorer &w = tableWindow();
    const int step = page(w.grdTable);
    turn(w.tabLog, -120);
    EXPECT_EQ(ExplorerGrid::TopRow(w.grdTable), 1 + step);
    turn(w.grdTable->horizontalHeader()->viewport(), -120);
    EXPECT_EQ(ExplorerGrid::TopRow(w.grdTable), 1 + 2 * step) << "the heading row is part of the grid";
}

TEST_F(WheelTest, SidewaysScrollsAndTouchpadMarkersAreNoTurns)
{
    frmExplorer &w = tableWindow();
    turn(w.grdTable->viewport(), 0, QPoint(-120, 0));
    turn(w.grdTable->viewport(), 0, QPoint(0, 0), Qt::ScrollBegin);
    EXPECT_EQ(ExplorerGrid::TopRow(w.grdTable), 1);
}

TEST_F(WheelTest, TheExposureCalculatorPagesToo)
{
    frmExplorer &w = windowWithLog(explorertest::newLog(0, QStringLiteral("bb"), 3));
    FlexGrid *dose = w.grdDose;
    dose->SetRows(301);
    selectTab(w, eTabExpCalc);
    w.Activate();
    const int step = page(dose);
    turn(dose->viewport(), -120);
    EXPECT_EQ(dose->TopRow(), 1 + step);
    turn(dose->viewport(), 120);
    EXPECT_EQ(dose->TopRow(), 1);
}

TEST_F(WheelTest, OtherTabsIgnoreTheWheel)
{
    frmExplorer &w = tableWindow();
    w.grdDose->SetRows(301);
    for (int t : {int(eTabFullLog), int(eTabCumulativeGraph), int(eTabCumulativeData)}) {
        SCOPED_TRACE(t);
        selectTab(w, t);
        turn(w.tabLog, -120);
        w.MouseWheel(0, -120, 0, 0);
        EXPECT_EQ(ExplorerGrid::TopRow(w.grdTable), 1);
        EXPECT_EQ(w.grdDose->TopRow(), 1);
    }
}

TEST_F(WheelTest, AHeadingWithoutHeightPagesTenRows)
{
    frmExplorer &w = tableWindow();
    w.grdTable->horizontalHeader()->setFixedHeight(0);
    ASSERT_EQ(ExplorerGrid::HeaderHeight(w.grdTable), 0);
    turn(w.grdTable->viewport(), -120);
    EXPECT_EQ(ExplorerGrid::TopRow(w.grdTable), 11);
}

TEST_F(WheelTest, OnlyTheActiveWindowTakesTheWheelAndOnlyOnce)
{
    frmExplorer &first = tableWindow();
    const int step = page(first.grdTable);
    first.Activate();
    first.Activate();   // activated again without a deactivation: still one hook
    turn(first.tabLog, -120);
    EXPECT_EQ(ExplorerGrid::TopRow(first.grdTable), 1 + step);

    frmExplorer &second = newWindow();
    first.Deactivate();
    second.Activate();
    EXPECT_EQ(HookedWheelWindow(), &second);
    turn(first.tabLog, -120);
    EXPECT_EQ(ExplorerGrid::TopRow(first.grdTable), 1 + step) << "an inactive window is not paged";

    second.Deactivate();
    EXPECT_EQ(HookedWheelWindow(), nullptr);
}

} // namespace
