// The interval lists and the zoom of a real Explorer window: the lists' lines,
// the zoom panel's range and Apply on each kind of tab (asked, recalculated
// unasked, nothing), the wait for a zoomed copy's values, and the interval
// wizard run on a zoomed window.

#include "ChartsTesting.h"

#include "DialogTesting.h"
#include "DuringWait.h"
#include "basStrings.h"
#include "frmCutIntervals.h"

#include <QGroupBox>
#include <QLabel>

using namespace chartstest;

namespace {

// Fixture that opens the log in a real Explorer window; windows, host.windows and gColFiles are
// cleared between loop cases, so the next case opens a fresh window for the same log.
class ZoomTest : public ChartsTest {
protected:
    // 20 one-minute intervals from 09:00, the zoom panel shown on `tab`.
    frmExplorer &zoomWindow(int tab, qint16 mode = clsLog::modeBroadband())
    {
        log = minuteLog(QStringLiteral("Site A"), 20, mode);
        plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
        plotOnly(log->objLogOptions, 1, 1, {P::eLeq});
        frmExplorer &w = openLog(log);
        // openLog opens on the window's current tab, so a click is needed only for another tab.
        if (tab != w.tabLog->Tab())
            clickTab(w, tab);
        // The flag and ShowControls together make fraZoom visible, which zoom asserts.
        w.gBlnShowZoomPanel = true;
        w.ShowControls();
        return w;
    }

    // Chooses "Time" from line `from` to line `to` (0-based) and presses Apply.
    static void zoom(frmExplorer &w, int from, int to)
    {
        ASSERT_TRUE(w.fraZoom->isVisible());
        // optZoom(1) enables both lists; optZoom(0) is the whole-log choice, with the lists
        // disabled.
        clickButton(w.optZoom(1));
        clickLine(w.lstZoom(0), from);
        clickLine(w.lstZoom(1), to);
        clickButton(w.cmdApplyZoom);
    }

    static std::vector<FakeIntervalWorker::Call> recalcs()
    {
        // Only RecalcIntervals jobs given to the fake worker; an empty result means no
        // recalculation was started.
        return FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    }

    // Shared with the window; the tests compare mObjLog and mObjDisplayLog to it by pointer.
    std::shared_ptr<clsLog> log;
};

TEST_F(ZoomTest, ListsShowEveryIntervalAndTheZoomStartsAtAll)
{
    frmExplorer &w = zoomWindow(eTabFullLog);
    const QStringList all = lines(w.lstInterval);
    ASSERT_EQ(all.size(), 20);
    EXPECT_EQ(all.first(), QStringLiteral("09:00:00 (05/03)"));
    EXPECT_EQ(all.last(), QStringLiteral("09:19:00 (05/03)"));
    EXPECT_EQ(lines(w.lstZoom(0)), all);
    EXPECT_EQ(lines(w.lstZoom(1)), all);
    EXPECT_EQ(w.lstInterval->currentRow(), 0);
    EXPECT_EQ(w.lstZoom(0)->currentRow(), 0);
    // The "to" list starts on the last line, so the first Apply with unchanged lists covers the
    // whole log.
    EXPECT_EQ(w.lstZoom(1)->currentRow(), 19);
    EXPECT_TRUE(w.optZoom(0)->isChecked());
    for (int i = 0; i <= 1; ++i) {
        EXPECT_FALSE(w.lstZoom(i)->isEnabled());
        EXPECT_FALSE(w.lblZoom(i)->isEnabled());
    }
    clickButton(w.optZoom(1));
    for (int i = 0; i <= 1; ++i) {
        EXPECT_TRUE(w.lstZoom(i)->isEnabled());
        EXPECT_TRUE(w.lblZoom(i)->isEnabled());
    }
    clickButton(w.optZoom(0));
    EXPECT_FALSE(w.lstZoom(0)->isEnabled());
}

TEST_F(ZoomTest, ZoomOnTheIntervalGraphAsksAndShowsACopy)
{
    const struct {
        const char *what;
        int chosen;         // the interval list's line before the zoom
        int chosenAfter;    // and after
    } cases[] = {
        {"the chosen interval lies in the range", 5, 1},
        {"it does not: the first line", 12, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        // No to the recalculation question means the copy is shown without any worker call.
        shell.answers = {AnswerNo};
        frmExplorer &w = zoomWindow(eTabIntervalsGraph);
        clickLine(w.lstInterval, c.chosen);
        zoom(w, 4, 7);

        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Recalculate cumulative data?"));
        EXPECT_EQ(shell.messages[0].style, 292);
        EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro")) << "the application's title";
        EXPECT_TRUE(recalcs().empty());

        const std::shared_ptr<clsLog> shown = w.mObjDisplayLog();
        // The shown log is a new copy; the opened log stays the window's log.
        ASSERT_NE(shown, log);
        EXPECT_EQ(w.mObjLog(), log) << "the opened log stays";
        EXPECT_TRUE(shown->IsZoomed);
        EXPECT_TRUE(shown->IsParent5Mins);
        EXPECT_EQ(shown->LogIntervals.Count(), 4);
        EXPECT_EQ(lines(w.lstInterval), QStringList({"09:04:00 (05/03)", "09:05:00 (05/03)", "09:06:00 (05/03)",
                                                     "09:07:00 (05/03)"}));
        EXPECT_EQ(w.lstInterval->currentRow(), c.chosenAfter);
        EXPECT_EQ(w.lstZoom(0)->count(), 20) << "the zoom lists keep the opened log";
        EXPECT_FALSE(w.gBlnShowZoomPanel);
        EXPECT_FALSE(w.fraZoom->isVisible());
        // The axis title takes the first 8 characters of the chosen line, its HH:MM:SS part.
        EXPECT_EQ(w.chaTab(eTabIntervalsGraph)->Axis(0).Title,
                  QStringLiteral("Interval Time: ") + w.lstInterval->currentText().left(8));
        windows.clear();
        host.windows.clear();
        gColFiles.clear();
    }
}

TEST_F(ZoomTest, RangesThatMakeNoCopy)
{
    const QString invalid = LoadResStringEx(4541);
    // "From" after "To" gives this message and keeps the panel, while choosing the whole log makes
    // no copy and quietly closes the panel.
    ASSERT_EQ(invalid, QStringLiteral("The selected interval range is invalid"));
    const struct {
        const char *what;
        int from, to;
        bool message;
    } cases[] = {
        {"From after To", 7, 4, true},
        {"the whole log", 0, 19, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        frmExplorer &w = zoomWindow(eTabFullLog);
        zoom(w, c.from, c.to);
        EXPECT_EQ(w.mObjDisplayLog(), log);
        if (c.message) {
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages[0].prompt, invalid);
            EXPECT_EQ(shell.messages[0].style, MsgExclamation);
            EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
            EXPECT_TRUE(w.fraZoom->isVisible()) << "the panel stays for another choice";
        } else {
            EXPECT_TRUE(shell.messages.isEmpty());
            EXPECT_FALSE(w.fraZoom->isVisible());
            EXPECT_EQ(w.lstInterval->count(), 20);
        }
        windows.clear();
        host.windows.clear();
        gColFiles.clear();
    }
}

TEST_F(ZoomTest, CumulativeTabRecalculatesTheCopyUnaskedAndWaitsForIt)
{
    frmExplorer &w = zoomWindow(eTabCumulativeGraph);
    const std::shared_ptr<clsLog> before = w.mObjDisplayLog();
    int appliedWhileWaiting = -1;
    // The first function is polled while Apply waits; once a recalculation is requested, the
    // second function runs once, and answer.done() reports that it ran.
    DuringWait answer([] { return !recalcs().empty(); },
                      [&] {
                          // Apply again while the copy is recalculated: not taken.
                          clickButton(w.cmdApplyZoom);
                          // A second Apply during the wait starts no second recalculation: the
                          // count stays at 1.
                          appliedWhileWaiting = int(recalcs().size());
                          EXPECT_EQ(w.mObjDisplayLog(), before) << "nothing shown before the values";
                          const auto call = recalcs().front();
                          CumulativeResults cumulative;
                          cumulative.LeqCumA = {77.0f};
                          // Sends the requested intervals back with a cumulative LeqA of 77, which
                          // ends the wait.
                          call.worker->emitRecalcResults(call.recalc.PrevLogIntervals.copy(), cumulative);
                      });
    zoom(w, 4, 7);
    ASSERT_TRUE(answer.done());
    EXPECT_TRUE(shell.messages.isEmpty()) << "the cumulative tab does not ask";
    EXPECT_EQ(appliedWhileWaiting, 1);
    ASSERT_EQ(recalcs().size(), 1u);
    EXPECT_EQ(recalcs()[0].recalc.iCalcMode, 2);
    // The recalculation gets only the four zoomed intervals.
    EXPECT_EQ(recalcs()[0].recalc.PrevLogIntervals.size(), 4u);

    const std::shared_ptr<clsLog> shown = w.mObjDisplayLog();
    ASSERT_NE(shown, log);
    EXPECT_EQ(shown->LogIntervals.Count(), 4);
    EXPECT_FALSE(shown->IsRecalculating());
    ChartControl *chart = w.chaTab(eTabCumulativeGraph);
    EXPECT_EQ(chart->RowLabelAt(1), QStringLiteral("LAeq"));
    // Compared with the copy's value, not with 77, because the value shown is the copy's own
    // calculated one.
    EXPECT_NEAR(chart->Value(1, 1), shown->LeqCumA(0).CalcValue(), 1e-4) << "the copy's own value";
}

TEST_F(ZoomTest, OtherTabsTakeNoZoom)
{
    frmExplorer &w = zoomWindow(eTabFullLog, clsLog::modeFullOctave());
    clickButton(w.optZoom(1));
    clickLine(w.lstZoom(0), 4);
    clickLine(w.lstZoom(1), 7);
    // A chosen range does not carry over to the noise rating tab, which takes no zoom, so Apply
    // changes nothing.
    clickTab(w, eTabNoiseRating);
    EXPECT_FALSE(w.IsZoomSelectable());
    w.cmdApplyZoom->click();
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(w.mObjDisplayLog(), log);
}

// The wizard works on the opened log: a window showing a zoomed copy shows the
// whole log again, with the interval list of that log.
TEST_F(ZoomTest, WizardOnAZoomedWindowListsTheOpenedLogAgain)
{
    shell.answers = {AnswerNo};
    frmExplorer &w = zoomWindow(eTabIntervalsGraph);
    zoom(w, 4, 7);
    ASSERT_EQ(w.lstInterval->count(), 4);

    dlgtest::whenShown<frmCutIntervals>([](frmCutIntervals &wizard) {
        // The window's first run starts on the welcome page.
        dlgtest::click(dlgtest::control<QAbstractButton>(wizard, QStringLiteral("cmdFinish")));
        // Row 1 of both lists is the second interval of the opened log, not of the four-interval
        // copy, which gives the range "2~2" checked below.
        dlgtest::click(dlgtest::control<QAbstractButton>(wizard, QStringLiteral("optInclude_1")));
        for (int list = 0; list <= 1; ++list) {
            auto *view = dlgtest::control<QListView>(wizard, QStringLiteral("lstIntervals_%1").arg(list));
            const QModelIndex at = view->model()->index(1, 0);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        }
        dlgtest::click(dlgtest::control<QAbstractButton>(wizard, QStringLiteral("cmdFinish")));
    });
    EXPECT_TRUE(w.CutIntervalWizard());
    // The cut is stored on the opened log, and the window goes back to showing that log with all
    // 20 lines and the zoom reset.
    EXPECT_EQ(log->LogIntervals.CutIntervals, QStringList{QStringLiteral("2~2")});
    EXPECT_EQ(w.mObjDisplayLog(), log);
    EXPECT_EQ(lines(w.lstInterval), lines(w.lstZoom(0)));
    EXPECT_EQ(w.lstInterval->count(), 20);
    EXPECT_EQ(w.lstInterval->currentRow(), 0);
    EXPECT_TRUE(w.optZoom(0)->isChecked());
    ASSERT_EQ(recalcs().size(), 1u);
    EXPECT_EQ(recalcs()[0].recalc.iCalcMode, 4);

    // The second run in this window skips the welcome page; Cancel changes nothing.
    dlgtest::whenShown<frmCutIntervals>([](frmCutIntervals &wizard) {
        EXPECT_TRUE(dlgtest::control<QWidget>(wizard, QStringLiteral("welcomePage"))->isHidden());
        dlgtest::click(dlgtest::control<QAbstractButton>(wizard, QStringLiteral("cmdCancel")));
    });
    // Cancel returns false and starts no further recalculation.
    EXPECT_FALSE(w.CutIntervalWizard());
    EXPECT_EQ(recalcs().size(), 1u);
}

} // namespace
