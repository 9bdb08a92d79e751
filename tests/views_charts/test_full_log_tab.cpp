// The Full Log tab of a real Explorer window: the chart of the displayed log, its
// note and legend with their switches, the log's note, the display-by choice,
// and a fill that waits on a box while the log announces new values.

#include "ChartsTesting.h"

#include "basStrings.h"

using namespace chartstest;

namespace {

// Site A has three one-minute intervals with SetSiteAValues applied, and only Leq and Lmax plotted
// on channel 1's chart 2.
class FullLogTabTest : public ChartsTest {
protected:
    static std::shared_ptr<clsLog> siteA()
    {
        auto log = minuteLog(QStringLiteral("Site A"), 3);
        SetSiteAValues(*log);
        plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax});
        return log;
    }
};

// The summary lines that come before the log's own note in the footnote, computed once for all
// tests.
const QString kSevenLines = SiteANoteLines();

TEST_F(FullLogTabTest, OpeningALogDrawsItsChartWithTheNote)
{
    auto log = siteA();
    frmExplorer &w = openLog(log);
    ASSERT_EQ(w.tabLog->Tab(), eTabFullLog);
    ASSERT_TRUE(w.IsTabDrawn(eTabFullLog));
    ChartControl *chart = w.chaTab(eTabFullLog);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->Title().Text, QStringLiteral("Site A"));
    EXPECT_EQ(columnLabels(*chart), QStringList({"LAeq", "Amax"}));
    EXPECT_EQ(rowLabels(*chart), QStringList({"09:00", "09:01", "09:02"}));
    EXPECT_NEAR(chart->Value(2, 2), 97.0, 1e-4);
    // The footnote is the summary lines followed directly by the log's note, here "Pump room".
    EXPECT_EQ(chart->FootnoteText(), kSevenLines + QStringLiteral("Pump room"));
    EXPECT_TRUE(chart->Footnote().WordWrap);
    EXPECT_TRUE(chart->ShowLegend());
    EXPECT_TRUE(shell.messages.isEmpty());
    // The commands of the tab's views are offered.
    EXPECT_TRUE(w.IsZoomSelectable());
    EXPECT_TRUE(w.IsCutIntervalSelectable());
}

TEST_F(FullLogTabTest, NoteSwitchActsOnTheFullLogTabOnly)
{
    frmExplorer &w = openLog(siteA());
    ChartControl *chart = w.chaTab(eTabFullLog);
    const QString note = chart->FootnoteText();

    // ToggleShowNote applies gBlnShowNote, set here directly, to the Full Log chart only while
    // that tab is current.
    w.gBlnShowNote = false;
    w.ToggleShowNote();
    EXPECT_TRUE(chart->FootnoteText().isEmpty());
    w.gBlnShowNote = true;
    w.ToggleShowNote();
    EXPECT_EQ(chart->FootnoteText(), note);

    clickTab(w, eTabCumulativeGraph);
    w.gBlnShowNote = false;
    w.ToggleShowNote();
    EXPECT_EQ(chart->FootnoteText(), note) << "another tab is current: nothing changes";
    // Back on the Full Log the note follows the switch.
    clickTab(w, eTabFullLog);
    // Redrawing the current tab picks up the switch that was changed while another tab was
    // current.
    w.tabLog_Click(-1);
    EXPECT_TRUE(chart->FootnoteText().isEmpty());
}

TEST_F(FullLogTabTest, LegendButtonTwiceRestoresBothCharts)
{
    frmExplorer &w = openLog(siteA());
    // The comparison tab's chart, as its first visit leaves it.
    auto *comparison = new ChartControl(w.tabLog);
    ASSERT_TRUE(w.chaTab.load(eTabCompareHPD, comparison));
    ChartControl *chart = w.chaTab(eTabFullLog);
    ASSERT_TRUE(w.cmdLegend->isVisible());

    // Each click flips gBlnShowLegend and applies it to both charts, so two clicks restore the
    // start.
    clickButton(w.cmdLegend);
    EXPECT_FALSE(w.gBlnShowLegend);
    EXPECT_FALSE(chart->ShowLegend());
    EXPECT_FALSE(comparison->ShowLegend());
    clickButton(w.cmdLegend);
    EXPECT_TRUE(w.gBlnShowLegend);
    EXPECT_TRUE(chart->ShowLegend());
    EXPECT_TRUE(comparison->ShowLegend());

    // A drawing follows the switch the window holds.
    clickButton(w.cmdLegend);
    w.tabLog_Click(-1);
    EXPECT_FALSE(chart->ShowLegend());
}

TEST_F(FullLogTabTest, SetNoteStoresTheOpenedLogsNoteAndRedraws)
{
    auto log = siteA();
    frmExplorer &w = openLog(log);
    ChartControl *chart = w.chaTab(eTabFullLog);

    // SetNote writes the opened log's Note and redraws the footnote at once, keeping the CR LF as
    // given.
    w.SetNote(QStringLiteral("Boiler house\r\nsecond shift"));
    EXPECT_EQ(log->Note, QStringLiteral("Boiler house\r\nsecond shift"));
    EXPECT_EQ(chart->FootnoteText(), kSevenLines + QStringLiteral("Boiler house\r\nsecond shift"));

    w.SetNote(QString());
    EXPECT_TRUE(log->Note.isEmpty());
    EXPECT_EQ(chart->FootnoteText(), kSevenLines) << "the summary lines stay";
}

TEST_F(FullLogTabTest, DisplayByParameterOrBandOnAnOctaveLog)
{
    auto log = minuteLog(QStringLiteral("Plant"), 2, clsLog::modeFullOctave());
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax});
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq, P::eLmax});
    frmExplorer &w = openLog(log);
    ChartControl *chart = w.chaTab(eTabFullLog);
    EXPECT_EQ(w.cboDisplayBy->currentText(), QStringLiteral("Default"));

    // A band entry gives each plotted parameter one column for that band.
    chooseDisplayBy(w, QStringLiteral("1k Hz (CHA)"));
    EXPECT_EQ(columnLabels(*chart), QStringList({"LAeq 1k Hz", "Amax 1k Hz"}));
    // Interval 1's Leq is 80 + 1 + the band index, and 1k Hz is band 7 (AP 0, 16 Hz 1, … 1k Hz 7).
    EXPECT_NEAR(chart->Value(1, 1), 81.0 + 7, 1e-4) << "the 1k band of interval 1";

    // Option 1 refills the combo with the plotted parameters after "Default".
    clickButton(w.optDisplayBy(1));
    EXPECT_EQ(comboTexts(w.cboDisplayBy), QStringList({"Default", "LAeq", "Amax"}));
    chooseDisplayBy(w, QStringLiteral("Amax"));
    EXPECT_EQ(chart->Title().Text, QStringLiteral("Plant - Amax"));
    // Shown by parameter, the columns are the bands: AP plus the 11 octave bands from 16 Hz to 16k
    // Hz, 12 in all.
    ASSERT_EQ(chart->ColumnCount(), 12);
    EXPECT_EQ(chart->ColumnLabelAt(1), QStringLiteral("AP"));
    EXPECT_EQ(chart->ColumnLabelAt(2), QStringLiteral("16 Hz"));
    EXPECT_EQ(chart->ColumnLabelAt(12), QStringLiteral("16k Hz"));
    // Column 12 is band 11 (16k Hz) of interval 2: Lmax 95 + 2 + 11 = 108.
    EXPECT_NEAR(chart->Value(2, 12), 95.0 + 2 + 11, 1e-4);
}

// A shell whose message box lets something happen while it is up, as a box's
// own event loop does.
class ShellWithEvents : public FakeShell {
public:
    // Before answering as FakeShell does, this runs whileShown, letting a test change state while
    // the box is up, as a real box's event loop would.
    qint16 showMessageBox(const QString &prompt, qint32 style, const QString &title) override
    {
        if (whileShown)
            whileShown();
        return FakeShell::showMessageBox(prompt, style, title);
    }
    std::function<void()> whileShown;
};

TEST_F(FullLogTabTest, NewValuesWhileTheFillAsksAreDrawnOnceAfter)
{
    ShellWithEvents asking;
    auto log = minuteLog(QStringLiteral("Long"), 151);
    log->objLogOptions.ChartStyle = P::eChartAs3D;
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
    int announced = 0;
    // announced counts boxes, so only the first box announces new values and later boxes leave the
    // log alone.
    asking.whileShown = [&] {
        // The log's recalculation ends while the 3D question is up.
        if (announced++ == 0)
            log->AmendedDisplayValues();
    };
    frmExplorer &w = openLog(log);
    // Right after opening there is only one box: the announcement made inside it did not start a
    // second fill there.
    ASSERT_EQ(asking.messages.size(), 1) << "the fill was not started again inside the box";
    EXPECT_EQ(asking.messages[0].prompt, LoadResStringEx(4542));
    // The redraw queued by the announcement shows a second box; QTRY waits up to 5 s for it.
    QTRY_COMPARE_WITH_TIMEOUT(asking.messages.size(), 2, 5000);
    // Handling the remaining events must bring no third box, so the new values caused exactly one
    // redraw.
    QCoreApplication::processEvents();
    EXPECT_EQ(asking.messages.size(), 2) << "one redraw after";
    EXPECT_EQ(w.chaTab(eTabFullLog)->RowCount(), 151);
    EXPECT_EQ(w.chaTab(eTabFullLog)->ChartType(), ChartLine3D);
}

} // namespace
