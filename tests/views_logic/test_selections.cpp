/*
 * Checks the helpers that turn view selections into data choices. It covers the parameter or band
 * a display-by entry names, the band index a summary uses, the text of the interval list lines and
 * the snapshot that keeps them, and when a zoom range is valid. Each test builds logs with the
 * fixture's makeLog and newInterval and compares the helpers' results with fixed texts and
 * indices.
 */
#include "ViewsLogicTesting.h"

#include "basSelections.h"

namespace {

class SelectionsTest : public ViewsLogicTest {};

TEST_F(SelectionsTest, DisplayByChoiceFromTheComboText)
{
    auto octave = makeLog(clsLog::modeFullOctave());
    // Each case gives the display-by state and the param and freq that GetDisplayBySelection must
    // return; withLog false passes a null log.
    const struct {
        bool enabled;
        const char *text;
        bool byFreq, byParam;
        bool withLog;
        const char *param;
        const char *freq;
    } cases[] = {
        {true, "1k Hz (CHA)", true, false, true, "", "1k"},
        {true, "31.5 Hz (CHA)", true, false, false, "", "31.5"},
        {true, "LAeq", false, true, true, "LAeq", ""},
        {true, "L10", false, true, true, "L10", ""},
        // Nothing is chosen while the box is off, empty or at "Default".
        {false, "1k Hz (CHA)", true, false, true, "", ""},
        {true, "", true, false, true, "", ""},
        {true, "Default", true, false, true, "", ""},
        {true, "Default", false, true, true, "", ""},
        // A text naming no band of the log chooses the overall values.
        {true, "LAeq", true, false, true, "", ""},
        {true, " Hz (CHA)", true, false, false, "", ""},
        {true, "12.5 Hz (CHA)", true, false, true, "", ""},
        {true, "1K Hz (CHA)", true, false, true, "", ""},
        // Neither option set: nothing.
        {true, "LAeq", false, false, true, "", ""},
    };
    // The entry's text is streamed with each failure so the failing case can be told apart.
    for (const auto &c : cases) {
        const DisplayBySelection choice = GetDisplayBySelection(c.enabled, QString::fromUtf8(c.text), c.byFreq,
                                                                c.byParam, c.withLog ? octave.get() : nullptr);
        EXPECT_EQ(choice.param, QLatin1String(c.param)) << c.text;
        EXPECT_EQ(choice.freq, QLatin1String(c.freq)) << c.text;
    }
}

TEST_F(SelectionsTest, SummaryBandIsTheEntrysBandOrOverall)
{
    auto third = makeLog(clsLog::modeThirdOctave());
    // The band of the entry is looked up in the log itself, so the expected index comes from
    // e("1k") rather than a fixed number.
    EXPECT_EQ(DisplayBandIndex(*third, true, QStringLiteral("1k Hz (CHA)")), third->e(QStringLiteral("1k")));
    // The 20k band is pinned to a fixed index of the third-octave log.
    EXPECT_EQ(DisplayBandIndex(*third, true, QStringLiteral("20k Hz (CHA)")), 33);
    // With the option off, or with "Default", a parameter name or a log made by makeLog() with no
    // mode given, the result is index 0, the overall values.
    EXPECT_EQ(DisplayBandIndex(*third, false, QStringLiteral("1k Hz (CHA)")), 0);
    EXPECT_EQ(DisplayBandIndex(*third, true, QStringLiteral("Default")), 0);
    EXPECT_EQ(DisplayBandIndex(*third, true, QStringLiteral("LAeq")), 0);
    EXPECT_EQ(DisplayBandIndex(*makeLog(), true, QStringLiteral("1k Hz (CHA)")), 0);
}

TEST_F(SelectionsTest, IntervalListLine)
{
    auto log = makeLog();
    // 9 * 3600 + 15 * 60 = 33300 seconds, written as "09:15:00", with the day and month of the
    // interval's date in brackets.
    log->LogIntervals.Add(newInterval(*log, 9 * 3600 + 15 * 60));
    // Intervals are counted from 1, so Item(1) is the one just added.
    const clsLogInterval item = log->LogIntervals.Item(1);
    EXPECT_EQ(IntervalListLine(item.SampleTime, item.SampleDate), QStringLiteral("09:15:00 (05/03)"));
    // The overload taking a record gives the same text as the one taking time and date.
    EXPECT_EQ(IntervalListLine(log->LogIntervals.Record(1)), QStringLiteral("09:15:00 (05/03)"));
}

TEST_F(SelectionsTest, IntervalListLinesFollowTheDayOverMidnight)
{
    auto log = makeLog();
    log->LogIntervals.Add(newInterval(*log, 23 * 3600 + 59 * 60));
    clsLogInterval next = newInterval(*log, 0);
    // Only this interval is moved to the next day, to show that each line carries its own date.
    next.SampleDate.setDate(QStringLiteral("06/03/2024"));
    log->LogIntervals.Add(next);
    log->LogIntervals.Add(newInterval(*log, 9 * 3600));
    const QStringList lines = IntervalListLines(*log);
    // Lines stay in the order the intervals were added and are not sorted: the third, at 09:00 on
    // 05/03, comes after the one on 06/03.
    EXPECT_EQ(lines, QStringList({"23:59:00 (05/03)", "00:00:00 (06/03)", "09:00:00 (05/03)"}));
    for (qint32 i = 1; i <= 3; ++i)
        EXPECT_EQ(lines[i - 1], IntervalListLine(log->LogIntervals.Record(i)));
    // A log with no intervals gives an empty list.
    EXPECT_TRUE(IntervalListLines(*makeLog()).isEmpty());
}

// The lines kept compactly are those of the log when taken, whatever the log
// becomes; a line is found again by its text (the first of equal lines).
TEST_F(SelectionsTest, IntervalLinesKeepTheLinesOfTheLogAsTaken)
{
    auto log = makeLog();
    // Rows 0 and 2 get the same text, which the lookups below use.
    for (qint32 secs : {9 * 3600, 9 * 3600 + 60, 9 * 3600})
        log->LogIntervals.Add(newInterval(*log, secs));
    clsLogInterval nextDay = newInterval(*log, 9 * 3600);
    nextDay.SampleDate.setDate(QStringLiteral("06/03/2024"));
    log->LogIntervals.Add(nextDay);
    clsLogInterval beyondTheDay = newInterval(*log, 0);
    // 90000 seconds is more than a day; its line is not pinned here, only found again at row 4
    // through the text the list itself writes.
    beyondTheDay.SampleTime.setTimeFromSeconds(90000);
    log->LogIntervals.Add(beyondTheDay);

    // The lines are copied out of the log when this object is built.
    const IntervalLines lines(*log);
    const QStringList all = IntervalListLines(*log);
    ASSERT_EQ(lines.count(), 5);
    for (qint32 row = 0; row < lines.count(); ++row)
        EXPECT_EQ(lines.line(row), all[row]) << row;
    // Rows outside 0 to count() - 1 give an empty string instead of failing.
    EXPECT_EQ(lines.line(-1), QString());
    EXPECT_EQ(lines.line(5), QString());

    const struct {
        const char *text;
        qint32 row;
    } finds[] = {
        {"09:00:00 (05/03)", 0}, {"09:01:00 (05/03)", 1}, {"09:00:00 (06/03)", 3},
        {"09:02:00 (05/03)", -1}, {"09:01:00 (06/03)", -1}, {"", -1},
    };
    for (const auto &f : finds)
        EXPECT_EQ(lines.indexOf(QString::fromLatin1(f.text)), f.row) << f.text;
    EXPECT_EQ(lines.indexOf(all[4]), 4);

    // Clearing the log after the snapshot must not change what the snapshot holds.
    log->LogIntervals.Clear();
    EXPECT_EQ(lines.line(1), QStringLiteral("09:01:00 (05/03)")) << "the lines stay as taken";
    // A default-built IntervalLines holds no lines.
    EXPECT_EQ(IntervalLines().count(), 0);
}

TEST_F(SelectionsTest, ZoomRange)
{
    // With all set, from and to are not checked; otherwise both must be at least 0 and from must
    // not exceed to, so 5 to 5 is valid and 7 to 4 is not.
    const struct {
        bool all;
        qint32 from, to;
        bool valid;
    } cases[] = {
        {true, -1, -1, true}, {false, 4, 7, true}, {false, 5, 5, true}, {false, 7, 4, false},
        {false, -1, 3, false}, {false, 3, -1, false}, {false, 0, 19, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsZoomRangeValid(c.all, c.from, c.to), c.valid) << c.all << ' ' << c.from << ' ' << c.to;
}

} // namespace
