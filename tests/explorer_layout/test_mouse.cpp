// The mouse on charts and grids: the right button opens the main window's
// popup menu of the log tabs, and the interval and protector charts show the
// value under the pointer as their tooltip.

#include "LayoutTesting.h"

#include "ChartControl.h"
#include "FlexGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <qcustomplot.h>

#include <algorithm>
#include <functional>

using namespace layouttest;

namespace {

// Adds helpers that fill a chart with known values and put the pointer on a given point, so the
// tooltip can be checked against exact numbers.
class MouseTest : public LayoutTest {
protected:
    frmExplorer &window(const std::shared_ptr<clsLog> &log)
    {
        frmExplorer &w = windowWithLog(log);
        // Copying is possible on every tab, so that the popup's effect on it shows.
        w.viewProcedures().copyData = [](bool) {};
        return w;
    }

    // With octaves, the protector gets means of 21 to 28 for bands 1 to 8; without them it has
    // only High, Medium and Low, so the comparison goes by single numbers.
    static std::shared_ptr<clsHP> protector(bool octaves)
    {
        auto hp = std::make_shared<clsHP>();
        hp->Name = QStringLiteral("Muff");
        if (octaves)
            for (qint16 b = 1; b <= 8; ++b)
                hp->setMean(b, 20.0f + b);
        hp->High = 30;
        hp->Medium = 25;
        hp->Low = 20;
        return hp;
    }

    // Rows of labelled values, one series per column.
    static void fill(ChartControl *chart, int type, const QStringList &rows, const QStringList &columns,
                     const std::function<double(int row, int column)> &value)
    {
        // Rows and columns are numbered from 1. Every value is set before the labels, and the
        // chart is refreshed once at the end.
        chart->SetChartType(type);
        chart->SetRowCount(int(rows.size()));
        chart->SetColumnCount(int(columns.size()));
        for (int r = 1; r <= rows.size(); ++r) {
            chart->SetRow(r);
            chart->SetRowLabel(rows[r - 1]);
            for (int c = 1; c <= columns.size(); ++c)
                chart->SetData(r, c, value(r, c), false);
        }
        for (int c = 1; c <= columns.size(); ++c) {
            chart->SetColumn(c);
            chart->SetColumnLabel(columns[c - 1]);
        }
        chart->Refresh();
    }

    // Puts the pointer on a point of a line, or half way up the drawn part of a bar.
    static void hover(ChartControl *chart, int row, int column, double offset = 0)
    {
        QCustomPlot *plot = chart->plot();
        const double v = chart->Value(row, column);
        // On a bar chart the point is half way between the value and the axis's lower end, or 0 if
        // that end is below 0: with the axis from 0, a value of 62.5 gives 31.25. The offset moves
        // along x to reach the second bar of a group.
        const double y = chart->IsBarChart() ? (std::max(chart->AxisRange(1).first, 0.0) + v) / 2 : v;
        const QPoint at(int(plot->xAxis->coordToPixel(row + offset)), int(plot->yAxis->coordToPixel(y)));
        pointAt(plot, at);
    }

    // A point 3 pixels in from the plot's corner, away from every series.
    static void hoverNothing(ChartControl *chart) { pointAt(chart->plot(), QPoint(3, 3)); }

    // The chart of a chart tab, shown.
    static ChartControl *chartOfTab(frmExplorer &w, int t)
    {
        // The tab is selected first so that its chart is shown. The EXPECT cannot stop the helper,
        // so callers ASSERT on the result.
        selectTab(w, t);
        ChartControl *chart = w.chaTab(t);
        EXPECT_NE(chart, nullptr);
        return chart;
    }
};

TEST_F(MouseTest, RightClicksOpenTheLogTabPopup)
{
    // Gives the intervals table rows to click on; it is detached at the end.
    frmExplorer &w = window(explorertest::newLog(0, QStringLiteral("bb"), 5));
    QStandardItemModel rows(3, 2);
    w.grdTable->setModel(&rows);
    QTabBar *bar = w.tabLog->tabBar();
    struct Case {
        const char *what;
        int tab;
        std::function<void()> click;
        int popups;
    } const cases[] = {
        {"right on the tab strip", eTabFullLog,
         [&] { QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(eTabFullLog).center()); }, 1},
        {"left on the tab strip", eTabFullLog,
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(eTabFullLog).center()); }, 0},
        {"right on the tab set beside the chart", eTabFullLog,
         [&] { QTest::mouseClick(w.tabLog, Qt::RightButton, {}, QPoint(2, 2)); }, 1},
        {"right on the chart", eTabFullLog, [&] { QTest::mouseClick(w.chaTab(0)->plot(), Qt::RightButton); }, 1},
        {"left on the chart", eTabFullLog, [&] { QTest::mouseClick(w.chaTab(0)->plot(), Qt::LeftButton); }, 0},
        {"right on the intervals table", eTabIntervalsTable,
         [&] { QTest::mouseClick(w.grdTable->viewport(), Qt::RightButton, {}, QPoint(20, 10)); }, 1},
        {"right on its heading", eTabIntervalsTable,
         [&] { QTest::mouseClick(w.grdTable->horizontalHeader()->viewport(), Qt::RightButton); }, 1},
        {"left on the intervals table", eTabIntervalsTable,
         [&] { QTest::mouseClick(w.grdTable->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); }, 0},
        // A label of a panel leaves the press to its frames: no press on the strip.
        {"right on a label of the cumulative data", eTabCumulativeData,
         [&] { QTest::mouseClick(w.lblText(43), Qt::RightButton); }, 0},
        {"right on the interval chart", eTabIntervalsGraph,
         [&] { QTest::mouseClick(w.chaTab(eTabIntervalsGraph)->plot(), Qt::RightButton); }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        selectTab(w, c.tab);
        // The counter is reset for each case, since all the cases share one window.
        host.tabPopups = 0;
        c.click();
        EXPECT_EQ(host.tabPopups, c.popups);
    }
    w.grdTable->setModel(nullptr);
}

TEST_F(MouseTest, WhileTheTabStripsMenuIsOpenOnlyTheCumulativeDataCopies)
{
    frmExplorer &w = window(explorertest::newLog(0, QStringLiteral("bb"), 5));
    QTabBar *bar = w.tabLog->tabBar();
    struct Case {
        int tab;
        bool copyableDuring;
    } const cases[] = {{eTabFullLog, false}, {eTabIntervalsTable, false}, {eTabCumulativeData, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        selectTab(w, c.tab);
        ASSERT_TRUE(w.IsCopyable(false));
        // This starts as the opposite of the expected value, so a popup that never fires fails the
        // check.
        bool during = !c.copyableDuring;
        // Runs while the menu is open, which is when copying is checked.
        host.onTabPopup = [&] { during = w.IsCopyable(false); };
        QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(c.tab).center());
        EXPECT_EQ(during, c.copyableDuring);
        EXPECT_TRUE(w.IsCopyable(false)) << "copying comes back when the menu has closed";
    }
    host.onTabPopup = nullptr;
    // The popups of charts and grids leave copying as it is.
    selectTab(w, eTabFullLog);
    bool during = false;
    host.onTabPopup = [&] { during = w.IsCopyable(false); };
    // The chart's popup leaves copying on, unlike the tab strip's on this same tab.
    QTest::mouseClick(w.chaTab(0)->plot(), Qt::RightButton);
    EXPECT_TRUE(during);
    host.onTabPopup = nullptr;
}

TEST_F(MouseTest, TheIntervalChartsShowTheValueUnderThePointer)
{
    frmExplorer &w = window(explorertest::newLog(0, QStringLiteral("bb"), 5));
    for (int t : {int(eTabIntervalsGraph), int(eTabCumulativeGraph)}) {
        SCOPED_TRACE(t);
        ChartControl *chart = chartOfTab(w, t);
        ASSERT_NE(chart, nullptr);
        // Column 1 is 60 + r × 0.25, so row 3 is 60.75 and shows as 60.8. Column 2 is 95 - r, so
        // row 5 is 90. Labels are taken by row from 1: row 3 is "09:02".
        fill(chart, ChartLine2D, {"09:00", "09:01", "09:02", "09:03", "09:04"}, {"LAeq", "LAmax"},
             [](int r, int c) { return c == 1 ? 60.0 + r * 0.25 : 95.0 - r; });
        hover(chart, 3, 1);
        EXPECT_EQ(chart->toolTip(), QStringLiteral("09:02: 60.8")) << "60.75 to one decimal";
        // The hovered point also becomes the chart's current row and column.
        EXPECT_EQ(chart->Row(), 3);
        EXPECT_EQ(chart->Column(), 1);
        hover(chart, 5, 2);
        EXPECT_EQ(chart->toolTip(), QStringLiteral("09:04: 90.0"));

        // Away from every series the tooltip is emptied.
        hoverNothing(chart);
        EXPECT_EQ(chart->toolTip(), QString());

        // With a button held nothing changes.
        hover(chart, 3, 1);
        // A move at (10, 10) with the left button held: the tooltip from the last hover stays.
        QMouseEvent drag(QEvent::MouseMove, QPointF(10, 10), chart->plot()->mapToGlobal(QPointF(10, 10)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart->plot(), &drag);
        EXPECT_EQ(chart->toolTip(), QStringLiteral("09:02: 60.8"));
    }
}

TEST_F(MouseTest, TheFullLogAndNoiseRatingChartsShowNoValue)
{
    frmExplorer &w = window(explorertest::newLog(1, QStringLiteral("oct"), 5));
    for (int t : {int(eTabFullLog), int(eTabNoiseRating)}) {
        SCOPED_TRACE(t);
        ChartControl *chart = chartOfTab(w, t);
        ASSERT_NE(chart, nullptr);
        fill(chart, ChartLine2D, {"a", "b", "c"}, {"LAeq"}, [](int r, int) { return 70.0 + r; });
        // A known tooltip, so that an untouched one can be told apart from an emptied one.
        chart->setToolTip(QStringLiteral("as it was"));
        hover(chart, 2, 1);
        EXPECT_EQ(chart->toolTip(), QStringLiteral("as it was"));
    }
}

TEST_F(MouseTest, TheComparisonChartNamesItsBandsOrItsSeries)
{
    struct Case {
        const char *what;
        bool octaves;      // the protector has octave data: the comparison goes band by band
        const char *tip;   // for the second bar of the 1 kHz band
    } const cases[] = {
        {"by octave bands", true, "1 kHz: 62.5"},
        {"by single numbers", false, "With HPD: 62.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The lists of files and windows are cleared, so each case opens a fresh window with its
        // own dialog.
        gColFiles.clear();
        windows.clear();
        host.windows.clear();
        explorertest::FakeProtectorDialog dialog;
        // The dialog answers once, with the protector built for this case.
        dialog.answers = {ProtectorChoice{protector(c.octaves), 0}};
        frmExplorer &w = window(explorertest::newLog(1, QStringLiteral("oct"), 0));
        ASSERT_TRUE(w.tabLog->TabVisible(eTabCompareHPD));
        // The first visit asks for the protector; the chart shows from the next.
        selectTab(w, eTabCompareHPD);
        ASSERT_NE(w.mObjHP, nullptr);
        selectTab(w, eTabCumulativeData);
        selectTab(w, eTabCompareHPD);
        ASSERT_TRUE(w.chaTab(eTabCompareHPD)->isVisible());
        ChartControl *chart = w.chaTab(eTabCompareHPD);
        // Column 2 is 60 + r × 1.25, so the second bar of row 2 is 62.5. It is named by its band
        // with octave data, or by its series otherwise.
        fill(chart, ChartBar2D, {"500 Hz", "1 kHz", "2 kHz"}, {"Without HPD", "With HPD"},
             [](int r, int col) { return col == 1 ? 80.0 + r : 60.0 + r * 1.25; });
        hover(chart, 2, 2, 0.2);
        EXPECT_EQ(chart->toolTip(), QString::fromLatin1(c.tip));
    }
}

TEST_F(MouseTest, TheComparisonChartShowsNothingBeforeAProtectorIsChosen)
{
    explorertest::FakeProtectorDialog dialog;   // answers Cancel
    frmExplorer &w = window(explorertest::newLog(1, QStringLiteral("oct"), 0));
    selectTab(w, eTabCompareHPD);
    // Cancelling the dialog leaves no protector.
    ASSERT_EQ(w.mObjHP, nullptr);
    ChartControl *chart = w.chaTab(eTabCompareHPD);
    fill(chart, ChartBar2D, {"500 Hz", "1 kHz"}, {"Without HPD"}, [](int r, int) { return 80.0 + r; });
    chart->setToolTip(QStringLiteral("as it was"));
    // The chart is hidden without a protector; its move handler still sees nothing to show.
    chart->show();
    hover(chart, 1, 1);
    EXPECT_EQ(chart->toolTip(), QStringLiteral("as it was"));
}

TEST_F(MouseTest, TheBarePictureBesideTheComparisonResultsOpensThePopup)
{
    explorertest::FakeProtectorDialog dialog;
    dialog.answers = {ProtectorChoice{protector(false), 0}};
    frmExplorer &w = window(explorertest::newLog(1, QStringLiteral("oct"), 0));
    selectTab(w, eTabCompareHPD);
    selectTab(w, eTabCumulativeData);
    selectTab(w, eTabCompareHPD);
    // With single numbers the results frame is shown and the chart starts to its right, leaving
    // bare picture at (2, 2).
    ASSERT_TRUE(w.fraHPD->isVisible()) << "results by single numbers";
    ASSERT_GT(left(w.chaTab(eTabCompareHPD)), 0) << "the chart starts right of them";
    host.tabPopups = 0;
    QTest::mouseClick(w.picTab(eTabCompareHPD), Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(host.tabPopups, 1);
    // A left click opens no popup, so the count stays at 1.
    QTest::mouseClick(w.picTab(eTabCompareHPD), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(host.tabPopups, 1);
}

} // namespace
