// A hand-held meter that answers slowly: a reply that keeps coming with no pause
// as long as the silence is collected however long it takes, and only what
// actually came can be too much. A line that never stops talking is ended by the
// progress window's Cancel.

#include "TextFamilyTesting.h"

#include "DuringWait.h"
#include "clsLogInterval.h"

using namespace texttest;
using textsim::GradwellMeter;

namespace {

// The interval command of the meter's first log (index 0).
const QByteArray kIntervals = "02000001";

// A TK121 with one noise-at-work log of `intervals` intervals, each of its own Leq.
GradwellMeter MeterOfIntervals(int intervals)
{
    GradwellMeter meter;
    meter.model = "TK121";
    GradwellMeter::Log log;
    log.index = 0;
    log.location = "01";
    for (int i = 0; i < intervals; ++i) {
        GradwellMeter::AtWorkInterval interval;
        interval.minute = i;
        interval.leq = 80.0 + i;
        log.atWork.append(interval);
    }
    meter.logs = {log};
    return meter;
}

// The line's faults for the interval command only.
SimulatedInstrument::FaultsFor OnlyForIntervals(const SimulatedInstrument::Faults &faults)
{
    return [faults](const QByteArray &request) {
        return textsim::CommandOfFrame(request) == kIntervals
            ? std::optional<SimulatedInstrument::Faults>(faults)
            : std::nullopt;
    };
}

} // namespace

// The interval reply of three intervals is 108 characters (34 a record and the
// frame); of six, 210. However slowly they come, with no pause as long as the
// silence, the log comes whole from one request.
TEST_F(TextFamilyTest, ASlowReplyIsCollectedHoweverLongItTakes)
{
    const struct {
        const char *name;
        int intervals;
        SimulatedInstrument::Faults faults;
    } cases[] = {
        {"at once", 3, {}},
        {"late", 3, {.replyDelayMs = 3 * SilenceMs}},
        {"108 characters 50 ms apart", 3, {.chunkSize = 1, .chunkPauseMs = 50}},
        {"210 characters, a record a second", 6, {.chunkSize = 35, .chunkPauseMs = 1000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clsInsData fresh;
        shell.messages.clear();
        sim.clearRecords();
        const GradwellMeter meter = MeterOfIntervals(c.intervals);
        meter.install(sim);
        sim.setFaultsFor(OnlyForIntervals(c.faults));

        EXPECT_TRUE(fresh.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

        EXPECT_TRUE(shell.messages.isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01", "02000000", kIntervals, "05"}))
            << "the interval command goes out once";
        [&] {
            ASSERT_EQ(fresh.Locations.count(), 1);
            const clsLog &log = *fresh.Locations.item(1);
            ASSERT_EQ(log.LogIntervals.Count(), c.intervals);
            for (int i = 1; i <= c.intervals; ++i)
                EXPECT_FLOAT_EQ(log.LogIntervals.Item(i).LeqA(0).Value(), float(80.0 + (i - 1))) << "interval " << i;
        }();
        sim.setFaultsFor({});
        ASSERT_TRUE(sim.waitUntilIdle(5000));
    }
}

// A reply that keeps coming (here far longer than its interval data would take
// at the meter's line speed, and still short of what its frame can hold) is
// waited for until the user stops the download: no limit of the program's own
// cuts it off, and nothing says that more came than came.
TEST_F(TextFamilyTest, ALineThatNeverStopsIsEndedByCancel)
{
    GradwellMeter meter = MeterOfIntervals(3);
    // Talks on, a character every 20 ms, once asked for the intervals.
    meter.replyFor.insert(kIntervals, QByteArray(10000, '7'));
    meter.install(sim);
    sim.setFaultsFor(OnlyForIntervals({.chunkSize = 1, .chunkPauseMs = 20}));
    // The user gives up after three seconds of it: 150 characters, fewer than
    // the 195 the reply to three intervals can hold.
    const auto sentOfIntervals = [this] {
        qsizetype bytes = 0;
        for (const SimulatedInstrument::Sent &piece : sim.sent())
            if (piece.bytes == "7")
                bytes += 1;
        return bytes;
    };
    DuringWait user([&] { return sentOfIntervals() >= 150; }, [] { gBlnAbort = true; });

    EXPECT_FALSE(data.DownloadData());

    EXPECT_TRUE(user.done()) << "the download ended before the user gave up";
    EXPECT_EQ(messages(), QStringList{kAborted + QStringLiteral(": ") + kAborted});
    EXPECT_EQ(meterCommands().count(kIntervals), 1);
    EXPECT_FALSE(Comm().isOpen());
    EXPECT_EQ(data.Locations.count(), 0) << "a log whose intervals did not come is not kept";
}
