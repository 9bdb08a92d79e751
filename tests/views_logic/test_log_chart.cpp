/*
 * Tests the helpers that turn a log's intervals into chart series. ChartDivisionsPerLabel and
 * ChartRowLabel lay out the time axis. LogChartColumns chooses the series, with their captions,
 * units and axes, and LogChartValue gives the point a series has at a row. The fixture builds a
 * broadband log of three intervals with one cut out, and chooses which parameters each chart
 * plots. value() reads a row's record and its excluded flag from the log and passes both on. The
 * tests cover parameter mode, band mode, channel B captions, axis titles from the mix of units,
 * and gaps.
 */
#include "ViewsLogicTesting.h"

#include "basLogChart.h"
#include "basParameterValues.h"

#include <QStringList>

#include <optional>

namespace {

using P = clsLogOptions;

class LogChartTest : public ViewsLogicTest {
protected:
    // Three one-minute intervals from 09:00, the second cut out; channel A plots
    // Leq, Lmax and Dose %(ET) on the interval chart and Ln slot 1 (L10) on the
    // cumulative chart.
    std::unique_ptr<clsLog> chartLog(const QString &insName)
    {
        // The meter name is passed through because it decides whether Ln is drawn per interval, as
        // a later test shows.
        auto log = makeLog(clsLog::modeBroadband(), insName);
        for (int i = 0; i < 3; ++i) {
            // Intervals start at 09:00, 09:01 and 09:02, in seconds since midnight (32400 + 60 ×
            // i). Each value rises by 1 per interval so rows can be told apart: row 3 has Leq 87
            // and Lmax 97.
            clsLogInterval item = newInterval(*log, 9 * 3600 + 60 * i);
            item.LeqA(0).setValue(85.0f + float(i));
            item.LmaxA(0).setValue(95.0f + float(i));
            item.DoseA.setValue(10.0f + float(i));
            item.LnA(1, 0).setValue(70.0f + float(i));
            log->LogIntervals.Add(item);
        }
        // Row 2 alone is cut, which the gap checks below rely on.
        log->LogIntervals.CutIntervals << QStringLiteral("2~2");
        // Ln slot 1 is set to 10, which gives the caption "L10".
        log->setLnNumberA(1, 10);
        log->LnCumA(1, 0).setValue(88.2f);
        // All flags are cleared first, so only the parameters listed next are drawn.
        plotNothing(log->objLogOptions);
        plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::eLmax, P::eDoseET});
        plotOnly(log->objLogOptions, 1, 1, {P::eLn1});
        return log;
    }

    static QStringList captions(const LogChartLayout &layout)
    {
        QStringList list;
        for (const LogChartSeries &s : layout.series)
            list << s.caption;
        return list;
    }

    // Band 0 is the overall value, used unless a test chooses a band.
    static std::optional<float> value(const clsLog &log, const LogChartSeries &s, qint32 row, int band = 0)
    {
        return LogChartValue(log, s, log.LogIntervals.Record(row), log.LogIntervals.IsExcluded(row), band);
    }
};

TEST_F(LogChartTest, DivisionsPerLabelAndTick)
{
    const struct {
        qint32 intervals, divisions;
    } cases[] = {{0, 0}, {14, 0}, {15, 2}, {44, 2}, {45, 4}, {74, 4}, {75, 6}, {104, 6}, {105, 8}, {100000, 6666}};
    for (const auto &c : cases)
        EXPECT_EQ(ChartDivisionsPerLabel(c.intervals), c.divisions) << c.intervals << " intervals";
}

TEST_F(LogChartTest, RowLabelShowsSecondsOnlyForIntervalsOfPartMinutes)
{
    const struct {
        qint32 interval;
        const char *label;
    } cases[] = {{60, "09:01"}, {120, "09:01"}, {300, "09:01"}, {10, "09:01:30"}, {90, "09:01:30"}};
    for (const auto &c : cases) {
        // Whole-minute intervals start at 09:01 (32460 s), others at 09:01:30, so a label that
        // shows seconds has non-zero seconds to show.
        const qint32 start = 9 * 3600 + 60 + (c.interval % 60 == 0 ? 0 : 30);
        EXPECT_EQ(ChartRowLabel(start, c.interval), QLatin1String(c.label)) << c.interval << " s";
    }
}

TEST_F(LogChartTest, ParameterModeSeriesValuesAndGaps)
{
    auto log = chartLog(QStringLiteral("TK120"));
    const LogChartLayout layout = LogChartColumns(*log, log->objLogOptions, QString(), QString());
    // Interval-chart series come first, in parameter order; the cumulative L10 comes last.
    EXPECT_EQ(captions(layout), QStringList({"LAeq", "Amax", "Dose %(ET)", "L10"}));
    ASSERT_EQ(layout.series.size(), 4u);
    // dB and % are two units, so the dose series goes onto the second axis.
    EXPECT_EQ(layout.unitCount, 2);
    EXPECT_EQ(layout.axisTitle(1), QStringLiteral("dB"));
    EXPECT_EQ(layout.axisTitle(2), QStringLiteral("%"));
    EXPECT_FALSE(layout.hideSecondaryAxis());
    const bool secondary[] = {false, false, true, false};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(layout.series[i].secondaryAxis, secondary[i]) << i;

    // The whole log's L10 is no value of the intervals kept: while an interval
    // is left out it draws no line.
    const std::optional<float> row1[] = {85.0f, 95.0f, 10.0f, std::nullopt};
    const std::optional<float> row3[] = {87.0f, 97.0f, 12.0f, std::nullopt};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(value(*log, layout.series[i], 1), row1[i]) << i;
        // In the cut row, every series is a gap, including those with interval values.
        EXPECT_FALSE(value(*log, layout.series[i], 2)) << "the cut interval is a gap in series " << i;
        EXPECT_EQ(value(*log, layout.series[i], 3), row3[i]) << i;
    }
    // With no range left out it runs across every interval.
    log->LogIntervals.CutIntervals.clear();
    for (qint32 row = 1; row <= 3; ++row)
        EXPECT_EQ(value(*log, layout.series[3], row), 88.2f) << row;
}

TEST_F(LogChartTest, MetersKeepingLnPerIntervalGetBothLnLines)
{
    // With this meter, the interval chart's Ln flag draws a per-interval L10 line beside the
    // cumulative one.
    auto log = chartLog(QStringLiteral("TK257"));
    log->LogIntervals.CutIntervals.clear();
    plotOnly(log->objLogOptions, 1, 2, {P::eLn1});
    const LogChartLayout layout = LogChartColumns(*log, log->objLogOptions, QString(), QString());
    EXPECT_EQ(captions(layout), QStringList({"L10", "L10 (Cumultv)"}));
    ASSERT_EQ(layout.series.size(), 2u);
    // Row 3's own L10 is 70 + 2 = 72; the cumulative series gives the log's 88.2.
    EXPECT_EQ(value(*log, layout.series[0], 3), 72.0f);
    EXPECT_EQ(value(*log, layout.series[1], 3), 88.2f);

    // Another meter draws the cumulative line only, from the cumulative chart's flag.
    auto other = chartLog(QStringLiteral("TK120"));
    plotNothing(other->objLogOptions);
    plotOnly(other->objLogOptions, 1, 2, {P::eLn1});
    // This meter draws no series: plotNothing cleared the cumulative chart's Ln flag, and the
    // interval chart's flag alone draws nothing.
    EXPECT_TRUE(LogChartColumns(*other, other->objLogOptions, QString(), QString()).series.empty());
}

TEST_F(LogChartTest, UnitMixDecidesAxesAndSecondarySeries)
{
    const struct {
        // Each case lists the parameters plotted, the expected count of units, both axis titles
        // and which series belong on the second axis.
        std::initializer_list<qint16> plotted;
        int units;
        const char *axis1;
        const char *axis2;
        std::initializer_list<qint16> onSecondary;
    } cases[] = {
        {{P::eLeq}, 1, "dB", "", {}},
        {{P::eDoseET}, 1, "%", "", {}},
        {{P::ePa2Hr}, 1, "Pa2Hrs", "", {}},
        {{P::eLeq, P::eDoseET}, 2, "dB", "%", {P::eDoseET}},
        {{P::eLeq, P::ePa2Hr}, 2, "dB", "% / Pa2Hrs", {P::ePa2Hr}},
        {{P::eLeq, P::eDoseET, P::ePa2Hr}, 2, "dB", "% / Pa2Hrs", {P::eDoseET, P::ePa2Hr}},
        {{P::eDoseET, P::ePa2Hr}, 2, "%", "Pa2Hrs", {P::ePa2Hr}},
    };
    // One log serves every case; each case clears the flags before choosing its own.
    auto log = chartLog(QStringLiteral("TK120"));
    for (const auto &c : cases) {
        plotNothing(log->objLogOptions);
        plotOnly(log->objLogOptions, 1, 2, c.plotted);
        const LogChartLayout layout = LogChartColumns(*log, log->objLogOptions, QString(), QString());
        EXPECT_EQ(layout.unitCount, c.units) << c.axis1 << ' ' << c.axis2;
        // The second axis is hidden exactly when only one unit is plotted.
        EXPECT_EQ(layout.hideSecondaryAxis(), c.units == 1);
        EXPECT_EQ(layout.axisTitle(1), QLatin1String(c.axis1));
        EXPECT_EQ(layout.axisTitle(2), QLatin1String(c.axis2));
        for (const LogChartSeries &s : layout.series) {
            // A series is on the second axis exactly when its parameter is listed for the case.
            const bool expected = std::find(c.onSecondary.begin(), c.onSecondary.end(), s.parameter) != c.onSecondary.end();
            EXPECT_EQ(s.secondaryAxis, expected) << qPrintable(s.caption);
        }
    }
}

// Channel B holds overall values only: a band chosen for channel A does not
// caption its series.
TEST_F(LogChartTest, ChosenBandCaptionsChannelAOnly)
{
    // With C weighting on channel B, its Leq caption reads "LCeq (CHB)".
    auto log = makeLog(clsLog::modeFullOctave());
    log->IsChannelBOn = true;
    log->setFreqWeightB(QStringLiteral("C"));
    clsLogInterval item = newInterval(*log, 9 * 3600);
    // The band value (71) differs from the overall value (80), so the test shows which one is
    // read.
    item.LeqA(log->e(QStringLiteral("1k"))).setValue(71.0f);
    item.LeqA(0).setValue(80.0f);
    item.LeqB.setValue(82.0f);
    log->LogIntervals.Add(item);
    plotNothing(log->objLogOptions);
    plotOnly(log->objLogOptions, 1, 2, {P::eLeq, P::ePeak});
    plotOnly(log->objLogOptions, 2, 2, {P::eLeq});

    // The last argument chooses the 1k band; only the level on channel A takes it into its
    // caption.
    const LogChartLayout layout = LogChartColumns(*log, log->objLogOptions, QString(), QStringLiteral("1k"));
    EXPECT_EQ(captions(layout), QStringList({"LAeq 1k Hz (CHA)", "Apeak (CHA)", "LCeq (CHB)"}));
    const int band = ParameterBandIndex(*log, QStringLiteral("1k"));
    EXPECT_EQ(value(*log, layout.series[0], 1, band), 71.0f);
    // Channel B gives its overall 82 even when the band index is passed.
    EXPECT_EQ(value(*log, layout.series[2], 1, band), 82.0f);
}

TEST_F(LogChartTest, BandModeDrawsEveryBandOfOneParameter)
{
    // A third-octave log has bands 0 to 33, which gives 34 series in band mode.
    auto log = makeLog(clsLog::modeThirdOctave());
    for (int i = 0; i < 2; ++i) {
        clsLogInterval item = newInterval(*log, 9 * 3600 + 60 * i);
        for (int b = 0; b <= 33; ++b)
            item.LmaxA(b).setValue(60.0f + float(b));
        log->LogIntervals.Add(item);
    }
    // Row 1 is cut, to show that band mode ignores cuts.
    log->LogIntervals.CutIntervals << QStringLiteral("1~1");

    // Passing a parameter caption as the third argument switches to band mode, with one series for
    // each band of that parameter.
    const LogChartLayout layout = LogChartColumns(*log, log->objLogOptions, QStringLiteral("Amax"), QString());
    EXPECT_TRUE(layout.bandMode);
    ASSERT_EQ(layout.series.size(), 34u);
    EXPECT_EQ(layout.series.front().caption, QStringLiteral("AP"));
    EXPECT_EQ(layout.series[1].caption, QStringLiteral("12.5 Hz"));
    EXPECT_EQ(layout.series.back().caption, QStringLiteral("20k Hz"));
    // Band mode counts no units: the first axis has no title, and the second axis is not hidden.
    EXPECT_EQ(layout.unitCount, 0);
    EXPECT_FALSE(layout.hideSecondaryAxis());
    EXPECT_TRUE(layout.axisTitle(1).isEmpty());
    // The cut interval is drawn like any other.
    EXPECT_EQ(value(*log, layout.series[10], 1), 70.0f);
    EXPECT_EQ(value(*log, layout.series[33], 2), 93.0f);

    // A caption that names no band-resolved level gives series without values.
    const LogChartLayout dose = LogChartColumns(*log, log->objLogOptions, QStringLiteral("Dose %(ET)"), QString());
    ASSERT_EQ(dose.series.size(), 34u);
    EXPECT_FALSE(value(*log, dose.series[0], 2));

    // A broadband log has band 0 only, so band mode gives the single "AP" series.
    auto broadband = makeLog();
    EXPECT_EQ(captions(LogChartColumns(*broadband, broadband->objLogOptions, QStringLiteral("LAeq"), QString())),
              QStringList({"AP"}));
}

// A parameter the interval has no value for (forced onto the interval chart) is
// a gap, not an error.
TEST_F(LogChartTest, ParameterWithoutIntervalValueIsAGap)
{
    auto log = chartLog(QStringLiteral("TK120"));
    plotOnly(log->objLogOptions, 1, 2, {P::eDoseMT, P::eLAvg});
    const LogChartLayout layout = LogChartColumns(*log, log->objLogOptions, QString(), QString());
    // The two parameters forced onto the interval chart plus the cumulative L10 make three series.
    ASSERT_EQ(layout.series.size(), 3u);
    EXPECT_FALSE(value(*log, layout.series[0], 1));
    EXPECT_FALSE(value(*log, layout.series[1], 1));
}

} // namespace
