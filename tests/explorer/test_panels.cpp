// The panels shown for the displayed node and tab: start page or tabs, the
// display-by options, the summary panels, the panels of each tab, the caption.

#include "ExplorerTesting.h"

#include "ChartControl.h"
#include "ControlGeometry.h"
#include "FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

using namespace explorertest;

namespace {

// The helpers drive the window as a user would, by node and tab clicks, and judge panels by
// visibility alone.
class PanelsTest : public ExplorerTest {
protected:
    frmExplorer &openLogs(std::initializer_list<std::shared_ptr<clsLog>> logs)
    {
        // One file holds one data set, "A", with the logs in the order given. Their keys follow
        // that order with the kind letter: a broadband log then an octave log give L1I1F1 and
        // O2I1F1.
        addFile(QStringLiteral("/d/site.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), logs)});
        frmExplorer &w = newWindow();
        // Starts the per-tab fill counting that the tests read through fills[tab].
        countFills(w);
        return w;
    }
    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        // Clicks the centre of the tab's rectangle, so the change goes through the tab bar's own
        // click path rather than a setter.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
        // An ASSERT in a void helper only leaves the helper; the caller's later checks still run
        // after a failed switch.
        ASSERT_EQ(w.tabLog->Tab(), t);
    }
    // isVisibleTo the top window tells whether the widget would show once its window does, so the
    // answer does not depend on the test window being on screen. A null widget counts as hidden.
    static bool shown(const QWidget *w) { return w && w->isVisibleTo(w->window()); }
};

TEST_F(PanelsTest, WithoutALogOnlyTheStartPageShows)
{
    // The log exists but is never clicked, so no node opens a log.
    addFile(QStringLiteral("/d/site.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("l"))})});
    frmExplorer &w = newWindow();
    EXPECT_TRUE(shown(w.picDefault));
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             w.tabLog, w.fraDisplayBy, w.fraDfltCum, w.fraTable, w.grdTable, w.fraDose, w.grdDose, w.picTab(0),
             w.fraZoom, w.fraInterval, w.cmdHPD, w.cmdApplyChanges, w.cmdRevertChanges})
        EXPECT_FALSE(shown(hidden)) << qPrintable(hidden->objectName());
    // All eight summary panels, 0 to 7, stay hidden.
    for (int i = 0; i <= 7; ++i)
        EXPECT_FALSE(shown(w.fraDefaultData(i))) << i;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CorvexPro Explorer"));
}

TEST_F(PanelsTest, EachTabShowsItsOwnPanels)
{
    auto log = newLog(1, QStringLiteral("oct"), 3);
    frmExplorer &w = openLogs({log});
    click(w, QStringLiteral("O1I1F1"));
    struct Case {
        int tab;
        QWidget *visible;
    };
    // Pairs each tab with a panel that must show on it. The checks below then require every panel
    // of another tab to be hidden; tab 6 owns summary panels 4 to 6 and the Apply button.
    const Case cases[] = {{0, w.picTab(0)}, {1, w.grdTable}, {2, w.fraInterval}, {6, w.fraDefaultData(5)}, {7, w.grdDose}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        clickTab(w, c.tab);
        EXPECT_TRUE(shown(c.visible));
        EXPECT_EQ(shown(w.picTab(0)), c.tab == 0);
        EXPECT_EQ(shown(w.grdTable), c.tab == 1);
        EXPECT_FALSE(shown(w.fraTable)) << "one channel: no channel choice";
        EXPECT_EQ(shown(w.fraInterval), c.tab == 2);
        EXPECT_EQ(shown(w.picTab(2)), c.tab == 2);
        EXPECT_EQ(shown(w.fraDefaultData(4)), c.tab == 6);
        EXPECT_EQ(shown(w.fraDefaultData(6)), c.tab == 6);
        EXPECT_EQ(shown(w.cmdApplyChanges), c.tab == 6);
        EXPECT_EQ(shown(w.fraDose), c.tab == 7);
        EXPECT_EQ(shown(w.grdDose), c.tab == 7);
        // This log shows no HPD button on any of these tabs.
        EXPECT_FALSE(shown(w.cmdHPD));
        // The title carries the file name of the opened log on every tab.
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Exploring - (site.xml)"));
    }
}

TEST_F(PanelsTest, DisplayByOptionsFollowTheLogKindAndTab)
{
    auto bb = newLog(0, QStringLiteral("bb"), 3);
    auto oct = newLog(1, QStringLiteral("oct"), 3);
    frmExplorer &w = openLogs({bb, oct});
    struct Case {
        const char *key;
        int tab;
        bool displayBy, unit, legend;
    } const cases[] = {
        {"L1I1F1", 0, false, false, true},  {"L1I1F1", 1, false, false, false}, {"L1I1F1", 2, false, true, false},
        {"L1I1F1", 3, false, true, false},  {"L1I1F1", 6, false, false, false}, {"L1I1F1", 7, false, false, false},
        {"O2I1F1", 0, true, false, true},   {"O2I1F1", 1, true, false, false},  {"O2I1F1", 2, true, true, false},
        {"O2I1F1", 3, true, true, false},   {"O2I1F1", 4, false, false, false}, {"O2I1F1", 7, false, false, false},
    };
    // In the table, the broadband log never enables the two display-by options or the combo. The
    // unit options 2 and 3 are on only on tabs 2 and 3, and the legend only on tab 0. Where all
    // three are false, the frame still shows but is disabled.
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " tab " << c.tab);
        click(w, QString::fromLatin1(c.key));
        clickTab(w, c.tab);
        EXPECT_TRUE(shown(w.fraDisplayBy));
        EXPECT_EQ(w.optDisplayBy(0)->isEnabled(), c.displayBy);
        EXPECT_EQ(w.optDisplayBy(1)->isEnabled(), c.displayBy);
        EXPECT_EQ(w.cboDisplayBy->isEnabled(), c.displayBy);
        EXPECT_EQ(w.optDisplayBy(2)->isEnabled(), c.unit);
        EXPECT_EQ(w.optDisplayBy(3)->isEnabled(), c.unit);
        EXPECT_EQ(w.cmdLegend->isEnabled(), c.legend);
        // The frame is disabled exactly when none of its controls is enabled.
        EXPECT_EQ(w.fraDisplayBy->isEnabled(), c.displayBy || c.unit || c.legend);
    }

    // The cumulative data shows bands: By Freq is chosen and By Param is closed.
    click(w, QStringLiteral("O2I1F1"));
    clickTab(w, eTabCumulativeGraph);
    QTest::mouseClick(w.optDisplayBy(1), Qt::LeftButton);
    ASSERT_TRUE(w.optDisplayBy(1)->isChecked());
    EXPECT_FALSE(w.optDisplayBy(2)->isEnabled()) << "the unit goes with By Freq";
    // Switching to the cumulative data sets the choice back to option 0 and disables option 1,
    // whatever was clicked on the graph tab.
    clickTab(w, eTabCumulativeData);
    EXPECT_TRUE(w.optDisplayBy(0)->isChecked());
    EXPECT_TRUE(w.optDisplayBy(0)->isEnabled());
    EXPECT_FALSE(w.optDisplayBy(1)->isEnabled());
}

TEST_F(PanelsTest, TheIntervalsTableMakesRoomForTheChannelChoice)
{
    auto withB = newLog(0, QStringLiteral("b"), 3);
    // Only the second log, L2I1F1, has channel B, so only its table needs the channel-choice
    // frame.
    withB->IsChannelBOn = true;
    auto withoutB = newLog(0, QStringLiteral("a"), 3);
    frmExplorer &w = openLogs({withoutB, withB});
    click(w, QStringLiteral("L1I1F1"));
    clickTab(w, eTabIntervalsTable);
    // Positions are compared in twips: the grid sits at 120 without the frame and at 720 with it,
    // 600 lower.
    const QRectF before = TwipsRect(w.grdTable);
    ASSERT_EQ(before.top(), 120);

    // The tab stays on the intervals table while another log is clicked, so the same grid is laid
    // out again for the new log.
    click(w, QStringLiteral("L2I1F1"));
    EXPECT_TRUE(shown(w.fraTable));
    EXPECT_EQ(TwipsRect(w.grdTable).top(), 720);
    // The layout pass that ends the panel pass gives the grid the same height at either top.
    EXPECT_EQ(TwipsRect(w.grdTable).height(), before.height());

    click(w, QStringLiteral("L1I1F1"));
    EXPECT_FALSE(shown(w.fraTable));
    EXPECT_EQ(TwipsRect(w.grdTable).top(), 120);
    EXPECT_EQ(TwipsRect(w.grdTable).height(), before.height());
}

TEST_F(PanelsTest, TheChannelBPanelOfTheCumulativeData)
{
    auto withB = newLog(0, QStringLiteral("b"));
    withB->IsChannelBOn = true;
    auto withoutB = newLog(0, QStringLiteral("a"));
    frmExplorer &w = openLogs({withoutB, withB});
    struct Case {
        const char *key;
        bool channelB;
        double holderHeight, advancedTop;
    } const cases[] = {{"L2I1F1", true, 5995, 6195}, {"L1I1F1", false, 4215, 4440}, {"L2I1F1", true, 5995, 6195}};
    // The cases go B, no B, B, so the layout is checked both growing and shrinking back. When the
    // channel-B panel shows, panel 5 grows from 4215 to 5995 (by 1780) and panel 6 moves from 4440
    // to 6195, while panel 4 keeps 3675.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        click(w, QString::fromLatin1(c.key));
        clickTab(w, eTabCumulativeData);
        // The check box follows the opened log's IsChannelBOn each time a log is opened.
        EXPECT_EQ(w.chkChannelB->isChecked(), c.channelB);
        EXPECT_EQ(shown(w.fraDefaultData(7)), c.channelB);
        EXPECT_EQ(TwipsRect(w.fraDefaultData(4)).height(), 3675);
        EXPECT_EQ(TwipsRect(w.fraDefaultData(5)).height(), c.holderHeight);
        EXPECT_EQ(TwipsRect(w.fraDefaultData(6)).top(), c.advancedTop);
    }
    // The box hides the panel by hand too.
    QTest::mouseClick(w.chkChannelB, Qt::LeftButton);
    EXPECT_FALSE(shown(w.fraDefaultData(7)));
    // Hidden by the box, panel 6 goes back to 4440, the top it has for a log without channel B.
    EXPECT_EQ(TwipsRect(w.fraDefaultData(6)).top(), 4440);
}

TEST_F(PanelsTest, SummaryPanelsFollowTheOptionAndTheChannels)
{
    struct Case {
        qint16 option;
        bool channelB;
        bool p0, p1, p2, p3, choice;
        const char *fullCaption;
    } const cases[] = {
        {clsOptions::ePanelBothChannels, true, true, true, false, false, true, "Channel A"},
        {clsOptions::ePanelMainChannelA, true, false, false, true, false, true, "Channel A"},
        {clsOptions::ePanelAdvanced, true, false, false, false, true, true, "Channel A"},
        {clsOptions::ePanelBothChannels, false, false, false, true, false, true, ""},
        {clsOptions::ePanelMainChannelA, false, false, false, true, false, true, ""},
        {clsOptions::ePanelAdvanced, false, false, false, false, true, true, ""},
    };
    // With channel B, Both Channels shows panels 0 and 1, and Main Channel A shows panel 2.
    // Without B, both options show panel 2, and Advanced shows panel 3 either way. Panel 2 is
    // titled "Channel A" only when B is on.
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.option << (c.channelB ? " with B" : ""));
        // Each case starts from no files and a new window, so nothing of the previous case's log
        // carries over; the option is set before the window is made.
        gColFiles.clear();
        Options().DefaultCumulativePanel = c.option;
        auto log = newLog(0, QStringLiteral("l"));
        log->IsChannelBOn = c.channelB;
        addFile(QStringLiteral("/d/site.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log})});
        frmExplorer &w = newWindow();
        // The key is built from the ids the new file, data set and log got rather than written
        // out.
        click(w, LogNodeKey(NodeTag::Broadband, log->LogId, gColFiles.item(1)->InstrumentDatas.item(1)->InsDataId,
                            gColFiles.item(1)->FileId));
        EXPECT_EQ(shown(w.fraDefaultData(0)), c.p0);
        EXPECT_EQ(shown(w.fraDefaultData(1)), c.p1);
        EXPECT_EQ(shown(w.fraDefaultData(2)), c.p2);
        EXPECT_EQ(shown(w.fraDefaultData(3)), c.p3);
        EXPECT_EQ(shown(w.fraDfltCum), c.choice);
        EXPECT_EQ(w.fraDefaultData(2)->title(), QString::fromLatin1(c.fullCaption));
    }
    // A choice by hand lasts until the next pass.
    frmExplorer &w = *windows.back();
    QTest::mouseClick(w.optCumPanels(0), Qt::LeftButton);
    // The click on option 0 shows panel 2 in place of panel 3.
    EXPECT_TRUE(shown(w.fraDefaultData(2)));
    EXPECT_FALSE(shown(w.fraDefaultData(3)));
    // A new panel pass returns the choice to the option's default, Advanced: option 2 is checked
    // and panel 3 shows again.
    w.ShowControls();
    EXPECT_TRUE(w.optCumPanels(2)->isChecked());
    EXPECT_TRUE(shown(w.fraDefaultData(3)));

    Options().DefaultCumulativePanel = clsOptions::ePanelHidden;
    frmExplorer &hidden = newWindow();
    // With Hidden set, the panel-choice frame stays hidden for the node clicked.
    click(hidden, ExplorerTree::Key(hidden.tvwTreeView->Nodes().last()));
    EXPECT_FALSE(shown(hidden.fraDfltCum));
}

TEST_F(PanelsTest, ChannelBInTheTableTakesTheDefaultColumns)
{
    auto log = newLog(1, QStringLiteral("oct"), 3);
    log->IsChannelBOn = true;
    frmExplorer &w = openLogs({log});
    click(w, QStringLiteral("O1I1F1"));
    clickTab(w, eTabIntervalsTable);
    {
        // What the display-by fill would offer.
        QSignalBlocker block(w.cboDisplayBy);
        // The items are added and chosen with the combo's signals blocked, so neither step
        // triggers a redraw of its own.
        w.cboDisplayBy->addItems({QStringLiteral("Default"), QStringLiteral("1k Hz (CHA)")});
        w.cboDisplayBy->setCurrentIndex(1);
    }
    // The table's fill count before the channel click. The click must add exactly one fill, even
    // though it also sets the combo back to Default.
    const int table = fills[eTabIntervalsTable];
    QTest::mouseClick(w.optChannelX(1), Qt::LeftButton);
    EXPECT_EQ(w.cboDisplayBy->currentText(), QStringLiteral("Default"));
    EXPECT_TRUE(w.optChannelX(1)->isChecked());
    EXPECT_EQ(fills[eTabIntervalsTable], table + 1);
    // The window's from-code flag is off again once the channel change ends.
    EXPECT_FALSE(w.mBlnFromCode);
}

TEST_F(PanelsTest, ADisplayChoiceRedrawsAndMarksTheOtherTabs)
{
    auto log = newLog(1, QStringLiteral("oct"), 3);
    frmExplorer &w = openLogs({log});
    click(w, QStringLiteral("O1I1F1"));
    clickTab(w, eTabCumulativeGraph);
    // The cumulative graph is visited first so it is drawn before the display choice; the full log
    // is then the tab on show.
    clickTab(w, eTabFullLog);
    {
        QSignalBlocker block(w.cboDisplayBy);
        w.cboDisplayBy->addItems({QStringLiteral("Default"), QStringLiteral("1k Hz (CHA)")});
    }
    const int full = fills[eTabFullLog];
    w.cboDisplayBy->setCurrentIndex(1);   // as a user's choice
    // Only the tab on show is redrawn. The graph tab is marked for a redraw on its next visit,
    // while the cumulative data stays marked as drawn.
    EXPECT_EQ(fills[eTabFullLog], full + 1);
    EXPECT_FALSE(w.IsTabDrawn(eTabCumulativeGraph));
    EXPECT_TRUE(w.IsTabDrawn(eTabCumulativeData));

    // Set by the window's own code: no redraw, but the tabs are still marked.
    clickTab(w, eTabCumulativeGraph);
    w.mBlnFromCode = true;
    const int cumulative = fills[eTabCumulativeGraph];
    w.cboDisplayBy->setCurrentIndex(0);
    w.mBlnFromCode = false;
    EXPECT_EQ(fills[eTabCumulativeGraph], cumulative);
    EXPECT_FALSE(w.IsTabDrawn(eTabCumulativeGraph));

    // The unit redraws the graph.
    w.tabLog_Click(-1);
    QTest::mouseClick(w.optDisplayBy(3), Qt::LeftButton);
    // The count ends two above the mark: one fill from the tabLog_Click call on the graph left
    // undrawn above, and one from the unit click.
    EXPECT_EQ(fills[eTabCumulativeGraph], cumulative + 2);
}

TEST_F(PanelsTest, TheZoomPanelShowsWhereAZoomIsPossible)
{
    auto log = newLog(0, QStringLiteral("bb"), 5);
    frmExplorer &w = openLogs({log});
    QList<qint16> zoomCalls;
    // The zoom option handler is swapped for a recorder, so the test sees which zoom option the
    // pass picks without running a zoom.
    w.viewProcedures().optZoom_Click = [&zoomCalls](qint16 i) { zoomCalls << i; };
    click(w, QStringLiteral("L1I1F1"));
    clickTab(w, eTabFullLog);
    w.gBlnShowZoomPanel = true;
    // Setting the flag shows nothing by itself; the next panel pass shows the frame and picks zoom
    // option 0 once.
    w.ShowControls();
    EXPECT_TRUE(shown(w.fraZoom));
    EXPECT_EQ(zoomCalls, QList<qint16>({0}));
    clickTab(w, eTabExpCalc);
    EXPECT_FALSE(shown(w.fraZoom)) << "no zoom on the calculator";
    // The calculator only hides the frame; the flag is kept for the other tabs.
    EXPECT_TRUE(w.gBlnShowZoomPanel);
    clickTab(w, eTabCumulativeData);
    EXPECT_FALSE(w.gBlnShowZoomPanel) << "the cumulative data switches it off";
    EXPECT_FALSE(shown(w.fraZoom));
}

} // namespace
