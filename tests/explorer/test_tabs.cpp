// The tabs of an opened log: which ones a log offers, when a tab is filled
// again and when it keeps its content, the protector of the comparison tab, the
// command predicates and the full recalculation.

#include "ExplorerTesting.h"

#include "ChartControl.h"
#include "basSoftwareByFirm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QApplication>
#include <QTabBar>
#include <QTimer>

using namespace explorertest;

namespace {

// Fixture whose helpers open a log in a fresh window through the tree and drive the tab strip by
// mouse, so every test reaches the tabs the way a user would.
class TabsTest : public ExplorerTest {
protected:
    // Opens the log with a mouse click in a new window.
    frmExplorer &openLog(const std::shared_ptr<clsLog> &log, bool withViews = true)
    {
        // newDataSet may change the log's InsName, so a non-empty name set by the caller is saved
        // and put back afterwards; an empty one leaves whatever newDataSet set.
        const QString insName = log->InsName;
        auto set = newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log});
        if (!insName.isEmpty())
            log->InsName = insName;
        auto file = addFile(QStringLiteral("/d/a.xml"), {set});
        frmExplorer &w = newWindow();
        // With withViews false the fill counters are not installed, so the window keeps the
        // program's own views.
        if (withViews)
            countFills(w);
        // Mode 0 maps to a Broadband node, 1 to Octave and any other value to ThirdOctave; the key
        // is built with the same tag so that the click lands on this log's node.
        const QChar tag = log->Mode() == 0 ? NodeTag::Broadband : log->Mode() == 1 ? NodeTag::Octave : NodeTag::ThirdOctave;
        click(w, LogNodeKey(tag, log->LogId, set->InsDataId, file->FileId));
        return w;
    }

    // Selects a tab with a mouse click on the tab strip.
    static void clickTab(frmExplorer &w, int t)
    {
        QTabBar *bar = w.tabLog->tabBar();
        // Clicking the centre of the tab's rectangle sends the selection through the tab bar, so
        // the window's own tab-change handling runs, not just an index change.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
    }

    // Builds a protector named "Muff": with octaves it gets means for bands 1 to 8 of 20 + b, so
    // 21 for band 1 up to 28 for band 8; with hml it gets the H/M/L ratings 30, 25 and 20.
    static std::shared_ptr<clsHP> protector(bool octaves, bool hml)
    {
        auto hp = std::make_shared<clsHP>();
        hp->Name = QStringLiteral("Muff");
        if (octaves)
            for (qint16 b = 1; b <= 8; ++b)
                hp->setMean(b, 20.0f + b);
        if (hml) {
            hp->High = 30;
            hp->Medium = 25;
            hp->Low = 20;
        }
        return hp;
    }
};

TEST_F(TabsTest, ALogOffersTheTabsItsDataAllow)
{
    const QString full = QStringLiteral("Full Log"), table = QStringLiteral("Intervals (Table)"),
                  graph = QStringLiteral("Intervals (Graph)"), cumG = QStringLiteral("Cumultv (Graph)"),
                  nr = QStringLiteral("Noise Rating"), hpd = QStringLiteral("Compare HPD"),
                  cumD = QStringLiteral("Cumultv (Data)"), calc = QStringLiteral("Exp Calc");
    // One row per kind of log: the inputs that decide which tabs show, and the tab captions
    // expected in strip order.
    struct Case {
        const char *what;
        qint16 mode;
        int intervals;
        bool dialog;          // the protector dialog is there
        bool hmlPair;         // channel A A-weighted, B C-weighted, and an HML protector in the database
        QString insName;
        bool environmental;
        QStringList tabs;
    };
    // For example, a broadband log without intervals loses the first three tabs, the HML pair
    // offers Compare HPD only when the dialog exists, and TK154 also loses Exp Calc.
    const Case cases[] = {
        {"broadband without intervals", 0, 0, false, false, QStringLiteral("TK 123"), false, {cumG, cumD, calc}},
        {"broadband without intervals, dialog", 0, 0, true, false, QStringLiteral("TK 123"), false, {cumG, cumD, calc}},
        {"broadband with intervals", 0, 2, true, false, QStringLiteral("TK 123"), false, {full, table, graph, cumG, cumD, calc}},
        {"broadband, HML pair", 0, 0, true, true, QStringLiteral("TK 123"), false, {cumG, hpd, cumD, calc}},
        {"HML pair without the dialog", 0, 0, false, true, QStringLiteral("TK 123"), false, {cumG, cumD, calc}},
        {"octave with band values", 1, 0, true, false, QStringLiteral("TK 123"), false, {cumG, nr, hpd, cumD, calc}},
        {"third octave", 2, 3, true, false, QStringLiteral("TK 123"), false, {full, table, graph, cumG, nr, hpd, cumD, calc}},
        {"Tavera E", 1, 0, true, false, GetModelNameByCode(1), false, {cumG, nr, cumD, calc}},
        {"Tavera S at work", 1, 0, true, false, GetModelNameByCode(2), false, {cumG, nr, hpd, cumD, calc}},
        {"Tavera S environmental", 1, 0, true, false, GetModelNameByCode(2), true, {cumG, nr, cumD, calc}},
        {"old dose meter", 0, 0, false, false, QStringLiteral("TK154"), false, {cumG, cumD}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both global collections are emptied per case so files and the HML protector of an
        // earlier case cannot change the tabs of this one.
        gColFiles.clear();
        gColHPDs.clear();
        std::unique_ptr<FakeProtectorDialog> dialog;
        // The fake dialog exists only while its case runs, so cases with dialog false see no
        // protector dialog at all.
        if (c.dialog)
            dialog = std::make_unique<FakeProtectorDialog>();
        auto log = newLog(c.mode, QStringLiteral("log"), c.intervals);
        log->InsName = c.insName;
        if (c.environmental)
            log->setLocationType(QStringLiteral("Environmental"));
        if (c.hmlPair) {
            log->IsChannelBOn = true;
            log->setFreqWeightB(QStringLiteral("C"));
            // The HML protector is what, together with the A/C channel pair, lets a broadband log
            // offer the comparison tab.
            gColHPDs.add(protector(false, true), QStringLiteral("~1"));
        }
        frmExplorer &w = openLog(log);
        EXPECT_EQ(visibleTabs(w), c.tabs);
        // Hiding tabs must never leave the strip's current tab on one that is hidden.
        EXPECT_TRUE(w.tabLog->TabVisible(w.tabLog->Tab())) << "the current tab is one that shows";
    }
}

TEST_F(TabsTest, ATabIsFilledOnceUntilItMustBeDrawnAgain)
{
    frmExplorer &w = openLog(newLog(0, QStringLiteral("bb")));
    // Tabs 0 to 2 are hidden for a log without intervals: the first tab left is 3.
    EXPECT_EQ(w.tabLog->Tab(), int(eTabCumulativeGraph));
    EXPECT_EQ(w.currentTab, eTabCumulativeGraph);
    EXPECT_EQ(fills[eTabFullLog], 0) << "a hidden tab is not drawn";
    EXPECT_EQ(fills[eTabCumulativeGraph], 1);
    // The data tab is counted although it is not the current one, because opening the log resets
    // and fills it.
    EXPECT_EQ(fills[eTabCumulativeData], 1) << "the reset refills the cumulative data";
    EXPECT_TRUE(w.IsTabDrawn(eTabCumulativeGraph));
    EXPECT_TRUE(w.IsTabDrawn(eTabCumulativeData));
    EXPECT_TRUE(w.chaTab.exists(eTabCumulativeGraph)) << "the chart of a chart tab comes on its first visit";
    EXPECT_FALSE(w.chaTab.exists(eTabIntervalsGraph));

    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.currentTab, eTabCumulativeData);
    EXPECT_EQ(fills[eTabCumulativeData], 1) << "drawn by the reset: kept";
    clickTab(w, eTabExpCalc);
    EXPECT_EQ(fills[eTabExpCalc], 1);
    clickTab(w, eTabCumulativeGraph);
    EXPECT_EQ(fills[eTabCumulativeGraph], 1) << "shown again: kept";
    ChartControl *chart = w.chaTab(eTabCumulativeGraph);
    clickTab(w, eTabExpCalc);
    clickTab(w, eTabCumulativeGraph);
    EXPECT_EQ(w.chaTab(eTabCumulativeGraph), chart) << "a second visit creates nothing";

    // Passing the current tab's own index does not refill it, while -1 forces the current tab to
    // be filled again.
    w.tabLog_Click(eTabCumulativeGraph);
    EXPECT_EQ(fills[eTabCumulativeGraph], 1) << "its own index: kept";
    w.tabLog_Click(-1);
    EXPECT_EQ(fills[eTabCumulativeGraph], 2) << "-1: filled again";

    // New values: every flag is cleared, the current tab and the data are drawn again.
    emit w.mObjDisplayLog()->LogValuesChanged();
    // The new values clear every drawn flag and refill the current tab and the cumulative data at
    // once; Exp Calc waits for its next visit.
    EXPECT_EQ(fills[eTabCumulativeGraph], 3);
    EXPECT_EQ(fills[eTabCumulativeData], 2);
    EXPECT_FALSE(w.IsTabDrawn(eTabExpCalc));
    clickTab(w, eTabExpCalc);
    EXPECT_EQ(fills[eTabExpCalc], 2);
}

TEST_F(TabsTest, ALogWhoseNodeHasGoneDrawsNothing)
{
    auto log = newLog(0, QStringLiteral("bb"));
    frmExplorer &w = openLog(log);
    // A copy of the fill counts taken before the trees change; any later fill would make the final
    // comparison fail.
    const auto before = fills;
    // The file is closed through another window: the trees are rebuilt and the
    // window lets go of the log, which lives on elsewhere and finishes a
    // recalculation.
    gColFiles.clear();
    // Rebuilding the trees with no files left removes the log's node, which must drop the window's
    // selection and both log pointers.
    host.RebuildExplorerTrees();
    ASSERT_TRUE(w.tvwTreeView->Tag.isEmpty());
    ASSERT_EQ(w.mObjDisplayLog(), nullptr);
    ASSERT_EQ(w.mObjLog(), nullptr);
    // The log outlives the window's hold on it, so a late change signal must neither throw nor
    // draw any tab.
    EXPECT_NO_THROW(emit log->LogValuesChanged());
    EXPECT_EQ(fills, before);
    EXPECT_TRUE(w.picDefault->isVisible());
}

TEST_F(TabsTest, TheComparisonTabKeepsItsProtectorOnlyWhenAskedTo)
{
    FakeProtectorDialog dialog;
    const auto muff = protector(true, false);
    // The fake dialog answers the first request with the octave protector and correction factor 2.
    dialog.answers = {ProtectorChoice{muff, 2}};
    frmExplorer &w = openLog(newLog(1, QStringLiteral("oct")));
    ASSERT_TRUE(w.tabLog->TabVisible(eTabCompareHPD));

    clickTab(w, eTabCompareHPD);
    ASSERT_EQ(dialog.positions.size(), 1) << "offered once for the log opened";
    // The dialog is placed 500 twips right of and 1500 twips below the main window, giving these
    // two coordinates.
    EXPECT_EQ(dialog.positions[0], QPoint(1700, 2400)) << "500 and 1500 twips from the main window";
    EXPECT_EQ(dialog.logs[0], w.mObjLog()) << "the log the comparison draws";
    EXPECT_EQ(w.mObjHP, muff);
    EXPECT_EQ(w.mIntCorrectionFactor, 2);
    EXPECT_TRUE(gBlnHPDAsked);
    EXPECT_EQ(fills[eTabCompareHPD], 1);
    EXPECT_TRUE(w.cmdHPD->isVisible());

    // With the option set, the tab keeps its drawing and protector when revisited instead of being
    // filled again.
    Options().PersistSelectedHP = true;
    clickTab(w, eTabCumulativeGraph);
    clickTab(w, eTabCompareHPD);
    EXPECT_EQ(fills[eTabCompareHPD], 1) << "kept with its protector";
    EXPECT_TRUE(w.chaTab(eTabCompareHPD)->isVisible());
    // An octave protector on an octave log shows the chart, so the ratings panel stays hidden.
    EXPECT_FALSE(w.fraHPD->isVisible()) << "octave log and octave data: the chart compares";
    Options().PersistSelectedHP = false;
    clickTab(w, eTabCumulativeGraph);
    clickTab(w, eTabCompareHPD);
    EXPECT_EQ(fills[eTabCompareHPD], 2) << "filled again on every visit";
    EXPECT_EQ(dialog.positions.size(), 1);

    // A new protector by the button; a cancelled choice keeps the old one.
    const auto plug = protector(false, true);
    // One queued answer per button click: the first picks the plug with factor 3, the empty second
    // choice stands for a cancel.
    dialog.answers = {ProtectorChoice{plug, 3}, ProtectorChoice{}};
    QTest::mouseClick(w.cmdHPD, Qt::LeftButton);
    EXPECT_EQ(w.mObjHP, plug);
    EXPECT_EQ(w.mIntCorrectionFactor, 3);
    EXPECT_EQ(fills[eTabCompareHPD], 3);
    QTest::mouseClick(w.cmdHPD, Qt::LeftButton);
    EXPECT_EQ(w.mObjHP, plug);
    // The cancelled choice leaves the count at 3, so nothing was drawn again.
    EXPECT_EQ(fills[eTabCompareHPD], 3);
    // Three offers in all: the automatic one on the first visit and one for each button click.
    EXPECT_EQ(dialog.positions.size(), 3);
    // Refilling the current tab with the plug, which has ratings but no band values, switches the
    // tab to the ratings panel.
    w.tabLog_Click(-1);
    EXPECT_TRUE(w.fraHPD->isVisible()) << "a protector without octave data: the ratings panel";

    clickTab(w, eTabCumulativeGraph);
    // The ratings panel belongs to the comparison tab and hides when another tab is chosen.
    EXPECT_FALSE(w.fraHPD->isVisible());
}

TEST_F(TabsTest, TheProgramsProtectorDialogHandsBackItsChoice)
{
    HPDComparisonDialog dialog;
    clsOptions options;
    // With no log the dialog is not shown and the returned choice holds no protector.
    EXPECT_EQ(dialog.ShowHPDComparisonScreen(0, 0, options, nullptr).gObjHP, nullptr) << "no log: nothing asked";

    // Closed without a choice: no protector.
    bool shown = false;
    // The zero-delay timer runs only once the dialog's modal loop is processing events, then
    // presses Escape on the modal widget to close it without a choice.
    QTimer::singleShot(0, [&shown] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = true;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // The call blocks until the timer's Escape has closed the dialog.
    const ProtectorChoice choice = dialog.ShowHPDComparisonScreen(1700, 2400, options, newLog(1, QStringLiteral("oct")));
    EXPECT_TRUE(shown);
    EXPECT_EQ(choice.gObjHP, nullptr);
}

TEST_F(TabsTest, WithoutAProtectorTheDialogOpensOnlyOnTheFirstVisit)
{
    FakeProtectorDialog dialog;
    frmExplorer &w = openLog(newLog(1, QStringLiteral("oct")));
    clickTab(w, eTabCompareHPD);
    clickTab(w, eTabCumulativeGraph);
    clickTab(w, eTabCompareHPD);
    EXPECT_EQ(dialog.positions.size(), 1);
    // Without a protector the tab is not kept, so each of the two visits fills it, while the
    // dialog is offered only on the first.
    EXPECT_EQ(fills[eTabCompareHPD], 2) << "filled on every visit without a protector";
    EXPECT_EQ(w.mObjHP, nullptr);
    EXPECT_FALSE(w.chaTab(eTabCompareHPD)->isVisible());
    // With no protector chosen the comparison tab has nothing to copy.
    EXPECT_FALSE(w.IsCopyable(false));

    // A double click on the tab strip asks again.
    QTabBar *bar = w.tabLog->tabBar();
    // Double-clicking the comparison tab's caption offers the dialog a second time.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(eTabCompareHPD).center());
    EXPECT_EQ(dialog.positions.size(), 2);
}

// The protector dialog that opens by itself is cancelled: the button still
// answers a click where it shows, as the pointer delivers it (to whatever lies
// on top there), with the tab's own views or the program's.
TEST_F(TabsTest, SelectNewHPDAnswersAfterTheFirstChoiceWasCancelled)
{
    for (const bool programViews : {false, true}) {
        SCOPED_TRACE(programViews ? "the program's views" : "counting views");
        // The asked flag is global and the first visit sets it, so it is cleared for each pass or
        // the second window would never offer the dialog by itself.
        gBlnHPDAsked = false;
        FakeProtectorDialog dialog;
        // The first pass installs the counting views, the second keeps the program's own views.
        frmExplorer &w = openLog(newLog(1, QStringLiteral("oct")), !programViews);
        clickTab(w, eTabCompareHPD);
        ASSERT_EQ(dialog.positions.size(), 1) << "offered by itself";
        ASSERT_EQ(w.mObjHP, nullptr);
        ASSERT_TRUE(w.cmdHPD->isVisible());

        const QPoint centre = w.cmdHPD->rect().center();
        // The button must be the topmost widget at its centre, or a click at that point would
        // reach something else.
        EXPECT_EQ(w.childAt(w.cmdHPD->mapTo(&w, centre)), w.cmdHPD) << "something lies over the button";
        const auto muff = protector(true, false);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // The first click is answered with a cancel and the second with the muff, so the
            // button must keep working after a cancelled choice.
            dialog.answers = {attempt == 1 ? ProtectorChoice{} : ProtectorChoice{muff, 1}};
            // The click goes to the window at a point mapped from the button, so it reaches
            // whatever widget lies there, as a real pointer click would.
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.cmdHPD->mapTo(&w, centre));
            EXPECT_EQ(dialog.positions.size(), 1 + attempt) << "click " << attempt;
        }
        EXPECT_EQ(w.mObjHP, muff);
    }
}

TEST_F(TabsTest, CommandPredicatesFollowTheTabAndTheViewsThatAreBuilt)
{
    auto log = newLog(0, QStringLiteral("bb"), 2);
    frmExplorer &w = openLog(log);
    // Stub procedures stand in for built views; the zoom and cut predicates depend on these being
    // present.
    w.viewProcedures().optZoom_Click = [](qint16) {};
    w.viewProcedures().CutIntervalWizard = [] { return false; };
    w.viewProcedures().copyData = [](bool) {};

    struct Case {
        int tab;
        bool fullLog, table, cumulative, doseCalc, grid, range;
    } const cases[] = {
        {0, true, false, false, false, true, true},  {1, false, true, false, false, false, true},
        {2, false, false, false, false, true, true}, {3, false, false, true, false, true, true},
        {6, false, false, true, false, false, true}, {7, false, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        clickTab(w, c.tab);
        ASSERT_EQ(w.tabLog->Tab(), c.tab);
        EXPECT_EQ(w.IsTabFullLog(), c.fullLog);
        EXPECT_EQ(w.IsTabIntervalsTable(), c.table);
        EXPECT_EQ(w.IsTabCumulative(), c.cumulative);
        EXPECT_EQ(w.IsTabDoseCalc(), c.doseCalc);
        EXPECT_EQ(w.IsTabGrid(), c.grid);
        EXPECT_FALSE(w.IsTabHPD());
        EXPECT_EQ(w.IsZoomSelectable(), c.range);
        EXPECT_EQ(w.IsCutIntervalSelectable(), c.range);
    }

    // One interval is no range; the opened log's count decides, not a copy's.
    clickTab(w, eTabFullLog);
    // With a single interval there is no range to zoom into.
    log->LogIntervals.setArraySize(1);
    EXPECT_FALSE(w.IsZoomSelectable());
    auto copy = newLog(0, QStringLiteral("copy"), 5);
    // The displayed copy has 5 intervals, yet cutting stays off because only the opened log's
    // count is checked; restoring that count to 2 turns it on again.
    w.SetDisplayLog(copy);
    EXPECT_FALSE(w.IsCutIntervalSelectable());
    log->LogIntervals.setArraySize(2);
    EXPECT_TRUE(w.IsCutIntervalSelectable());

    // Without the views behind them the commands are not offered.
    w.viewProcedures().optZoom_Click = nullptr;
    w.viewProcedures().CutIntervalWizard = nullptr;
    EXPECT_FALSE(w.IsZoomSelectable());
    EXPECT_FALSE(w.IsCutIntervalSelectable());
    // Removing the full-log tab's view makes that tab neither full log nor grid, and leaves
    // nothing to copy.
    w.SetTabView(eTabFullLog, nullptr);
    EXPECT_FALSE(w.IsTabFullLog());
    EXPECT_FALSE(w.IsTabGrid());
    EXPECT_FALSE(w.IsCopyable(false));

    // No log displayed: nothing.
    w.ResetControls();
    EXPECT_FALSE(w.IsTabCumulative());
    EXPECT_FALSE(w.IsCopyable(false));
}

TEST_F(TabsTest, CopyingDependsOnTheTabAndTheTabStripsMenu)
{
    FakeProtectorDialog dialog;
    frmExplorer &w = openLog(newLog(1, QStringLiteral("oct"), 2));
    w.viewProcedures().copyData = [](bool) {};
    struct Case {
        int tab;
        bool withProtector;
        // On the comparison tab only a protector makes anything copyable; with the strip's menu
        // open only the cumulative data can still be copied, and never its values.
        bool copy, values, copyMenu, valuesMenu;   // IsCopyable(False), (True); then with the tab menu open
    } const cases[] = {
        {0, false, true, true, false, false},  {1, false, true, false, false, false},
        {2, false, true, true, false, false},  {3, false, true, true, false, false},
        {4, false, true, false, false, false}, {5, false, false, false, false, false},
        {5, true, true, true, false, false},   {6, false, true, false, true, false},
        {7, false, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tab << (c.withProtector ? " with protector" : ""));
        clickTab(w, c.tab);
        // The protector is set after the click so the tab's state is chosen directly per case, not
        // through the dialog.
        w.mObjHP = c.withProtector ? protector(true, false) : nullptr;
        EXPECT_EQ(w.IsCopyable(false), c.copy);
        EXPECT_EQ(w.IsCopyable(true), c.values);
        w.SetTabMenuOpen(true);
        EXPECT_EQ(w.IsCopyable(false), c.copyMenu);
        EXPECT_EQ(w.IsCopyable(true), c.valuesMenu);
        w.SetTabMenuOpen(false);
    }
    // Removing the copy procedure turns copying off even on a tab that allows it.
    w.viewProcedures().copyData = nullptr;
    EXPECT_FALSE(w.IsCopyable(false)) << "no copying built: nothing to copy";
}

TEST_F(TabsTest, ForwardsReachTheViewsThatAreBuiltAndOnlyThose)
{
    frmExplorer &w = openLog(newLog(0, QStringLiteral("bb"), 2), false);
    // No view procedures installed: the forwards do nothing and fail nothing.
    w.viewProcedures() = ExplorerViews();
    EXPECT_NO_THROW({
        w.ToggleShowNote();
        w.ToggleShowLegend();
        w.PrintGraph();
        w.copyData(true);
        w.SetNote(QStringLiteral("n"));
        w.DeleteRows();
        w.InsertRows();
        w.SetLogExposureTime(4.0f);
        w.ShowHPDComparison();
        EXPECT_FALSE(w.CutIntervalWizard());
        w.tabLog_Click(-1);
    });

    QStringList calls;
    ExplorerViews &v = w.viewProcedures();
    v.ToggleShowNote = [&] { calls << QStringLiteral("note"); };
    v.ToggleShowLegend = [&] { calls << QStringLiteral("legend"); };
    v.PrintGraph = [&] { calls << QStringLiteral("print"); };
    v.copyData = [&](bool b) { calls << QStringLiteral("copy %1").arg(b); };
    v.SetNote = [&](const QString &s) { calls << QStringLiteral("note=") + s; };
    // The second argument is ignored, so only the hours reach the record.
    v.SetLogExposureTime = [&](float h, bool) { calls << QStringLiteral("time %1").arg(h); };
    v.CutIntervalWizard = [&] { calls << QStringLiteral("wizard"); return true; };
    w.ToggleShowNote();
    w.ToggleShowLegend();
    w.PrintGraph();
    w.copyData(false);
    w.SetNote(QStringLiteral("Pump"));
    w.SetLogExposureTime(4.5f);
    EXPECT_TRUE(w.CutIntervalWizard());
    // One entry per forward in call order; false is formatted as "0" by arg, and 4.5 hours as
    // "time 4.5".
    EXPECT_EQ(calls, QStringList({QStringLiteral("note"), QStringLiteral("legend"), QStringLiteral("print"),
                                  QStringLiteral("copy 0"), QStringLiteral("note=Pump"), QStringLiteral("time 4.5"),
                                  QStringLiteral("wizard")}));
}

TEST_F(TabsTest, FullRecalcAsksFirstForALongLog)
{
    // With 1001 intervals the log reports that it needs a warning before a full recalculation.
    auto log = newLog(0, QStringLiteral("long"), 1001);
    ASSERT_TRUE(log->Warn());
    frmExplorer &w = openLog(log);

    // Answering No must stop the recalculation before any interval job is queued.
    shell.answers = {AnswerNo};
    w.FullRecalc();
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt,
              QStringLiteral("Recalculating this log may take a few minutes.\r\nDo you wish to continue?"));
    // The message box style combines the Yes/No buttons with the question icon.
    EXPECT_EQ(shell.messages[0].style, MsgYesNo + MsgQuestion);
    EXPECT_TRUE(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).empty());

    // A zoomed copy is recalculated with the opened log.
    auto copy = newLog(0, QStringLiteral("copy"), 3);
    // The zoomed copy is displayed while the opened log stays the one chosen in the tree.
    w.SetDisplayLog(copy);
    shell.answers = {AnswerYes};
    w.FullRecalc();
    // Two jobs after Yes: one for the opened log and one for the displayed copy, and both then
    // report that they are recalculating.
    EXPECT_EQ(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).size(), 2u);
    EXPECT_TRUE(log->IsRecalculating());
    EXPECT_TRUE(copy->IsRecalculating());
}

TEST_F(TabsTest, FullRecalcOfAShortLogRedrawsWithoutAsking)
{
    frmExplorer &w = openLog(newLog(0, QStringLiteral("short")));
    // The count is read at the current tab's index, so the comparison holds whichever tab the
    // short log opens on.
    const int before = fills[std::size_t(w.tabLog->Tab())];
    w.FullRecalc();
    // A log short enough to need no warning is recalculated without a question.
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_GT(fills[std::size_t(w.tabLog->Tab())], before) << "the new values draw the current tab";

    // After the reset no log is shown, and a recalculation must not throw.
    w.ResetControls();
    EXPECT_NO_THROW(w.FullRecalc());
}

} // namespace
