// The log chart drawn on a bare chart, as the Full Log tab and the printed report
// draw it: series and captions, the gaps of cut intervals, the axes, the time
// labels, the 3D question, band mode, long logs and the series colours.

#include "ViewsLogicTesting.h"

#include "ChartControl.h"
#include "FakeShell.h"
#include "ChartStyle.h"
#include "basChartDrawing.h"
#include "basStrings.h"

#include <QStringList>
#include <cmath>
#include <QTest>
#include <qcustomplot.h>

namespace {

using P = clsLogOptions;

// Fixture for drawing logs built in memory onto a ChartControl through DrawLogChart; the FakeShell
// field records each message box in shell.messages and replies from shell.answers, so a test can
// check that nothing was asked or exactly what was asked.
class LogChartDrawingTest : public ViewsLogicTest {
protected:
    // `count` intervals of `interval` seconds from 09:00; interval i has Leq
    // 84 + i, Lmax 94 + i, a dose of 9 + i % and L10 69 + i.
    std::unique_ptr<clsLog> logOf(int count, const QString &insName = QStringLiteral("TK120"), qint32 interval = 60)
    {
        // The instrument name passed in changes which Ln columns a drawing yields: compare
        // MetersKeepingLnPerIntervalDrawBothLnLines with SeriesValuesGapsAndAxes.
        auto log = makeLog(clsLog::modeBroadband(), insName);
        log->Name = QStringLiteral("Site A");
        log->Interval = interval;
        for (int i = 1; i <= count; ++i) {
            // Sample times count seconds from midnight: 9 * 3600 = 32400 is 09:00, so with 60 s
            // intervals the third starts at 32520 and is labelled 09:02.
            clsLogInterval item = newInterval(*log, 9 * 3600 + interval * (i - 1));
            // Index 0 is the overall value; for i = 1 this gives Leq 85, Lmax 95, dose 10 and L10
            // 70, the first row the tests expect.
            item.LeqA(0).setValue(84.0f + float(i));
            item.LmaxA(0).setValue(94.0f + float(i));
            item.DoseA.setValue(9.0f + float(i));
            item.LnA(1, 0).setValue(69.0f + float(i));
            log->LogIntervals.Add(item);
        }
        // Slot 1 is set to L10, and 88.2 is the whole log's L10; it appears in every row of an L10
        // column only when no interval is left out.
        log->setLnNumberA(1, 10);
        log->LnCumA(1, 0).setValue(88.2f);
        // Clears every plot choice, so each test turns on only the series it checks.
        plotNothing(log->objLogOptions);
        return log;
    }

    // The brief's chart: three intervals, the second cut out; Leq, Lmax and
    // Dose %(ET) on the interval chart, Ln slot 1 (L10) on the cumulative chart.
    std::unique_ptr<clsLog> threeIntervals(const QString &insName)
    {
        auto log = logOf(3, insName);
        // A cut range is written as "first~last", 1-based, so this leaves out interval 2 only.
        log->LogIntervals.CutIntervals << QStringLiteral("2~2");
        plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax, P::eDoseET});
        plotOnly(log->objLogOptions, 1, 1, {P::eLn1});
        return log;
    }

    // Column captions in order, read from the drawn chart.
    static QStringList columns(const ChartControl &chart) { return ColumnLabels(chart); }
    static QStringList rows(const ChartControl &chart) { return RowLabels(chart); }

    FakeShell shell;
};

TEST_F(LogChartDrawingTest, SeriesValuesGapsAndAxes)
{
    auto log = threeIntervals(QStringLiteral("TK120"));
    // The line width is passed to every series unchanged (see the PenWidth check below).
    log->objLogOptions.ChartLineWidth = 40;
    ChartControl chart;
    // The arguments are forPrint, the log and the target chart; the result is false only when a
    // drawing is refused (see ThreeDStyleAsksBeforeALongScreenDrawing).
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));

    // The interval chart's choices come first, then the cumulative chart's L10, in the order they
    // were chosen.
    EXPECT_EQ(columns(chart), QStringList({"LAeq", "Amax", "Dose %(ET)", "L10"}));
    // A cut interval keeps its row and its time label; only its values are null.
    EXPECT_EQ(rows(chart), QStringList({"09:00", "09:01", "09:02"}));
    EXPECT_EQ(chart.Title().Text, QStringLiteral("Site A"));
    EXPECT_TRUE(chart.Title().WordWrap);
    EXPECT_EQ(chart.ChartType(), ChartLine2D);
    EXPECT_TRUE(chart.ShowLegend());
    EXPECT_EQ(chart.Legend().Location, ChartLocationRight);
    EXPECT_TRUE(chart.Repaint());

    // Interval 1 gives 84 + 1, 94 + 1 and 9 + 1; interval 3 gives 87, 97 and 12.
    const double row1[] = {85.0, 95.0, 10.0};
    const double row3[] = {87.0, 97.0, 12.0};
    for (int c = 1; c <= 4; ++c) {
        // The whole log's L10 is no value of the intervals kept: no line while
        // an interval is left out.
        if (c == 4) {
            for (int r = 1; r <= 3; ++r)
                EXPECT_TRUE(chart.IsNull(r, c)) << r;
        } else {
            EXPECT_NEAR(chart.Value(1, c), row1[c - 1], 1e-4) << c;
            EXPECT_TRUE(chart.IsNull(2, c)) << "the cut interval is a gap in series " << c;
            EXPECT_NEAR(chart.Value(3, c), row3[c - 1], 1e-4) << c;
        }
        EXPECT_EQ(chart.Series(c).PenWidth, 40);
        EXPECT_TRUE(chart.Series(c).ShowLine);
        EXPECT_EQ(chart.Series(c).SecondaryAxis, c == 3) << "only the dose is read against the % axis";
    }
    // No range left out: it runs across every interval once drawn again.
    log->LogIntervals.CutIntervals.clear();
    // Drawing again into the same chart replaces its rows and columns.
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    for (int r = 1; r <= 3; ++r)
        EXPECT_NEAR(chart.Value(r, 4), 88.2, 1e-4) << r;

    // Axis 0 is the time axis, axis 1 the primary dB axis and axis 2 the secondary % axis. Axis 2
    // is shown here because dB and % series are mixed.
    EXPECT_EQ(chart.Axis(0).Title, QStringLiteral("Time"));
    EXPECT_FALSE(chart.Axis(0).CategoryAuto);
    EXPECT_EQ(chart.Axis(0).DivisionsPerLabel, 0);
    EXPECT_EQ(chart.Axis(0).LabelOrientation, ChartTextUpward);
    EXPECT_EQ(chart.Axis(0).GridStyle, ChartPenDotted);
    EXPECT_EQ(chart.Axis(1).Title, QStringLiteral("dB"));
    EXPECT_EQ(chart.Axis(1).GridStyle, ChartPenDotted);
    EXPECT_EQ(chart.Axis(2).Title, QStringLiteral("%"));
    EXPECT_EQ(chart.Axis(2).GridStyle, ChartPenNone);
    EXPECT_FALSE(chart.Axis(2).Hide);
    for (int a = 1; a <= 2; ++a) {
        // A minimum and maximum of both 0 mean the scale is automatic.
        EXPECT_EQ(chart.Axis(a).Minimum, 0) << "automatic scale";
        EXPECT_EQ(chart.Axis(a).Maximum, 0);
    }
    // A screen drawing sets the footnote font itself; a print drawing keeps the caller's font (see
    // ForPrintIgnoresTheDisplayChoiceAndNamesTheWeighting).
    EXPECT_EQ(chart.Footnote().Font.Name, QStringLiteral("Courier New"));
    EXPECT_TRUE(shell.messages.isEmpty());
}

// An interval whose range could not be loaded is a gap in every series. The
// whole log's L10, drawn across the intervals, went on over it where the
// intervals' own series had a gap; the line drawn from the chart has the gap too.
TEST_F(LogChartDrawingTest, AMissingIntervalIsAGapInEverySeriesTheLogsOwnLinesToo)
{
    auto log = logOf(3);
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax, P::eDoseET});
    plotOnly(log->objLogOptions, 1, 1, {P::eLn1});
    // Record 2 is swapped for a record marked as not loaded, while its slot in the log stays.
    log->LogIntervals.Record(2) = NotLoadedRecord();
    ChartControl chart;
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    ASSERT_EQ(columns(chart), QStringList({"LAeq", "Amax", "Dose %(ET)", "L10"}));
    // A missing interval has no time label, unlike a cut one.
    EXPECT_EQ(rows(chart), QStringList({"09:00", QString(), "09:02"}));
    // No cut range here, so the whole log's L10 of 88.2 fills the rows either side of the gap.
    const double row1[] = {85.0, 95.0, 10.0, 88.2};
    const double row3[] = {87.0, 97.0, 12.0, 88.2};
    // Refresh builds the QCustomPlot graphs from the chart's rows, so it must come before the
    // plottables are read.
    chart.Refresh();
    for (int c = 1; c <= 4; ++c) {
        EXPECT_NEAR(chart.Value(1, c), row1[c - 1], 1e-4) << c;
        EXPECT_TRUE(chart.IsNull(2, c)) << "the missing interval is a gap in series " << c;
        EXPECT_NEAR(chart.Value(3, c), row3[c - 1], 1e-4) << c;
        // Plottables are 0-based, so series c is plottable c - 1.
        auto *graph = qobject_cast<QCPGraph *>(chart.plot()->plottable(c - 1));
        ASSERT_NE(graph, nullptr);
        ASSERT_EQ(graph->dataCount(), 3) << c;
        // The second point is NaN, and QCustomPlot breaks the line at NaN values.
        EXPECT_TRUE(std::isnan((graph->data()->constBegin() + 1)->value)) << "a gap in the line drawn of series " << c;
    }
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(LogChartDrawingTest, MetersKeepingLnPerIntervalDrawBothLnLines)
{
    auto log = threeIntervals(QStringLiteral("TK257"));
    // The interval chart now plots the per-interval L10 only; the cumulative chart keeps the Ln1
    // that threeIntervals chose, which gives two L10 columns.
    plotOnly(log->objLogOptions, 1, 2, {P::eLn1});
    ChartControl chart;
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    EXPECT_EQ(columns(chart), QStringList({"L10", "L10 (Cumultv)"}));
    // Row 3 is interval 3: 69 + 3 = 72.
    EXPECT_NEAR(chart.Value(3, 1), 72.0, 1e-4);
    EXPECT_TRUE(chart.IsNull(3, 2)) << "no whole-log line while an interval is left out";
    // Both columns are dB, so the secondary axis is hidden.
    EXPECT_TRUE(chart.Axis(2).Hide) << "one unit: no secondary axis";
    log->LogIntervals.CutIntervals.clear();
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    // With no cut range, row 2 is drawn again: 69 + 2 = 71.
    EXPECT_NEAR(chart.Value(2, 1), 71.0, 1e-4);
    EXPECT_NEAR(chart.Value(3, 2), 88.2, 1e-4);
}

TEST_F(LogChartDrawingTest, TimeAxisLabelsAndDivisions)
{
    // In these cases DivisionsPerLabel steps from 0 to 2, 4 and 6 at 15, 45 and 75 rows.
    // Whole-minute intervals give HH:MM labels, while 90 s and 10 s intervals give HH:MM:SS.
    const struct {
        int intervals;
        qint32 seconds;
        int divisions;
        const char *second;   // the second row's label
    } cases[] = {
        {14, 60, 0, "09:01"}, {15, 60, 2, "09:01"}, {44, 60, 2, "09:01"}, {45, 90, 4, "09:01:30"},
        {74, 90, 4, "09:01:30"}, {75, 300, 6, "09:05"}, {20, 10, 2, "09:00:10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.intervals);
        auto log = logOf(c.intervals, QStringLiteral("TK120"), c.seconds);
        plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
        ChartControl chart;
        ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
        EXPECT_EQ(chart.RowCount(), c.intervals);
        EXPECT_EQ(chart.Axis(0).DivisionsPerLabel, c.divisions);
        // In every case the tick spacing equals the label spacing.
        EXPECT_EQ(chart.Axis(0).DivisionsPerTick, c.divisions);
        EXPECT_EQ(chart.RowLabelAt(2), QLatin1String(c.second));
    }
}

// More intervals than a 16-bit count holds (just over nine hours at 1 s) draw
// in full instead of ending in "6: Overflow".
TEST_F(LogChartDrawingTest, ALogOfFortyThousandIntervalsDraws)
{
    auto log = makeLog();
    log->Name = QStringLiteral("Long");
    log->Interval = 1;
    // The records are sized up front and filled in place through 1-based Record(i) instead of Add,
    // to build a very long log.
    log->LogIntervals.setArraySize(40000);
    for (int i = 1; i <= 40000; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        // 8 * 3600 = 28800 is 08:00:00; the last record is at 28800 + 39999 = 68799 s, which is
        // 19:06:39.
        r.SampleTime = 8 * 3600 + i - 1;
        // Levels cycle from 70 to 79, so row 40000 (i % 10 == 0) reads 70.
        r.mObjLeqA.set(0, 70 + i % 10);
    }
    // A single peak, which the reduced line below must still contain.
    log->LogIntervals.Record(777).mObjLeqA.set(0, 95);
    log->LogIntervals.CutIntervals << QStringLiteral("20000~20000");
    plotNothing(log->objLogOptions);
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
    ChartControl chart;
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_EQ(chart.RowCount(), 40000);
    EXPECT_EQ(chart.RowLabelAt(40000), QStringLiteral("19:06:39"));
    EXPECT_NEAR(chart.Value(40000, 1), 70.0, 1e-4);
    EXPECT_TRUE(chart.IsNull(20000, 1));
    EXPECT_EQ(chart.Axis(0).DivisionsPerLabel, 2666);

    // The line drawn from it keeps the peak, the lowest level and the gap, in far
    // fewer points than rows.
    chart.Refresh();
    auto *graph = qobject_cast<QCPGraph *>(chart.plot()->plottable(0));
    ASSERT_NE(graph, nullptr);
    // The drawn graph holds fewer points than the 40000 rows, yet the loop below finds the peak,
    // the lowest level and the gap in it.
    EXPECT_LT(graph->dataCount(), 25000);
    bool peak = false, lowest = false, gap = false;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
        // Point keys are the 1-based row numbers, so record 777 has key 777.
        peak |= it->key == 777 && it->value == 95;
        lowest |= it->value == 70;
        gap |= it->key == 20000 && std::isnan(it->value);
    }
    EXPECT_TRUE(peak);
    EXPECT_TRUE(lowest);
    EXPECT_TRUE(gap);
}

// The chart reads its points from the log it was drawn from, as they were: once
// the log's records change, or the log goes, its rows read empty (never another
// log's values, never freed memory) while the line drawn stays until the next
// drawing.
TEST_F(LogChartDrawingTest, TheChartReadsTheRecordsItWasDrawnFrom)
{
    auto log = threeIntervals(QStringLiteral("TK120"));
    ChartControl chart;
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    chart.Refresh();
    // The chart holds its own row source, taken from the log at drawing time.
    EXPECT_TRUE(chart.HasRowSource()) << "the chart copied the log's points";
    EXPECT_NEAR(chart.Value(3, 1), 87.0, 1e-4);
    auto *graph = qobject_cast<QCPGraph *>(chart.plot()->plottable(0));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->dataCount(), 3);

    // Changing any record makes every row read as null: the label of the unchanged row 1 goes
    // empty too.
    log->LogIntervals.Record(3).mObjLeqA.set(0, 50);
    EXPECT_TRUE(chart.IsNull(3, 1)) << "a point of records the log no longer holds";
    EXPECT_EQ(chart.RowLabelAt(1), QString());
    chart.Refresh();
    EXPECT_EQ(graph->dataCount(), 3) << "the drawn line stays";
    // Drawing again takes the current records, so row 3 now reads 50.
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    EXPECT_NEAR(chart.Value(3, 1), 50.0, 1e-4);
    EXPECT_EQ(chart.RowLabelAt(1), QStringLiteral("09:00"));

    // Destroying the log leaves the row count but no values or labels.
    log.reset();
    EXPECT_EQ(chart.RowCount(), 3);
    EXPECT_TRUE(chart.IsNull(3, 1));
    EXPECT_EQ(chart.RowLabelAt(3), QString());
    // A resize and a Refresh after the log is gone must still run without raising a message.
    chart.resize(640, 400);
    chart.Refresh();
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(LogChartDrawingTest, ThreeDStyleAsksBeforeALongScreenDrawing)
{
    // Only the question's start and end are fixed here.
    const QString question = LoadResStringEx(4542);
    ASSERT_TRUE(question.startsWith(QStringLiteral("Drawing a 3D chart of this data may take")));
    ASSERT_TRUE(question.endsWith(QStringLiteral("\nDo you wish to continue?")));
    // Screen drawings of more than 150 intervals ask first; print drawings never ask. Answering No
    // leaves the chart as it was and returns false.
    const struct {
        const char *what;
        int intervals;
        bool forPrint;
        QList<qint16> answers;
        bool asked;
        bool drawn;
    } cases[] = {
        {"150 intervals: not asked", 150, false, {}, false, true},
        {"151 intervals, No: untouched", 151, false, {AnswerNo}, true, false},
        {"151 intervals, Yes", 151, false, {AnswerYes}, true, true},
        {"for print: never asked", 151, true, {}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        // Replies are taken in order by the message boxes raised during this case.
        shell.answers = c.answers;
        auto log = logOf(c.intervals);
        log->objLogOptions.ChartStyle = P::eChartAs3D;
        plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
        ChartControl chart;
        // A marker title shows whether the refused drawing left the chart untouched.
        chart.Title().Text = QStringLiteral("before");
        EXPECT_EQ(DrawLogChart(c.forPrint, *log, chart, true), c.drawn);
        ASSERT_EQ(shell.messages.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(shell.messages[0].prompt, question);
            EXPECT_EQ(shell.messages[0].style, MsgYesNo + MsgQuestion);
        }
        EXPECT_EQ(chart.RowCount(), c.drawn ? c.intervals : 0);
        EXPECT_EQ(chart.Title().Text, c.drawn ? QStringLiteral("Site A") : QStringLiteral("before"));
        if (c.drawn) {
            EXPECT_EQ(chart.ChartType(), ChartLine3D);
        }
    }
}

TEST_F(LogChartDrawingTest, ForPrintIgnoresTheDisplayChoiceAndNamesTheWeighting)
{
    auto log = logOf(3);
    ChartControl chart;
    // A caller-set font that a print drawing must keep.
    chart.Footnote().Font.Name = QStringLiteral("Report Face");
    // Nothing plotted: the value axis keeps the report's own title.
    ASSERT_TRUE(DrawLogChart(true, *log, chart, true, QStringLiteral("LAeq"), QStringLiteral("1k")));
    EXPECT_EQ(chart.Title().Text, QStringLiteral("Site A")) << "no parameter caption in print";
    EXPECT_EQ(chart.ColumnCount(), 0);
    EXPECT_EQ(chart.Axis(1).Title, QStringLiteral("dB A"));
    EXPECT_EQ(chart.Footnote().Font.Name, QStringLiteral("Report Face"));

    // A dose-only chart titles axis 1 "%" and hides axis 2, because there is one unit.
    plotOnly(log->objLogOptions, 1, 2, {P::eDoseET});
    ASSERT_TRUE(DrawLogChart(true, *log, chart, true));
    EXPECT_EQ(chart.Axis(1).Title, QStringLiteral("%")) << "the series title the axis";
    EXPECT_TRUE(chart.Axis(2).Hide);
}

TEST_F(LogChartDrawingTest, BandModeDrawsEveryBandOfTheParameter)
{
    auto log = makeLog(clsLog::modeThirdOctave());
    log->Name = QStringLiteral("Plant");
    for (int i = 0; i < 2; ++i) {
        clsLogInterval item = newInterval(*log, 9 * 3600 + 60 * i);
        // 34 values per interval (index 0 and 33 bands): band b of interval i is 40 + b + i, so
        // row 2 column 34 is 40 + 33 + 1 = 74.
        for (int b = 0; b <= 33; ++b)
            item.LeqA(b).setValue(float(40 + b + i));
        log->LogIntervals.Add(item);
    }
    log->LogIntervals.CutIntervals << QStringLiteral("1~1");
    plotNothing(log->objLogOptions);
    // The dose is chosen too, but the band drawing has only the 34 band columns of the given
    // parameter.
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eDoseET});
    ChartControl chart;
    // An earlier drawing titled the axes for doses.
    chart.Axis(1).Title = QStringLiteral("%");
    chart.Axis(2).Title = QStringLiteral("Pa2Hrs");
    chart.Axis(2).Hide = true;
    // The fifth argument names the parameter whose bands are drawn, and it turns on band mode.
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true, QStringLiteral("LAeq")));

    EXPECT_EQ(chart.Title().Text, QStringLiteral("Plant - LAeq"));
    ASSERT_EQ(chart.ColumnCount(), 34);
    EXPECT_EQ(chart.ColumnLabelAt(1), QStringLiteral("AP"));
    EXPECT_EQ(chart.ColumnLabelAt(2), QStringLiteral("12.5 Hz"));
    EXPECT_EQ(chart.ColumnLabelAt(34), QStringLiteral("20k Hz"));
    EXPECT_NEAR(chart.Value(1, 1), 40.0, 1e-4) << "a cut interval is drawn in band mode";
    EXPECT_NEAR(chart.Value(2, 34), 74.0, 1e-4);
    EXPECT_EQ(chart.Axis(1).Title, QStringLiteral("dB")) << "band values are levels";
    EXPECT_TRUE(chart.Axis(2).Title.isEmpty());
    EXPECT_FALSE(chart.Axis(2).Hide);
}

// 34 bands and a note under the chart: the legend takes more columns rather
// than the note's lines.
TEST_F(LogChartDrawingTest, ALegendTallerThanTheChartTakesMoreColumns)
{
    auto log = makeLog(clsLog::modeThirdOctave());
    log->LogIntervals.Add(newInterval(*log, 9 * 3600));
    plotNothing(log->objLogOptions);
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
    ChartControl chart;
    // The chart is shown at a fixed size so that the legend is laid out against a real height.
    chart.resize(1000, 600);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // Eight footnote lines take height away from the plot, so one legend column cannot hold 34
    // entries.
    chart.SetFootnoteText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\nnote"));
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true, QStringLiteral("LAeq")));
    chart.Refresh();
    QCPLegend *legend = chart.plot()->legend;
    // Counts only filled cells: the legend grid can keep empty cells after its layout changes.
    const auto items = [legend] {
        int count = 0;
        for (int i = 0; i < legend->itemCount(); ++i)
            count += legend->item(i) != nullptr;
        return count;
    };
    EXPECT_EQ(items(), 34);
    // 34 entries fit in two columns at this height.
    EXPECT_EQ(legend->columnCount(), 2) << "as few columns as hold the bands";

    // Two series fit in one column again, with no empty cells left.
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax});
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true));
    chart.Refresh();
    EXPECT_EQ(items(), 2);
    EXPECT_EQ(legend->columnCount(), 1);
    // elementCount counts every cell, empty or not, so 2 shows that the grid shrank to the two
    // entries.
    EXPECT_EQ(legend->elementCount(), 2) << "no empty cells left";
}

// A band chosen for the chart names the band on channel A's series only:
// channel B holds overall values.
TEST_F(LogChartDrawingTest, ABandChoiceCaptionsChannelAOnly)
{
    auto log = makeLog(clsLog::modeFullOctave());
    // Channel B with C weighting is captioned "LCeq (CHB)".
    log->IsChannelBOn = true;
    log->setFreqWeightB(QStringLiteral("C"));
    clsLogInterval item = newInterval(*log, 9 * 3600);
    // The 1k band holds 77 and the overall value 90; channel A's series reads 77 because "1k" is
    // chosen.
    item.LeqA(QStringLiteral("1k")).setValue(77.0f);
    item.LeqA(0).setValue(90.0f);
    // Channel B has one overall Leq, drawn as it is.
    item.LeqB.setValue(93.0f);
    log->LogIntervals.Add(item);
    plotNothing(log->objLogOptions);
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq});
    plotOnly(log->objLogOptions, 2, 2, {P::eLeq});
    ChartControl chart;
    // An empty parameter leaves band mode off; the last argument picks the band.
    ASSERT_TRUE(DrawLogChart(false, *log, chart, true, QString(), QStringLiteral("1k")));
    EXPECT_EQ(columns(chart), QStringList({"LAeq 1k Hz (CHA)", "LCeq (CHB)"}));
    EXPECT_NEAR(chart.Value(1, 1), 77.0, 1e-4);
    EXPECT_NEAR(chart.Value(1, 2), 93.0, 1e-4);
}

TEST_F(LogChartDrawingTest, SeriesColoursOfBothPalettes)
{
    // The two palettes differ only in the second colour.
    const QColor blue(0, 0, 255), sky(54, 188, 232), purple(96, 0, 128), darkRed(128, 5, 5), green(10, 128, 10);
    const struct {
        int series;
        bool palette;
        QList<QColor> colours;
    } cases[] = {
        {6, false, {blue, purple, darkRed, green, QColor(), QColor()}},
        {6, true, {blue, sky, purple, green, QColor(), QColor()}},
        {2, false, {blue, purple}},
        {0, true, {}},
    };
    for (const auto &c : cases) {
        ChartControl chart;
        // The column count creates the series that SetChartSeriesColours then colours.
        chart.SetColumnCount(c.series);
        SetChartSeriesColours(chart, c.palette);
        for (int s = 1; s <= c.series; ++s)
            EXPECT_EQ(chart.Series(s).FillColor, c.colours[s - 1]) << c.series << ' ' << c.palette << ' ' << s;
    }
}

} // namespace
