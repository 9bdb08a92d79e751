// The layout pass as a function of sizes and options, checked against the
// numbers worked out by hand: the outer frame, the start page's grid, the tab
// pages, the Cumultv (Data) labels, the column spread and the wheel's page.

#include "ExplorerLayout.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using LP = LayoutProperty;

// A missing value fails the check and returns -99999, so the caller's comparison also fails rather
// than reading an empty optional.
double at(const ExplorerLayout &l, const char *control, int index, LayoutProperty p)
{
    const std::optional<double> v = l.value(QString::fromLatin1(control), index, p);
    EXPECT_TRUE(v.has_value()) << control << "(" << index << ") not set";
    return v.value_or(-99999);
}

// Single controls are stored under index -1.
double at(const ExplorerLayout &l, const char *control, LayoutProperty p)
{
    return at(l, control, -1, p);
}

// One value the pass must give a property of a control.
struct Expect {
    // One row of a table of expected values; index -1 means a control that is not in an array.
    const char *control;
    int index;
    LayoutProperty property;
    double value;
};

// Fixes the HPD button height, the HPD frame width and panel 0's width, so cases vary only the
// window's width, its height and the splitter position.
ExplorerLayoutInput input(double width, double scaleHeight, qint32 lngPos)
{
    ExplorerLayoutInput in;
    in.Width = width;
    in.ScaleHeight = scaleHeight;
    in.lngPos = lngPos;
    in.cmdHPDHeight = 345;
    in.fraHPDWidth = 3300;
    in.fraDefaultData0Width = 3100;
    return in;
}

TEST(LayoutPass, OuterFrame)
{
    // tree is the tree's width and so the splitter's left; the tab set starts 85 after it, and the
    // display frame, the cumulative frame and the summary panels follow its bottom.
    struct Case {
        const char *what;
        double width, scaleHeight;
        qint32 lngPos;
        bool hidden, displayed;
        // expected
        double tree, treeHeight, tabLeft, tabWidth, tabHeight, displayLeft, displayTop;
    } const cases[] = {
        // The tab set ends 30 inside the right edge; the strip's frames 30 above the bottom.
        {"a splitter left of its floor", 20000, 9000, 200, false, true, 1000, 8970, 1085, 18885, 7515, 1085, 7635},
        {"the splitter where asked", 20000, 9000, 4000, false, true, 4000, 8970, 4085, 15885, 7515, 4085, 7635},
        {"hidden panels with a log", 20000, 9000, 200, true, true, 3915, 7515, 4000, 15970, 8970, 0, 7635},
        {"hidden panels, any position", 20000, 9000, 8000, true, true, 3915, 7515, 4000, 15970, 8970, 0, 7635},
        {"hidden panels without a log", 20000, 9000, 8000, true, false, 3915, 8970, 4000, 15970, 7515, 0, 7635},
        // A window narrower than tree and floor: the right column runs past the edge;
        // shorter than the tab set's floor and the strip, the strip runs past the bottom.
        {"a small window", 3000, 2000, 2000, false, true, 2000, 4365, 2085, 5260, 5425, 2085, 5545},
        // Half a twip of height goes to the even neighbour.
        {"height rounded down to even", 20000, 9000.5, 1000, false, true, 1000, 8970, 1085, 18885, 7515, 1085, 7635},
        {"height rounded up to even", 20000, 9001.5, 1000, false, true, 1000, 8972, 1085, 18885, 7517, 1085, 7637},
    };
    // In the first case the tree is held at 1000 and the tab set is 20000 - 1085 - 30 = 18885 wide
    // and 9000 - 1485 = 7515 high; with hidden panels the tree widens to 3915 so the display frame
    // fits under it at left 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ExplorerLayoutInput in = input(c.width, c.scaleHeight, c.lngPos);
        in.hiddenPanelMode = c.hidden;
        in.logDisplayed = c.displayed;
        const ExplorerLayout l = ComputeExplorerLayout(in);
        EXPECT_EQ(at(l, "tvwTreeView", LP::Left), 0);
        EXPECT_EQ(at(l, "tvwTreeView", LP::Width), c.tree);
        EXPECT_EQ(at(l, "tvwTreeView", LP::Height), c.treeHeight);
        EXPECT_EQ(at(l, "imgSplitter", LP::Left), c.tree);
        EXPECT_EQ(at(l, "imgSplitter", LP::Width), 72);
        EXPECT_EQ(at(l, "imgSplitter", LP::Height), l.H);
        EXPECT_EQ(at(l, "tabLog", LP::Left), c.tabLeft);
        EXPECT_EQ(at(l, "picDefault", LP::Left), c.tabLeft);
        EXPECT_EQ(at(l, "tabLog", LP::Width), c.tabWidth);
        EXPECT_EQ(at(l, "picDefault", LP::Width), c.tabWidth);
        EXPECT_EQ(at(l, "tabLog", LP::Height), c.tabHeight);
        EXPECT_EQ(at(l, "picDefault", LP::Height), l.H - 30);
        EXPECT_EQ(at(l, "fraDisplayBy", LP::Left), c.displayLeft);
        EXPECT_EQ(at(l, "fraDisplayBy", LP::Top), c.displayTop);
        EXPECT_EQ(at(l, "fraDisplayBy", LP::Width), 3915);
        EXPECT_EQ(at(l, "fraDisplayBy", LP::Height), 1335);
        EXPECT_EQ(at(l, "fraDfltCum", LP::Left), c.displayLeft + 3915 + 105);
        EXPECT_EQ(at(l, "fraDfltCum", LP::Top), c.displayTop);
        EXPECT_EQ(at(l, "fraDfltCum", LP::Width), 1755);
        // With panels hidden the pass sets no top or height for panels 0 to 3, so they keep where
        // they were.
        if (c.hidden) {
            for (int i = 0; i <= 3; ++i) {
                EXPECT_FALSE(l.value(QStringLiteral("fraDefaultData"), i, LP::Top)) << "not moved " << i;
                EXPECT_FALSE(l.value(QStringLiteral("fraDefaultData"), i, LP::Height)) << i;
            }
        } else {
            // The summary panels start 120 below the tab set.
            const double x = c.displayLeft + 3915 + 105 + 1755 + 105;
            // Panels 0, 2 and 3 share one column; panel 1 comes 105 after panel 0's width of 3100.
            for (int i : {0, 2, 3})
                EXPECT_EQ(at(l, "fraDefaultData", i, LP::Left), x) << i;
            EXPECT_EQ(at(l, "fraDefaultData", 1, LP::Left), 3100 + x + 105);
            for (int i = 0; i <= 3; ++i) {
                EXPECT_EQ(at(l, "fraDefaultData", i, LP::Top), c.tabHeight + 120) << i;
                EXPECT_EQ(at(l, "fraDefaultData", i, LP::Height), 1335) << i;
                // Only above the tab set's floor of 5425 do the panels end on the bottom margin;
                // the small window runs past it.
                if (c.tabHeight > 5425) {
                    EXPECT_EQ(c.tabHeight + 120 + 1335, l.H - 30) << "the panels end 30 above the bottom";
                }
            }
        }
    }
}

// At 3000 by 2000 every size is at its floor; B is the tab set height the pass would give from H,
// 4395 - 1485, below the floor T.
TEST(LayoutPass, TheSmallestWindowUsesTheFloors)
{
    const ExplorerLayout l = ComputeExplorerLayout(input(3000, 2000, 2000));
    EXPECT_EQ(l.A, 5500);
    EXPECT_EQ(l.H, 4395);
    EXPECT_EQ(l.T, 5425);
    EXPECT_EQ(l.B, 4395 - 1485);
}

// The grid is three 3300 pictures spaced 3630 apart, 10560 in all, centred in the page; halves go
// to the even neighbour.
TEST(LayoutPass, TheStartPageGridIsCentredWithHalvesToEven)
{
    struct Case {
        const char *what;
        double width, scaleHeight;   // the page is (width - 875 - 240) by (height - 30)
        double left0, top0, top1;
    } const cases[] = {
        // 20001 wide: (20001 - 10560) / 2 = 4720.5 -> 4720; 8970 high: 2642.25 -> 2642;
        // the second row at 2642 + 1930.5 = 4572.5 -> 4572.
        {"even neighbours down", 21116, 9000, 4720, 2642, 4572},
        // 20003 wide: 4721.5 -> 4722; 8972 high: 2643.25 -> 2643, then 4573.5 -> 4574.
        {"even neighbours up", 21118, 9002, 4722, 2643, 4574},
        // A page narrower than the grid puts it at the left edge.
        {"narrow page", 3000, 9000, 0, 2642, 4572},
    };
    // Two rows of three, in the order the loop checks them against left0 + k * 3630.
    const char *const rows[2][3] = {{"imgDownload", "imgOpenFile", "imgSettings"},
                                    {"imgUpdateHPD", "imgManual", "imgProducts"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ExplorerLayout l = ComputeExplorerLayout(input(c.width, c.scaleHeight, 1000));
        for (int r = 0; r < 2; ++r) {
            for (int k = 0; k < 3; ++k) {
                const QString image = QString::fromLatin1(rows[r][k]);
                const QString twin = image + QStringLiteral("Hov");
                SCOPED_TRACE(image.toStdString());
                // Each column lies 3630 right of the last: 3300 of picture and 330 of gap.
                EXPECT_EQ(l.value(image, LP::Left), c.left0 + k * 3630);
                EXPECT_EQ(l.value(image, LP::Top), r == 0 ? c.top0 : c.top1);
                EXPECT_EQ(l.value(image, LP::Width), 3300);
                EXPECT_EQ(l.value(image, LP::Height), 1755);
                EXPECT_EQ(l.value(twin, LP::Left), l.value(image, LP::Left));
                EXPECT_EQ(l.value(twin, LP::Top), l.value(image, LP::Top));
                // The pass hides each twin and leaves each picture shown, matching the window at
                // load.
                EXPECT_TRUE(l.hides(twin));
                EXPECT_FALSE(l.hides(image));
            }
        }
    }
}

// F is A - 480, the full width of a page; N is what is left beside the zoom or interval panel at
// 3190.
TEST(LayoutPass, TabPagesAtTheFloors)
{
    // A = 5500, T = 5425: F = 5020, N = 2950.
    struct Case {
        bool zoom;
        double zoomable;   // width of the full-log and cumulative charts and the table
    } const cases[] = {{true, 2950}, {false, 5020}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom ? "zoom panel" : "no zoom panel");
        ExplorerLayoutInput in = input(3000, 2000, 1000);
        in.showZoomPanel = c.zoom;
        const ExplorerLayout l = ComputeExplorerLayout(in);
        for (const char *control : {"fraTable", "grdTable"})
            EXPECT_EQ(at(l, control, LP::Width), c.zoomable) << control;
        for (int t : {0, 3}) {
            EXPECT_EQ(at(l, "picTab", t, LP::Width), c.zoomable) << t;
            EXPECT_EQ(at(l, "chaTab", t, LP::Width), c.zoomable) << t;
        }
        // Tab 2's chart shares the page with its interval list, so it takes N whether or not the
        // zoom panel is shown.
        EXPECT_EQ(at(l, "picTab", 2, LP::Width), 2950) << "the interval list always shows";
        EXPECT_EQ(at(l, "fraInterval", LP::Left), 3190);
        EXPECT_EQ(at(l, "picTab", 4, LP::Width), 5020);
        EXPECT_EQ(at(l, "fraDose", LP::Width), 5020);
        EXPECT_EQ(at(l, "grdDose", LP::Width), 5020);
        if (c.zoom) {
            EXPECT_EQ(at(l, "fraZoom", LP::Left), 3190);
            EXPECT_EQ(at(l, "fraZoom", LP::Width), 1950);
            EXPECT_EQ(at(l, "optZoom", 1, LP::Left), 810);
            EXPECT_EQ(at(l, "lstZoom", 1, LP::Width), 1710);
            EXPECT_EQ(at(l, "cmdApplyZoom", LP::Left), 480);
        } else {
            // Without the zoom panel the pass sets neither its left nor its lists' widths.
            EXPECT_FALSE(l.value(QStringLiteral("fraZoom"), LP::Left)) << "the zoom panel is not touched";
            EXPECT_FALSE(l.value(QStringLiteral("lstZoom"), 0, LP::Width));
        }
        // Down: charts and side frames T - 540, grids T - 1140, the zoom lists
        // (5425 - 2520) / 2 = 1452.5 high, rounded to 1452.
        for (int t : {0, 2, 3, 4, 5}) {
            EXPECT_EQ(at(l, "picTab", t, LP::Top), 120) << t;
            EXPECT_EQ(at(l, "picTab", t, LP::Height), 4885) << t;
            EXPECT_EQ(at(l, "chaTab", t, LP::Top), 0) << t;
            EXPECT_EQ(at(l, "chaTab", t, LP::Height), 4885) << t;
        }
        EXPECT_EQ(at(l, "grdTable", LP::Height), 4285);
        EXPECT_FALSE(l.value(QStringLiteral("grdTable"), LP::Top)) << "the table keeps its top";
        EXPECT_EQ(at(l, "grdDose", LP::Top), 720);
        EXPECT_EQ(at(l, "grdDose", LP::Height), 4285);
        // The zoom panel's heights are set in both cases; only its across sizes depend on the
        // option.
        EXPECT_EQ(at(l, "fraZoom", LP::Height), 4885);
        EXPECT_EQ(at(l, "fraInterval", LP::Height), 4885);
        EXPECT_EQ(at(l, "lstInterval", LP::Height), 4405);
        EXPECT_EQ(at(l, "lstZoom", 0, LP::Height), 1452);
        EXPECT_EQ(at(l, "lstZoom", 1, LP::Height), 1452);
        // The second list starts 240 below its caption at 2652, and the button comes 90 after that
        // list ends: 2892 + 1452 + 90 = 4434.
        EXPECT_EQ(at(l, "lblZoom", 1, LP::Top), 2652);
        EXPECT_EQ(at(l, "lstZoom", 1, LP::Top), 2892);
        EXPECT_EQ(at(l, "cmdApplyZoom", LP::Top), 4434);
    }
}

// With the results frame shown the chart starts after it: 240 margin, 3300 of frame and 480 gap,
// 4020 in all.
TEST(LayoutPass, TheComparisonChartMakesRoomForTheResults)
{
    struct Case {
        bool results;
        double left;
    } const cases[] = {{false, 0}, {true, 240 + 3300 + 480}};
    for (const Case &c : cases) {
        ExplorerLayoutInput in = input(20000, 9000, 1000);
        in.fraHPDVisible = c.results;
        const ExplorerLayout l = ComputeExplorerLayout(in);
        const double F = l.A - 480;
        EXPECT_EQ(at(l, "picTab", 5, LP::Width), F);
        EXPECT_EQ(at(l, "chaTab", 5, LP::Left), c.left);
        EXPECT_EQ(at(l, "chaTab", 5, LP::Width), F - c.left);
        EXPECT_EQ(at(l, "cmdHPD", LP::Top), 240);
        // The results frame sits 240 below the button's bottom: 240 + 345 + 240 = 825.
        EXPECT_EQ(at(l, "fraHPD", LP::Top), 240 + 345 + 240) << "240 below the button";
    }
}

// Columns are spread from a grid's width, so each SizeGridColumns step must come after both grids'
// width steps.
TEST(LayoutPass, GridColumnsAreSpreadAfterTheGridsWidths)
{
    const ExplorerLayout l = ComputeExplorerLayout(input(20000, 9000, 1000));
    QStringList order;
    for (const LayoutStep &s : l.steps) {
        if (s.property == LP::SizeGridColumns)
            order << s.control;
        if ((s.control == QStringLiteral("grdTable") || s.control == QStringLiteral("grdDose"))
            && s.property == LP::Width) {
            // Any width step of either grid seen after a column step fails here.
            EXPECT_TRUE(order.isEmpty()) << "widths come first";
        }
    }
    EXPECT_EQ(order, QStringList({QStringLiteral("grdTable"), QStringLiteral("grdDose")}));
}

// At A = 5500 the panels take their design widths 6620 and 6335, so positions are unscaled:
// criterion caption 52 is at 800 - 1000 = -200, caption 38 at 2380 - 1120, caption 57 at 2340 -
// 1200.
TEST(LayoutPass, CumulativePanelsAtTheirDesignWidth)
{
    // A = 5500: every scale is exactly 1.
    const ExplorerLayout l = ComputeExplorerLayout(input(3000, 2000, 1000));
    const Expect expected[] = {
        {"fraDefaultData", 5, LP::Width, 6620}, {"fraDefaultData", 6, LP::Width, 6620},
        {"fraDefaultData", 6, LP::Left, 120},   {"fraDefaultData", 4, LP::Width, 6335},
        {"fraDefaultData", 7, LP::Width, 6335}, {"chkChannelB", -1, LP::Left, 5000},
        {"cmdApplyChanges", -1, LP::Left, 5840}, {"cmdRevertChanges", -1, LP::Left, 4840},
        {"cmdApplyChanges", -1, LP::Top, 5425 - 795},
        {"lblLeq", 0, LP::Left, 600},           {"lblLeq", 1, LP::Left, 600},
        {"lblLepdETA", 0, LP::Left, 2380},      {"lblDoseMTB", 0, LP::Left, 2380},
        {"lblDoseHour", 0, LP::Left, 4020},     {"lblExpTime", 0, LP::Left, 5520},
        {"lblTWA", 0, LP::Left, 600},           {"lblLeq", 0, LP::Width, 615},
        {"cboCriterion", -1, LP::Left, 800},    {"cboCriterion", -1, LP::Width, 855},
        {"lblStartT", 1, LP::Left, 2340},       {"lblStartT", 1, LP::Width, 515},
        {"lblStart", 1, LP::Left, 2940},        {"lblLength", 0, LP::Width, 1225},
        {"txtUserCal", -1, LP::Left, 4200},     {"txtUserCal", -1, LP::Width, 975},
        {"lblRange", 1, LP::Left, 5800},
        // Captions: the smaller of position and limit.
        {"lblText", 43, LP::Left, 120},         {"lblText", 59, LP::Left, 120},
        {"lblText", 52, LP::Left, -200},        {"lblText", 38, LP::Left, 1260},
        {"lblText", 57, LP::Left, 1140},        {"lblText", 45, LP::Left, 2980},
        {"lblText", 56, LP::Left, 3000},        {"lblText", 46, LP::Left, 4500},
        {"lblText", 75, LP::Left, 4940},        {"lblText", 78, LP::Left, 120},
        {"lblLn", 4, LP::Left, 5130},           {"lblLn", 9, LP::Left, 5130},
        {"lblLn", 7, LP::Width, 1005},          {"lblLns", 0, LP::Left, 120},
    };
    for (const Expect &e : expected)
        EXPECT_EQ(at(l, e.control, e.index, e.property), e.value) << e.control << "(" << e.index << ")";
}

// W0 is A - 480 and W1 is 285 less; channel positions scale by W1 / 6335 and advanced ones by W0 /
// 6620.
TEST(LayoutPass, CumulativePanelsSpreadOverAWiderTabSet)
{
    // Width 9875 with the tree at 1000: A = 9000, W0 = 8520, W1 = 8235.
    const ExplorerLayout l = ComputeExplorerLayout(input(9875, 9000, 1000));
    ASSERT_EQ(l.A, 9000);
    const double W0 = 8520, W1 = 8235;
    const auto channel = [&](double d) { return d * W1 / 6335; };
    const auto advanced = [&](double d) { return d * W0 / 6620; };
    const Expect expected[] = {
        {"fraDefaultData", 5, LP::Width, W0},
        {"fraDefaultData", 4, LP::Width, W1},
        {"lblLeq", 0, LP::Left, channel(600)},
        {"lblLeq", 1, LP::Left, channel(600)},   // the same row of the tables
        {"lblLeq", 0, LP::Width, channel(615)},
        {"lblLepdETA", 0, LP::Left, 2380},       // scaled 3197.8, held at 2380
        {"lblDoseHour", 0, LP::Left, channel(4020)},
        {"cboCriterion", -1, LP::Left, advanced(800)},
        {"txtUserCal", -1, LP::Width, advanced(975)},
        {"lblText", 43, LP::Left, channel(120)},              // below lblLeq(0) - 480
        {"lblText", 52, LP::Left, advanced(800) - 1000},      // held by the criterion box
        {"lblText", 38, LP::Left, 2380 - 1120},
        {"lblText", 45, LP::Left, channel(3180)},             // below lblDoseHour(0) - 1040
        {"lblText", 57, LP::Left, advanced(2340) - 1200},
        {"lblLns", 0, LP::Left, channel(600) - 480},
    };
    for (const Expect &e : expected)
        EXPECT_NEAR(at(l, e.control, e.index, e.property), e.value, 1e-9) << e.control << "(" << e.index << ")";
}

// Above A = 11500 the panels stop growing, so positions at width 30000 match those at the upper
// end, and panel 5 stays at 11500 - 480.
TEST(LayoutPass, CumulativePanelsStopGrowingAtTheUpperEnd)
{
    const ExplorerLayout upper = ComputeExplorerLayout(input(11500 + 875, 9000, 1000));
    const ExplorerLayout beyond = ComputeExplorerLayout(input(30000, 9000, 1000));
    const std::pair<const char *, int> controls[] = {{"lblLeq", 0},  {"lblLeq", 1},       {"lblDoseHour", 0},
                                                     {"lblText", 43}, {"cboCriterion", -1}, {"lblLn", 4}};
    for (const auto &[control, i] : controls) {
        const auto expected = upper.value(QString::fromLatin1(control), i, LP::Left);
        ASSERT_TRUE(expected) << control;
        EXPECT_EQ(beyond.value(QString::fromLatin1(control), i, LP::Left), expected) << control << i;
    }
    EXPECT_EQ(beyond.value(QStringLiteral("fraDefaultData"), 5, LP::Width), 11500 - 480);
}

// Beside the zoom panel the Cumultv (Data) page and its buttons end 120 before
// it, as the other pages do: the panels are laid out for the width left, and
// where they are wider than it the buttons stay on the page.
TEST(LayoutPass, CumulativePanelsMakeRoomForTheZoomPanel)
{
    struct Case {
        double width;       // with the tree at 1000
        double W0;          // the panels' width
        double applyLeft;   // the Apply button's left; Revert 1000 before it
    } const cases[] = {
        {9875, 6620, 6570 - 1020},               // A = 9000: 6570 of page, narrower than the panels
        {12875, 12000 - 2190 - 480, 9330 - 780},   // A = 12000: the panels spread over 9570
        {20000, 11020, 10735 - 495},             // A = 19125: the panels at their widest
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        ExplorerLayoutInput in = input(c.width, 9000, 1000);
        in.showZoomPanel = true;
        const ExplorerLayout l = ComputeExplorerLayout(in);
        const double zoomLeft = at(l, "fraZoom", LP::Left);
        EXPECT_EQ(zoomLeft, l.A - 2310);
        EXPECT_EQ(at(l, "scrCumulativeData", LP::Width), zoomLeft - 120);
        EXPECT_EQ(at(l, "fraDefaultData", 5, LP::Width), c.W0);
        EXPECT_EQ(at(l, "cmdApplyChanges", LP::Left), c.applyLeft);
        EXPECT_EQ(at(l, "cmdRevertChanges", LP::Left), c.applyLeft - 1000);
        // Apply is 975 wide, so its right edge is checked against the page's end.
        EXPECT_LE(c.applyLeft + 975, zoomLeft - 120) << "Apply ends on the page";
    }
}

// The first column takes 1750 and 360 is kept back; the rest of the width is shared in proportion
// to the other columns' old widths.
TEST(GridColumns, SpreadOverTheGridsWidth)
{
    struct Case {
        const char *what;
        double width;
        std::vector<qint32> widths, expected;
    } const cases[] = {
        // 5000 - 1750 - 360 = 2890 shared 1 to 3: 722.5 and 2167.5, halves to even.
        {"shares kept", 5000, {500, 100, 300}, {1750, 722, 2168}},
        {"one column", 5000, {500}, {1750}},
        // The other columns have no width to share by: they stay as they are.
        {"no share to spread by", 5000, {500, 0, 0}, {1750, 0, 0}},
        {"no columns", 5000, {}, {}},
    };
    // With no columns the result is empty, and a lone column just gets 1750.
    for (const Case &c : cases)
        EXPECT_EQ(SpreadGridColumns(c.width, c.widths), c.expected) << c.what;

    // Twenty columns: the first fifteen fill the width, the rest scale alike.
    std::vector<qint32> twenty(20, 100);
    // 16110 - 1750 - 360 leaves 14000; the 14 columns after the first take 1000 each, and those
    // beyond keep that same scale.
    const std::vector<qint32> spread = SpreadGridColumns(16110, twenty);   // 14000 to share
    EXPECT_EQ(spread[0], 1750);
    for (std::size_t i = 1; i < 20; ++i)
        EXPECT_EQ(spread[i], 1000) << i;
}

// Only the first page gives 25 rows; the other three give 10.
TEST(Wheel, PageAndTopRow)
{
    struct Page {
        double grid, header;
        qint32 rows;
    } const pages[] = {{9405, 375, 25}, {3000, 375, 10}, {9405, 0, 10}, {0, 375, 10}};
    for (const Page &p : pages)
        EXPECT_EQ(WheelPageRows(p.grid, p.header), p.rows) << p.grid << " / " << p.header;

    struct Top {
        qint32 top, rows, step, rotation, expected;
    } const tops[] = {
        {1, 1002, 25, -120, 26},    // towards the user: down a page
        {1, 1002, 25, 0, 26},       // no distance: down as well
        {990, 1002, 25, -240, 1001}, // never past the last row
        {26, 1002, 25, 120, 1},
        {10, 1002, 25, 360, 1},      // never above row 1
        {1, 1, 10, -120, 0},         // only the header: a row the grid refuses
    };
    // A rotation of zero or less moves down one step, a positive one up; the result is held
    // between 1 and rows - 1, which gives 0 for a grid of only the header row.
    for (const Top &t : tops)
        EXPECT_EQ(WheelTopRow(t.top, t.rows, t.step, t.rotation), t.expected)
            << t.top << " " << t.rotation;
}

} // namespace
