// The interval and cumulative graphs (tabs 2 and 3) of a real Explorer window:
// bars per parameter in dB or %, the "no data" case, the chosen interval, bars
// per band when displayed by parameter, and the display-by combo box.

#include "ChartsTesting.h"

#include "CorvexApplication.h"
#include "basStrings.h"

using namespace chartstest;

namespace {

const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0);

class GraphsTest : public ChartsTest {
protected:
    // The bars of a chart: each row's label and its values, column by column
    // ("-" for no value).
    static QStringList bars(const ChartControl &chart)
    {
        QStringList out;
        for (int r = 1; r <= chart.RowCount(); ++r) {
            QString row = chart.RowLabelAt(r);
            for (int c = 1; c <= chart.ColumnCount(); ++c)
                row += QLatin1Char('|') + (chart.IsNull(r, c) ? QStringLiteral("-") : QString::number(chart.Value(r, c)));
            out << row;
        }
        return out;
    }

    // The Cumulative (Graph) tab displayed by parameter: its list offers these
    // parameters after "Default", and one of them is chosen.
    static void showCumulativeByParameter(frmExplorer &w, const QStringList &offered, const QString &chosen)
    {
        clickTab(w, eTabCumulativeGraph);
        clickButton(w.optDisplayBy(1));
        ASSERT_EQ(comboTexts(w.cboDisplayBy), QStringList{QStringLiteral("Default")} + offered);
        chooseDisplayBy(w, chosen);
    }
};

TEST_F(GraphsTest, CumulativeGraphInPercentTakesDosesAndPa2h)
{
    auto log = minuteLog(QStringLiteral("Site A"), 3);
    log->DoseETCumA().setValue(107.2f);
    log->DoseMTCumA().setValue(53.6f);
    log->Pa2hCumA().setValue(1.36f);
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq, P::eDoseET, P::eDoseMT, P::ePa2Hr});
    frmExplorer &w = openLog(log);
    clickTab(w, eTabCumulativeGraph);
    ChartControl *chart = w.chaTab(eTabCumulativeGraph);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(bars(*chart), QStringList({"LAeq|85", "|0", "|0", "|0", "|0", "|0", "|0", "|0"}));
    EXPECT_EQ(chart->Axis(1).Title, QStringLiteral("dB"));
    EXPECT_EQ(chart->Axis(1).LabelFont.Color, kBlue);
    EXPECT_TRUE(chart->Axis(2).Hide);

    clickButton(w.optDisplayBy(3));
    EXPECT_TRUE(chart->IsBarChart());
    EXPECT_FALSE(chart->ShowLegend());
    EXPECT_EQ(chart->Title().Text, QStringLiteral("Site A"));
    EXPECT_EQ(chart->Title().Font.Color, QColor(Qt::black));
    // Each row's bar in its group's slot; the other slot is none (no bar, nor
    // a 0 copied).
    EXPECT_EQ(bars(*chart), QStringList({"Dose %(ET)|107.2|-", "Dose %(MT)|53.6|-", "Pa2Hr|-|1.36", "|0|0"}));
    EXPECT_FALSE(chart->Series(1).SecondaryAxis);
    EXPECT_TRUE(chart->Series(2).SecondaryAxis);
    EXPECT_FALSE(chart->Axis(2).Hide);
    EXPECT_EQ(chart->Axis(1).Title, QStringLiteral("%"));
    EXPECT_EQ(chart->Axis(2).Title, QStringLiteral("Pa2Hrs"));
    EXPECT_EQ(chart->Axis(1).LabelFont.Color, kRed);
    EXPECT_EQ(chart->Axis(2).LabelFont.Color, kGreen);
    EXPECT_EQ(chart->Axis(1).GridStyle, ChartPenSolid);
    EXPECT_EQ(chart->Axis(2).GridStyle, ChartPenNone);
    EXPECT_TRUE(chart->Axis(0).Title.isEmpty());
    EXPECT_EQ(chart->Axis(0).DivisionsPerLabel, 1);
    EXPECT_EQ(chart->Series(1).FillColor, kBlue);
    EXPECT_EQ(chart->Series(2).FillColor, QColor(96, 0, 128));
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(GraphsTest, NothingToShowHidesTheChartUntilThereIs)
{
    const struct {
        const char *what;
        std::initializer_list<qint16> plotted;
        QStringList expected;   // in "%"
    } cases[] = {
        {"neither dose nor Pa2h", {P::eLeq}, {}},
        {"Pa2h only: one group", {P::eLeq, P::ePa2Hr}, {"Pa2Hr|1.36", "|0", "|0", "|0", "|0", "|0", "|0", "|0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        auto log = minuteLog(QStringLiteral("Site A"), 3);
        log->Pa2hCumA().setValue(1.36f);
        plotOnly(log->objLogOptions, 1, 1, c.plotted);
        frmExplorer &w = openLog(log);
        clickTab(w, eTabCumulativeGraph);
        ChartControl *chart = w.chaTab(eTabCumulativeGraph);
        clickButton(w.optDisplayBy(3));
        if (c.expected.isEmpty()) {
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Sorry, there is no available data to display."));
            EXPECT_EQ(shell.messages[0].style, MsgOkOnly);
            EXPECT_FALSE(chart->isVisible());
            clickButton(w.optDisplayBy(2));
            EXPECT_TRUE(chart->isVisible()) << "levels to show again";
            EXPECT_EQ(chart->RowLabelAt(1), QStringLiteral("LAeq"));
        } else {
            EXPECT_TRUE(shell.messages.isEmpty());
            EXPECT_EQ(bars(*chart), c.expected);
            EXPECT_EQ(chart->Axis(1).Title, QStringLiteral("Pa2Hrs"));
            EXPECT_EQ(chart->Axis(1).LabelFont.Color, kBlue);
            EXPECT_TRUE(chart->Axis(2).Hide);
        }
    }
}

TEST_F(GraphsTest, IntervalGraphDrawsTheIntervalChosenInTheList)
{
    auto log = minuteLog(QStringLiteral("Site A"), 3);
    log->LogIntervals.CutIntervals << QStringLiteral("2~2");
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax, P::eDoseET, P::eDoseMT});
    frmExplorer &w = openLog(log);
    clickTab(w, eTabIntervalsGraph);
    ChartControl *chart = w.chaTab(eTabIntervalsGraph);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(w.lstInterval->isVisible());
    EXPECT_EQ(lines(w.lstInterval), QStringList({"09:00:00 (05/03)", "09:01:00 (05/03)", "09:02:00 (05/03)"}));
    EXPECT_EQ(bars(*chart), QStringList({"LAeq|81", "Amax|96", "|0", "|0", "|0", "|0", "|0", "|0"}))
        << "three level bars padded to eight";
    EXPECT_EQ(chart->Axis(0).Title, QStringLiteral("Interval Time: 09:00:00"));

    clickLine(w.lstInterval, 1);
    EXPECT_EQ(chart->Title().Text, QStringLiteral("Site A - (EXCLUDED INTERVAL)"));
    EXPECT_EQ(chart->Title().Font.Color, kRed);
    EXPECT_EQ(chart->Axis(0).Title, QStringLiteral("Interval Time: 09:01:00"));
    clickLine(w.lstInterval, 2);
    EXPECT_EQ(chart->Title().Text, QStringLiteral("Site A"));
    EXPECT_EQ(chart->Title().Font.Color, QColor(Qt::black));
    EXPECT_EQ(chart->RowLabelAt(1), QStringLiteral("LAeq"));
    EXPECT_NEAR(chart->Value(1, 1), 83.0, 1e-4);

    // An interval has no measured-time dose: its bar is left out, not an error.
    clickButton(w.optDisplayBy(3));
    EXPECT_EQ(bars(*chart), QStringList({"Dose %(ET)|3", "Dose %(MT)|-", "|0", "|0", "|0", "|0", "|0", "|0"}));
    EXPECT_TRUE(shell.messages.isEmpty());

    // Without a chosen line the chart stays as it was.
    w.lstInterval->clearSelection();
    w.lstInterval->setCurrentRow(-1);
    w.tabLog_Click(-1);
    EXPECT_EQ(chart->RowLabelAt(1), QStringLiteral("Dose %(ET)"));
}

// The empty line of an interval that could not be loaded drew bars of 0 dB at
// "Interval Time: 00:00:00". A missing interval has no value: every bar is a
// gap, and there is no time to name.
TEST_F(GraphsTest, AMissingIntervalDrawsGapsAtNoTime)
{
    auto log = minuteLog(QStringLiteral("Site A"), 3);
    log->LogIntervals.Record(2) = NotLoadedRecord();
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax, P::eDoseET});
    frmExplorer &w = openLog(log);
    clickTab(w, eTabIntervalsGraph);
    ChartControl *chart = w.chaTab(eTabIntervalsGraph);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(lines(w.lstInterval), QStringList({"09:00:00 (05/03)", QString(), "09:02:00 (05/03)"}));
    clickLine(w.lstInterval, 1);
    EXPECT_EQ(bars(*chart), QStringList({"LAeq|-", "Amax|-", "|0", "|0", "|0", "|0", "|0", "|0"}));
    EXPECT_EQ(chart->Axis(0).Title, QStringLiteral("Interval Time:"));
    clickButton(w.optDisplayBy(3));
    EXPECT_EQ(bars(*chart), QStringList({"Dose %(ET)|-", "|0", "|0", "|0", "|0", "|0", "|0", "|0"}));
    clickLine(w.lstInterval, 2);
    EXPECT_EQ(bars(*chart), QStringList({"Dose %(ET)|3", "|0", "|0", "|0", "|0", "|0", "|0", "|0"}));
    EXPECT_EQ(chart->Axis(0).Title, QStringLiteral("Interval Time: 09:02:00"));
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(GraphsTest, ByParameterOnAThirdOctaveLogDrawsEveryBand)
{
    auto log = minuteLog(QStringLiteral("Plant"), 2, clsLog::modeThirdOctave());
    // A band the log has no level in (held as 0).
    log->LeqCumA(10).setValue(0);
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq, P::eLmin});
    frmExplorer &w = openLog(log);
    ASSERT_NO_FATAL_FAILURE(showCumulativeByParameter(w, {"LAeq", "Amin"}, QStringLiteral("LAeq")));

    ChartControl *chart = w.chaTab(eTabCumulativeGraph);
    const QStringList labels = rowLabels(*chart);
    ASSERT_EQ(labels.size(), 34);
    EXPECT_EQ(labels.first(), QStringLiteral("AP"));
    EXPECT_EQ(labels[1], QStringLiteral("12.5 Hz"));
    EXPECT_EQ(labels.last(), QStringLiteral("20k Hz"));
    EXPECT_NEAR(chart->Value(34, 1), 85.0 + 33, 1e-4);
    EXPECT_TRUE(chart->IsNull(11, 1)) << "a band of none drawn at " << chart->Value(11, 1) << " dB";
    EXPECT_FALSE(chart->IsNull(10, 1));
    EXPECT_EQ(chart->Axis(1).Title, QStringLiteral("dB"));

    // The interval graph draws the chosen interval's bands.
    clickTab(w, eTabIntervalsGraph);
    chart = w.chaTab(eTabIntervalsGraph);
    ASSERT_EQ(chart->RowCount(), 34);
    EXPECT_NEAR(chart->Value(2, 1), 81.0 + 1, 1e-4);
}

TEST_F(GraphsTest, DisplayByComboListsBandsOrPlottedLevelParameters)
{
    auto log = minuteLog(QStringLiteral("Plant"), 2, clsLog::modeFullOctave());
    log->setLnNumberA(2, 90);
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq, P::eLmax, P::ePeak, P::eLn2, P::eDoseET});
    frmExplorer &w = openLog(log);
    EXPECT_EQ(comboTexts(w.cboDisplayBy),
              QStringList({"Default", "16 Hz (CHA)", "31.5 Hz (CHA)", "63 Hz (CHA)", "125 Hz (CHA)", "250 Hz (CHA)",
                           "500 Hz (CHA)", "1k Hz (CHA)", "2k Hz (CHA)", "4k Hz (CHA)", "8k Hz (CHA)",
                           "16k Hz (CHA)"}));
    clickButton(w.optDisplayBy(1));
    EXPECT_EQ(comboTexts(w.cboDisplayBy), QStringList({"Default", "LAeq", "Amax", "L90"}));
    EXPECT_EQ(w.cboDisplayBy->currentIndex(), 0);
}

// Displayed by parameter, a whole-log Ln the log shows blank (a range left
// out) is no bar in any band: nothing a copy could take for 0 dB.
TEST_F(GraphsTest, ByParameterABlankLnIsNoBar)
{
    auto log = minuteLog(QStringLiteral("Plant"), 3, clsLog::modeFullOctave());
    log->setLnNumberA(2, 90);
    for (int b = 0; b <= log->LastBand(); ++b)
        log->LnCumA(2, b).setValue(70.0f + float(b));
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq, P::eLn2});
    frmExplorer &w = openLog(log);
    ASSERT_NO_FATAL_FAILURE(showCumulativeByParameter(w, {"LAeq", "L90"}, QStringLiteral("L90")));
    ChartControl *chart = w.chaTab(eTabCumulativeGraph);
    ASSERT_EQ(chart->RowCount(), log->LastBand() + 1);
    EXPECT_FALSE(chart->IsNull(1, 1));
    EXPECT_EQ(chart->Value(1, 1), 70.0);

    log->LogIntervals.CutIntervals << QStringLiteral("3~3");
    log->AmendedDisplayValues();
    clickTab(w, eTabCumulativeData);
    ASSERT_NO_FATAL_FAILURE(showCumulativeByParameter(w, {"LAeq", "L90"}, QStringLiteral("L90")));
    ASSERT_EQ(chart->RowCount(), log->LastBand() + 1);
    for (int r = 1; r <= chart->RowCount(); ++r)
        EXPECT_TRUE(chart->IsNull(r, 1)) << chart->RowLabelAt(r).toStdString() << " drawn as " << chart->Value(r, 1);
}

// What a Tavera meter measures depends on its variant and location: the rules
// decide the bars, and the log keeps its own flags.
TEST_F(GraphsTest, TaveraRulesDecideTheBars)
{
    auto log = minuteLog(QStringLiteral("Yard"), 3, clsLog::modeBroadband(), QStringLiteral("Tavera S"));
    log->setLocationType(QStringLiteral("Environmental"));
    log->PeakCumA().setValue(120.0f);
    log->SELCumA().setValue(110.0f);
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq, P::ePeak, P::eLe_Sel});
    // A log of no dose whose end is not known: its views open without an error.
    const qint64 errors = EventHandlerErrorCount();
    frmExplorer &w = openLog(log);
    clickTab(w, eTabCumulativeGraph);
    EXPECT_EQ(EventHandlerErrorCount(), errors) << LastEventHandlerError().toStdString();
    EXPECT_EQ(rowLabels(*w.chaTab(eTabCumulativeGraph)).first(), QStringLiteral("LAeq"));
    EXPECT_EQ(bars(*w.chaTab(eTabCumulativeGraph)).mid(0, 2), QStringList({"LAeq|85", "|0"}))
        << "an S model reports neither peak nor LE";
    EXPECT_TRUE(log->objLogOptions.Plottable(1, 1, P::ePeak));
}

// A band chosen by frequency names channel A's bars; channel B's bars show its
// overall values under their own captions.
TEST_F(GraphsTest, ABandChoiceCaptionsChannelABarsOnly)
{
    auto log = minuteLog(QStringLiteral("Plant"), 2, clsLog::modeFullOctave());
    log->IsChannelBOn = true;
    log->setFreqWeightB(QStringLiteral("C"));
    log->LeqCumB.setValue(93.0f);
    plotOnly(log->objLogOptions, 1, 1, {P::eLeq});
    plotOnly(log->objLogOptions, 2, 1, {P::eLeq});
    frmExplorer &w = openLog(log);
    clickTab(w, eTabCumulativeGraph);
    chooseDisplayBy(w, QStringLiteral("1k Hz (CHA)"));
    ChartControl *chart = w.chaTab(eTabCumulativeGraph);
    EXPECT_EQ(chart->RowLabelAt(1), QStringLiteral("LAeq 1k Hz (CHA)"));
    EXPECT_EQ(chart->RowLabelAt(2), QStringLiteral("LCeq (CHB)"));
    EXPECT_NEAR(chart->Value(1, 1), 85.0 + 7, 1e-4);
    EXPECT_NEAR(chart->Value(2, 1), 93.0, 1e-4);
}

} // namespace
