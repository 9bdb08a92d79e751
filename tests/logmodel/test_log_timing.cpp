// A log's durations, its logging interval worked out from the interval times,
// the calendar dates of the intervals, and the interval and length in words.

#include <gtest/gtest.h>

#include "AppError.h"
#include "QtPrinters.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace {

class LogTimingBase : public ::testing::Test {
protected:
    clsLog log;

    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
    }
    void TearDown() override { ResetBranding(); }

    void setStart(const char *date, const char *time)
    {
        log.StartDate.setDate(QLatin1String(date));
        log.StartTime = clsTime();
        log.StartTime.setTime(QLatin1String(time));
    }
    void setEnd(const char *date, const char *time)
    {
        log.EndDate.setDate(QLatin1String(date));
        log.EndTime = clsTime();
        log.EndTime.setTime(QLatin1String(time));
    }
    // Adds one interval per time ("hh:mm" or "hh:mm:ss"), all on the same date.
    void addTimes(const QStringList &times, const char *date = "01/03/2024")
    {
        for (const QString &t : times) {
            clsLogInterval item;
            item.Initialize(log.objLogShared);
            item.SampleDate.setDate(QLatin1String(date));
            item.SampleTime.setTime(t);
            log.LogIntervals.Add(item);
        }
    }
    // Adds n intervals `step` seconds apart from 10:00:00.
    void addEven(int n, int step)
    {
        for (int i = 0; i < n; ++i) {
            clsLogInterval item;
            item.Initialize(log.objLogShared);
            item.SampleDate.setDate(QStringLiteral("01/03/2024"));
            item.SampleTime.setTimeFromSeconds(10 * 3600 + step * i);
            log.LogIntervals.Add(item);
        }
    }
    QString timeOf(qint32 i) const { return log.LogIntervals.Item(i).SampleTime.hh_mm_ss(); }
    QString dateOf(qint32 i) const { return log.LogIntervals.Item(i).SampleDate.FileText(); }
};

class LogTimingGetTime : public LogTimingBase {};
class LogTimingSetInterval : public LogTimingBase {};
class LogTimingSampleDates : public LogTimingBase {};
class LogTimingText : public LogTimingBase {};

} // namespace

// ---------------------------------------------------------------------------
// getTime

// The length comes from the instrument's measured time, else from the intervals,
// else from start to end; forcing asks for start to end whatever the log holds.
TEST_F(LogTimingGetTime, ChoosesTheSourceOfTheLength)
{
    struct Case {
        const char *what;
        qint32 instrument;
        int intervals;   // of 60 s
        bool force;
        float seconds;
    } cases[] = {
        {"instrument time first", 3600, 10, false, 3600},
        {"instrument time, forced", 3600, 10, true, 1800},
        {"intervals", 0, 10, false, 600},
        {"intervals, forced", 0, 10, true, 1800},
        {"no intervals", 0, 0, false, 1800},
        {"instrument time without intervals", 45, 0, false, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.LogIntervals.Clear();
        setStart("01/03/2024", "10:00:00");
        setEnd("01/03/2024", "10:30:00");
        log.MeasurementTimeFromInstrument = c.instrument;
        addEven(c.intervals, 60);
        log.Interval = 60;
        EXPECT_EQ(log.getTime(QStringLiteral("s"), c.force, false), c.seconds);
        EXPECT_EQ(log.getTime(QStringLiteral("m"), c.force, false), c.seconds / 60);
    }
}

// Start to end is taken from the calendar dates and times.
TEST_F(LogTimingGetTime, SpanFromStartToEnd)
{
    struct Case { const char *startDate, *startTime, *endDate, *endTime; float seconds; } cases[] = {
        {"01/03/2024", "23:30:00", "02/03/2024", "00:30:00", 3600},
        {"28/02/2024", "12:00:00", "01/03/2024", "12:00:01", 2 * 86400 + 1},   // leap year
        {"31/12/2023", "23:59:59", "01/01/2024", "00:00:00", 1},
        {"01/03/2024", "10:00:00", "01/03/2024", "10:00:00", 0},
        {"01/01/1900", "08:00:00", "01/01/1900", "09:15:30", 4530},            // no dates
        // A date never given counts as the no-date, as a file reads it back.
        {"0/0/0", "08:00:00", "01/01/1900", "09:15:30", 4530},
    };
    for (const Case &c : cases) {
        setStart(c.startDate, c.startTime);
        setEnd(c.endDate, c.endTime);
        EXPECT_EQ(log.getTime(QStringLiteral("s"), false, true), c.seconds) << c.startDate << " " << c.startTime;
    }
}

// The cut intervals are left out when asked, and only when the length comes from
// the instrument or the intervals; the length shrinks by the share left out.
TEST_F(LogTimingGetTime, CutIntervalsAreLeftOut)
{
    setStart("01/03/2024", "10:00:00");
    setEnd("01/03/2024", "11:00:00");
    addEven(10, 60);
    log.Interval = 60;
    log.LogIntervals.CutIntervals << QStringLiteral("2~4");

    struct Case {
        const char *what;
        qint32 instrument;
        bool include;
        bool force, check;
        float minutes;
        bool checked;
    } cases[] = {
        {"3 of 10 cut away", 0, false, false, true, 7, true},
        {"not asked", 0, false, false, false, 10, false},
        {"only the 3 kept", 0, true, false, true, 3, true},
        {"instrument time scaled", 3600, false, false, true, 42, true},
        {"forced: start to end as it is", 0, false, true, true, 60, false},
        {"forced, instrument time", 3600, false, true, true, 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.MeasurementTimeFromInstrument = c.instrument;
        log.LogIntervals.IntervalsToBeIncluded = c.include;
        bool checked = !c.checked;
        EXPECT_FLOAT_EQ(log.getTime(QStringLiteral("m"), c.force, c.check, &checked), c.minutes);
        EXPECT_EQ(checked, c.checked);
        EXPECT_FLOAT_EQ(log.getTime(QStringLiteral("m"), c.force, c.check), c.minutes);
    }
}

// Without cut ranges nothing is left out, even where every interval is marked
// as left out by the include choice.
TEST_F(LogTimingGetTime, WithoutCutRangesNothingIsLeftOut)
{
    addEven(10, 60);
    log.Interval = 60;
    for (bool include : {false, true}) {
        log.LogIntervals.IntervalsToBeIncluded = include;
        ASSERT_EQ(log.LogIntervals.Item(1).isExcluded, include);
        bool checked = false;
        EXPECT_EQ(log.getTime(QStringLiteral("m"), false, true, &checked), 10.0f) << include;
        EXPECT_TRUE(checked);
    }
    // With no interval at all the flag reports the start-to-end length.
    clsLog empty;
    bool checked = true;
    empty.getTime(QStringLiteral("s"), false, true, &checked);
    EXPECT_FALSE(checked);
}

// The whole log's Ln values, Ltm 3, Ltm 5 and LAvg show only while the ranges
// leave no interval out (counted from the ranges, as the lengths are); the log
// keeps them either way.
TEST_F(LogTimingGetTime, WholeLogValuesShowOnlyWhileNoIntervalIsLeftOut)
{
    log.setMode(clsLog::modeBroadband());
    addEven(10, 60);
    log.Interval = 60;
    log.IsLnNumbersOn = true;
    log.setLnNumberA(1, 10);
    log.LnCumA(1, 0).setValue(100.5f);
    log.Ltm3CumA().setValue(103.0f);
    log.Ltm5CumA().setValue(104.0f);
    log.LAvgCumA().setValue(95.0f);
    struct Case {
        QStringList ranges;
        bool include;
        bool leftOut;
    } cases[] = {
        {{}, false, false},
        {{}, true, false},
        {{QStringLiteral("2~4")}, false, true},
        {{QStringLiteral("2~4")}, true, true},
        {{QStringLiteral("1~10")}, true, false},
        {{QStringLiteral("1~5"), QStringLiteral("6~12")}, true, false},
        {{QStringLiteral("11~20")}, false, false},
        {{QStringLiteral("no range")}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ranges.join(QLatin1Char(',')).toStdString() + (c.include ? " kept" : " left out"));
        log.LogIntervals.CutIntervals = c.ranges;
        log.LogIntervals.IntervalsToBeIncluded = c.include;
        EXPECT_EQ(log.HasIntervalsLeftOut(), c.leftOut);
        const float shown = c.leftOut ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(log.ShownLnCumA(1, 0).CalcValue(), shown * 100.5f);
        EXPECT_FLOAT_EQ(log.ShownLtm3CumA().CalcValue(), shown * 103.0f);
        EXPECT_FLOAT_EQ(log.ShownLtm5CumA().CalcValue(), shown * 104.0f);
        EXPECT_FLOAT_EQ(log.ShownLAvgCumA().CalcValue(), shown * 95.0f);
        EXPECT_FLOAT_EQ(log.LnCumA(1, 0).CalcValue(), 100.5f);
    }
}

// The scaled length is rounded to whole seconds, halves to the even second.
TEST_F(LogTimingGetTime, ScaledLengthRoundsHalvesToEven)
{
    addEven(2, 60);
    log.Interval = 60;
    log.LogIntervals.CutIntervals << QStringLiteral("2~2");
    struct Case { qint32 instrument; float seconds; } cases[] = {
        {3601, 1800}, {3603, 1802}, {3605, 1802}, {3607, 1804}, {3602, 1801},
    };
    for (const Case &c : cases) {
        log.MeasurementTimeFromInstrument = c.instrument;
        EXPECT_EQ(log.getTime(QStringLiteral("s"), false, true), c.seconds) << c.instrument;
    }
}

// A long log of many intervals is counted in full.
TEST_F(LogTimingGetTime, LongLogsDoNotOverflow)
{
    log.LogIntervals.setArraySize(40000);
    log.Interval = 60;
    EXPECT_EQ(log.getTime(QStringLiteral("s"), false, false), 2400000.0f);
    EXPECT_FLOAT_EQ(log.getTime(QStringLiteral("h"), false, false), 40000.0f / 60.0f);
    log.LogIntervals.CutIntervals << QStringLiteral("1~20000");
    EXPECT_EQ(log.getTime(QStringLiteral("s"), false, true), 1200000.0f);
}

TEST(LogTimingFromSeconds, UnitsAndTheSecondsLeftOver)
{
    struct Case {
        const char *unit;
        qint32 seconds;
        float result;
        qint32 left;   // what is left in the caller's variable
    } cases[] = {
        {"s", 90, 90, 90},
        {"S", 5400, 5400, 5400},
        {"m", 90, 1.5f, 30},
        {"M", 90, 1.5f, 30},
        {"m", 59, 59.0f / 60.0f, 59},
        {"m", 3600, 60, 0},
        {"m", -30, -0.5f, -30},
        {"h", 5400, 1.5f, 0},
        {"H", 7200, 2, 0},
        {"h", 90061, float(25 + (1 + 1.0 / 60) / 60), 1},
        {"h", 59, 59.0f / 3600.0f, 59},
        {"d", 5400, 0, 5400},
        {"", 5400, 0, 5400},
        {"min", 5400, 0, 5400},
    };
    for (const Case &c : cases) {
        qint32 secs = c.seconds;
        EXPECT_FLOAT_EQ(clsLog::getTimeFromSeconds(QLatin1String(c.unit), secs), c.result)
            << c.unit << " " << c.seconds;
        EXPECT_EQ(secs, c.left) << c.unit << " " << c.seconds;
    }
    // The part of an hour is held as a float before the hours are added (to the
    // last place, as the time type and the worker do).
    qint32 secs = 4053;
    EXPECT_EQ(clsLog::getTimeFromSeconds(QStringLiteral("h"), secs), 1.12583327f);
}

// ---------------------------------------------------------------------------
// SetInterval

TEST_F(LogTimingSetInterval, MostFrequentSpacing)
{
    struct Case {
        const char *what;
        QStringList times;
        qint32 interval;
        bool erratic;
    } const cases[] = {
        {"even minutes", {"10:00:00", "10:01:00", "10:02:00", "10:03:00"}, 60, false},
        {"most frequent wins", {"10:00:00", "10:02:00", "10:03:00", "10:04:00"}, 60, true},
        {"equal counts: the first wins", {"10:00:00", "10:02:00", "10:03:00"}, 120, true},
        {"equal counts, other order", {"10:00:00", "10:01:00", "10:03:00"}, 60, true},
        {"over midnight on one date", {"23:59:00", "00:01:00"}, 120, false},
        {"over midnight, regular", {"23:58:00", "23:59:00", "00:00:00", "00:01:00"}, 60, false},
        {"quarter hours", {"10:00:00", "10:15:00", "10:30:00"}, 900, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.LogIntervals.Clear();
        log.Interval = 0;
        log.IsErraticIntervals = false;
        setStart("01/03/2024", "10:00:00");
        setEnd("01/03/2024", "10:00:00");
        addTimes(c.times);
        log.SetInterval();
        EXPECT_EQ(log.Interval, c.interval);
        EXPECT_EQ(log.IsErraticIntervals, c.erratic);
        for (qsizetype i = 0; i < c.times.size(); ++i)   // times with seconds stay as they are
            EXPECT_EQ(timeOf(qint32(i + 1)), c.times[i]);
    }
}

// Whole days between the stored dates count as well.
TEST_F(LogTimingSetInterval, DaysBetweenStoredDatesCount)
{
    addTimes({QStringLiteral("10:00:00")}, "01/03/2024");
    addTimes({QStringLiteral("10:00:00")}, "02/03/2024");
    addTimes({QStringLiteral("10:00:00")}, "03/03/2024");
    log.SetInterval();
    EXPECT_EQ(log.Interval, 86400);
    EXPECT_FALSE(log.IsErraticIntervals);
}

TEST_F(LogTimingSetInterval, FewerThanTwoIntervalsChangeNothing)
{
    for (int n : {0, 1}) {
        log.LogIntervals.Clear();
        addEven(n, 60);
        log.Interval = 7;
        log.IsErraticIntervals = true;
        log.SetInterval();
        EXPECT_EQ(log.Interval, 7) << n;
        EXPECT_TRUE(log.IsErraticIntervals) << n;
    }
}

// Uneven short spacings: the average from start to end picks 30, 20 or 10 s,
// and a smaller average keeps the most frequent spacing.
TEST_F(LogTimingSetInterval, ErraticShortSpacingsUseTheAverage)
{
    struct Case { const char *end; qint32 interval; } cases[] = {
        {"10:00:52", 10},   // average 13
        {"10:01:40", 20},   // 25
        {"10:01:20", 20},   // 20
        {"10:01:18", 20},   // 19.5, rounded up
        {"10:01:58", 30},   // 29.5, rounded up
        {"10:02:20", 30},   // 35
        {"10:00:20", 10},   // 5: stays at the most frequent spacing
    };
    for (const Case &c : cases) {
        log.LogIntervals.Clear();
        setStart("01/03/2024", "10:00:00");
        setEnd("01/03/2024", c.end);
        addTimes({"10:00:00", "10:00:10", "10:00:20", "10:00:40"});
        log.SetInterval();
        EXPECT_EQ(log.Interval, c.interval) << c.end;
        EXPECT_TRUE(log.IsErraticIntervals) << c.end;
        // The times carry seconds: they are not rewritten.
        EXPECT_EQ(timeOf(4), QStringLiteral("10:00:40")) << c.end;
    }
}

// A long uneven spacing is kept as it is, whatever the average.
TEST_F(LogTimingSetInterval, ErraticLongSpacingKeepsTheMostFrequent)
{
    setStart("01/03/2024", "10:00:00");
    setEnd("01/03/2024", "10:00:30");
    addTimes({"10:00:00", "10:01:00", "10:02:00", "10:04:00"});
    log.SetInterval();
    EXPECT_EQ(log.Interval, 60);
    EXPECT_TRUE(log.IsErraticIntervals);
}

// Times recorded to the minute only get their seconds back from the interval.
TEST_F(LogTimingSetInterval, SecondsOfMinuteOnlyTimesAreRebuilt)
{
    struct Case {
        const char *start, *end;
        qint32 interval;
        const char *times[6];
    } cases[] = {
        {"10:00:00", "10:02:00", 20, {"10:00:00", "10:00:20", "10:00:40", "10:01:00", "10:01:20", "10:01:40"}},
        // The fourth interval restarts at the start seconds: its minute changed
        // without the running seconds passing 60.
        {"10:00:00", "10:03:00", 30, {"10:00:00", "10:00:30", "10:00:00", "10:01:00", "10:01:30", "10:01:00"}},
        {"10:00:05", "10:02:05", 20, {"10:00:05", "10:00:25", "10:00:45", "10:01:05", "10:01:25", "10:01:45"}},
        {"10:00:05", "10:03:05", 30, {"10:00:05", "10:00:35", "10:00:05", "10:01:05", "10:01:35", "10:01:05"}},
        {"10:00:00", "10:01:00", 10, {"10:00:00", "10:00:10", "10:00:20", "10:01:00", "10:01:10", "10:01:20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        log.LogIntervals.Clear();
        setStart("01/03/2024", c.start);
        setEnd("01/03/2024", c.end);
        addTimes({"10:00", "10:00", "10:00", "10:01", "10:01", "10:01"});
        log.SetInterval();
        EXPECT_EQ(log.Interval, c.interval);
        EXPECT_TRUE(log.IsErraticIntervals);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(timeOf(i + 1), QLatin1String(c.times[i])) << i + 1;
        EXPECT_EQ(dateOf(6), QStringLiteral("01/03/2024"));
    }
}

// All intervals at one time: the interval stays 0 and the times are not moved.
TEST_F(LogTimingSetInterval, AllTimesEqual)
{
    setStart("01/03/2024", "10:00:00");
    setEnd("01/03/2024", "10:00:00");
    addTimes({"10:00", "10:00", "10:00"});
    log.SetInterval();
    EXPECT_EQ(log.Interval, 0);
    EXPECT_FALSE(log.IsErraticIntervals);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(timeOf(i), QStringLiteral("10:00:00")) << i;
}

// When the start-to-end length cannot be worked out, the most frequent spacing
// stands and the times are left alone.
TEST_F(LogTimingSetInterval, UnreadableLengthStopsAfterTheSpacing)
{
    setStart("01/03/2024", "10:00:00");
    setEnd("01/03/2024", "10:02:00");
    log.EndTime.Hours = 30;   // no time of day
    addTimes({"10:00", "10:00", "10:00", "10:01", "10:01", "10:01"});
    ASSERT_THROW(log.getTime(QStringLiteral("s"), true, true), AppError);
    log.SetInterval();
    EXPECT_EQ(log.Interval, 0);
    EXPECT_TRUE(log.IsErraticIntervals);
    EXPECT_EQ(timeOf(2), QStringLiteral("10:00:00"));
    EXPECT_EQ(timeOf(5), QStringLiteral("10:01:00"));
}

// Counts are not limited to 16 bits: a log of more than 32,767 intervals gets
// its interval like any other.
TEST_F(LogTimingSetInterval, MoreIntervalsThanSixteenBitsHold)
{
    const qint32 n = 40000;
    log.LogIntervals.setArraySize(n);
    for (qint32 i = 1; i <= n; ++i)
        log.LogIntervals.Record(i).SampleTime = i - 1;
    setStart("01/03/2024", "00:00:00");
    setEnd("01/03/2024", "11:06:40");
    log.SetInterval();
    EXPECT_EQ(log.Interval, 1);
    EXPECT_FALSE(log.IsErraticIntervals);

    // An uneven long log as well: spacings of 2 s with a single one of 5 s.
    log.LogIntervals.setArraySize(n);
    for (qint32 i = 1; i <= n; ++i)
        log.LogIntervals.Record(i).SampleTime = 2 * (i - 1) + (i > 20000 ? 3 : 0);
    setEnd("01/03/2024", "22:13:23");
    log.SetInterval();
    EXPECT_EQ(log.Interval, 2);
    EXPECT_TRUE(log.IsErraticIntervals);
}

// ---------------------------------------------------------------------------
// SetSampleDates

TEST_F(LogTimingSampleDates, DayAdvancesWhenTheTimeGoesBack)
{
    struct Case {
        const char *what;
        const char *start;
        qint32 interval;
        QStringList times;
        QStringList dates;
    } const cases[] = {
        {"over midnight", "01/03/2024", 1800, {"23:00", "23:30", "00:00", "00:30"},
         {"01/03/2024", "01/03/2024", "02/03/2024", "02/03/2024"}},
        {"twice over midnight", "01/03/2024", 0, {"22:00", "02:00", "20:00", "01:00"},
         {"01/03/2024", "02/03/2024", "02/03/2024", "03/03/2024"}},
        {"equal times, interval 0", "01/03/2024", 0, {"10:00", "10:00", "10:01", "10:01"},
         {"01/03/2024", "01/03/2024", "01/03/2024", "01/03/2024"}},
        {"equal times, interval 60", "01/03/2024", 60, {"10:00", "10:00", "10:00"},
         {"01/03/2024", "01/03/2024", "01/03/2024"}},
        {"end of the year", "31/12/2023", 3600, {"23:00", "00:00"}, {"31/12/2023", "01/01/2024"}},
        {"leap day", "28/02/2024", 3600, {"23:00", "00:00", "23:00", "00:00"},
         {"28/02/2024", "29/02/2024", "29/02/2024", "01/03/2024"}},
        {"one second back", "01/03/2024", 1, {"10:00:01", "10:00:00"}, {"01/03/2024", "02/03/2024"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.LogIntervals.Clear();
        log.StartDate.setDate(QLatin1String(c.start));
        log.Interval = c.interval;
        addTimes(c.times, "15/06/2020");   // dates from elsewhere are replaced
        log.SetSampleDates();
        for (qsizetype i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(dateOf(qint32(i + 1)), c.dates[i]) << i + 1;
            EXPECT_EQ(timeOf(qint32(i + 1)).left(c.times[i].size()), c.times[i]) << i + 1;
        }
    }
}

// Dating the intervals again gives the same dates.
TEST_F(LogTimingSampleDates, RunningTwiceGivesTheSameDates)
{
    log.StartDate.setDate(QStringLiteral("01/03/2024"));
    addTimes({"23:58:00", "23:59:00", "00:00:00", "00:01:00", "00:02:00"});
    log.Interval = 60;
    log.SetSampleDates();
    EXPECT_EQ(dateOf(3), QStringLiteral("02/03/2024"));
    EXPECT_EQ(log.LogIntervals.Item(1).SampleDate.FileText(), QStringLiteral("01/03/2024"));
    log.SetSampleDates();
    EXPECT_EQ(dateOf(2), QStringLiteral("01/03/2024"));
    EXPECT_EQ(dateOf(3), QStringLiteral("02/03/2024"));
    EXPECT_EQ(dateOf(5), QStringLiteral("02/03/2024"));
}

TEST_F(LogTimingSampleDates, EmptyLogHasNothingToDate)
{
    log.StartDate.setDate(QStringLiteral("01/03/2024"));
    EXPECT_NO_THROW(log.SetSampleDates());
    EXPECT_EQ(log.LogIntervals.Count(), 0);
}

// ---------------------------------------------------------------------------
// Interval and length in words

TEST_F(LogTimingText, IntervalInWords)
{
    struct Case { qint32 seconds; const char *text; } cases[] = {
        {90, "1 min 30 secs"},
        {3600, "1 hour"},
        {0, ""},
        {1, "1 sec"},
        {2, "2 secs"},
        {60, "1 min"},
        {61, "1 min 1 sec"},
        {120, "2 mins"},
        {3601, "1 hour 1 sec"},
        {3661, "1 hour 1 min 1 sec"},
        {7322, "2 hours 2 mins 2 secs"},
        {86400, "24 hours"},
        {-5, ""},
    };
    for (const Case &c : cases) {
        log.Interval = c.seconds;
        EXPECT_EQ(log.IntervalText(), QLatin1String(c.text)) << c.seconds;
    }
}

TEST_F(LogTimingText, LogLengthInWords)
{
    struct Case { const char *what; qint32 instrument; int intervals; const char *text; } cases[] = {
        {"30 hours and 5 seconds", 30 * 3600 + 5, 0, "30 hours 5 secs"},
        {"40 days", 40 * 86400, 0, "960 hours"},
        {"40 days and a second", 40 * 86400 + 1, 0, "960 hours 1 sec"},
        {"ten one-minute intervals", 0, 10, "10 mins"},
        {"start to end", 0, 0, "1 hour 1 min 1 sec"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.LogIntervals.Clear();
        setStart("01/03/2024", "10:00:00");
        setEnd("01/03/2024", "11:01:01");
        log.MeasurementTimeFromInstrument = c.instrument;
        addEven(c.intervals, 60);
        log.Interval = 60;
        // Cut ranges do not shorten the length in words.
        log.LogIntervals.CutIntervals = QStringList{QStringLiteral("1~3")};
        EXPECT_EQ(log.LogLengthText(), QLatin1String(c.text));
    }
}

TEST_F(LogTimingText, LogLengthIsEmptyWhenItCannotBeWorkedOut)
{
    setStart("01/03/2024", "10:00:00");
    setEnd("01/03/2024", "11:00:00");
    log.StartTime.Hours = 25;
    EXPECT_EQ(log.LogLengthText(), QString());
    // A log that starts and ends at once has no length to tell.
    setStart("01/03/2024", "11:00:00");
    EXPECT_EQ(log.LogLengthText(), QString());
}
