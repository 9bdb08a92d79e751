// The hand-held meters' download end to end at 2400 baud: serial number, log
// list, the dialog's choice, every chosen log's cumulative data, then every
// chosen log's intervals, then the octave logs when asked for.

#include "TextFamilyTesting.h"

#include "clsLogInterval.h"

#include <atomic>
#include <functional>
#include <cmath>
#include <memory>

using namespace texttest;
using textsim::GradwellMeter;

namespace {

// Gives a clsTime as its hh_mm_ss text, so the expectations below compare times as strings such as
// "08:01:33".
QString Hms(const clsTime &t)
{
    return t.hh_mm_ss();
}

// Fixture over TextFamilyTest, whose sim, ui, shell and data the tests use; it adds builders of
// simulated meters and a reader of the downloaded logs' numbers. A meter is installed on sim
// before DownloadData is called, and where a test wants other than the dialog's default answer it
// sets it through ui first.
class GradwellDownloadTest : public TextFamilyTest {
protected:
    // A noise-at-work log (meter index 0) and an environmental one (index 2),
    // two intervals each, and two octave logs.
    static GradwellMeter typicalMeter()
    {
        // The model is left as GradwellMeter sets it; DownloadsBroadbandAndOctaveLogs expects it
        // to be named TK121.
        GradwellMeter meter;
        GradwellMeter::Log atWork;
        // A log's Number is its meter index plus one: index 0 becomes "Broadband 1" and index 2
        // becomes "Broadband 3". Because the indexes skip 1, a numbering by position would show up
        // as 2 instead of 3.
        atWork.index = 0;
        atWork.location = "01";
        // i1 keeps the interval defaults, whose Leq the test expects to come out as 80.0; only i2
        // carries chosen values.
        GradwellMeter::AtWorkInterval i1;
        GradwellMeter::AtWorkInterval i2;
        // Minute 1 against the log's 08:00 start gives the sample time 08:01:00. With the first
        // interval at minute 0, it also gives the log's 60 s spacing. lmaxM/lmaxS and peakM/peakS
        // come back as 08:01:33 and 08:01:44.
        i2.minute = 1;
        i2.dose = 0.7;
        i2.leq = 82.3;
        i2.lmax = 95.1;
        i2.lmaxM = 1;
        i2.lmaxS = 33;
        i2.peak = 120.4;
        i2.peakM = 1;
        i2.peakS = 44;
        atWork.atWork = {i1, i2};

        GradwellMeter::Log environment;
        environment.index = 2;
        environment.location = "02";
        // This list time appears in the dialog's entry for the log as 14:05:00.
        environment.listHour = 14;
        environment.listMinute = 5;
        environment.leq = 55.5;
        environment.lmax = 70.2;
        environment.sel = 99.9;
        // These codes are checked as criterion 90, exchange rate 5, C weighting and Impulse. The
        // at-work log keeps the default codes, which read as 85, 3, A and Fast.
        environment.criterionCode = '0';
        environment.exchangeCode = '1';
        environment.freqCode = "02";
        environment.timeCode = "02";
        GradwellMeter::EnvironmentInterval e1;
        GradwellMeter::EnvironmentInterval e2;
        e2.minute = 1;
        e2.leq = 57.7;
        e2.lmax = 66.6;
        e2.lmin = 41.4;
        e2.l10 = 59.9;
        e2.l90 = 44.4;
        environment.environment = {e1, e2};
        meter.logs = {atWork, environment};

        // o1 keeps its defaults. They are read back as a Manual octave log with C weighting, Slow
        // time weighting, ten band levels from 50.1 to 60.0 dB and a single time, 10:11:12 on
        // 05/06/2024.
        GradwellMeter::OctaveLog o1;
        GradwellMeter::OctaveLog o2;
        // Index 9 is the tenth and last band, read back under the label "16k". typeCode "02",
        // freqCode "00" and timeCode "02" come back as Leq, A and Impulse.
        o2.leq[9] = 33.3;
        o2.typeCode = "02";
        o2.freqCode = "00";
        o2.timeCode = "02";
        meter.octaves = {o1, o2};
        return meter;
    }

    // A meter of this model with `count` noise-at-work logs of one interval each.
    static GradwellMeter meterWith(int count, const QByteArray &model = "TK120")
    {
        // Log i gets index i, hence Number i + 1, and cumulative Leq 80 + i, so a test can tell
        // which logs came by their numbers or levels: index 3 gives Number 4 and 83.0 dB.
        GradwellMeter meter;
        meter.model = model;
        for (int i = 0; i < count; ++i) {
            GradwellMeter::Log log;
            log.index = i;
            log.leq = 80.0 + i;
            log.atWork = {GradwellMeter::AtWorkInterval()};
            meter.logs.append(log);
        }
        return meter;
    }

    // Lists the Number of each downloaded broadband log, in the order data.Locations holds them.
    QList<qint16> numbers() const
    {
        QList<qint16> result;
        for (const auto &entry : data.Locations)
            result.append(entry.item->Number);
        return result;
    }
};

} // namespace

TEST_F(GradwellDownloadTest, DownloadsBroadbandAndOctaveLogs)
{
    typicalMeter().install(sim);

    // No ui.select call is made here, yet both broadband logs and the octave logs come down, as
    // the commands below show.
    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    // "03" asks for the serial and "01" for the list. Then comes "0200" followed by the log's
    // two-digit index and 00 for cumulative data or 01 for intervals. "05" and "06" are for the
    // octave logs. The cumulative replies of all chosen logs come before any interval request.
    EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01", "02000000", "02000200", "02000001",
                                                  "02000201", "05", "06"}))
        << "every cumulative reply before the first interval reply";
    // The first two requests are left out; every later one must carry the line text of
    // textsim::SlowLine.
    for (const auto &r : sim.requests().mid(2))
        EXPECT_EQ(r.line.text(), textsim::SlowLine);

    // The model names both the instrument and NameX, and the "03" reply gives the serial number.
    EXPECT_EQ(data.InsName(), QStringLiteral("TK121"));
    EXPECT_EQ(data.InsSerial, QStringLiteral("GW-98765"));
    EXPECT_EQ(data.NameX, QStringLiteral("TK121"));

    // The dialog is shown once, in Gradwell mode, offering octave logs and carrying the serial.
    // Each entry is the name, the list date, a padded list time and the location type, separated
    // by tabs.
    ASSERT_EQ(ui.requests.size(), 1);
    EXPECT_EQ(ui.requests[0].mode, AcquireRequest::Gradwell);
    EXPECT_TRUE(ui.requests[0].octaves);
    EXPECT_EQ(ui.requests[0].insSerial, QStringLiteral("GW-98765"));
    EXPECT_EQ(ui.requests[0].entries, (QStringList{"Broadband 1\t03/04/2024\t   09:15:00\tIND",
                                                   "Broadband 3\t03/04/2024\t   14:05:00\tENV"}));

    ASSERT_EQ(data.Locations.count(), 2);
    {
        SCOPED_TRACE("noise at work");
        // Locations and LogIntervals count from 1, so item(1) is the first downloaded log, here
        // meter index 0.
        clsLog &log = *data.Locations.item(1);
        EXPECT_EQ(log.Number, 1);
        EXPECT_EQ(log.Name, QStringLiteral("Broadband 1"));
        EXPECT_EQ(log.Mode(), clsLog::modeBroadband());
        EXPECT_TRUE(log.SaveDoseCalc);
        EXPECT_TRUE(log.InsName.isEmpty());
        EXPECT_EQ(log.LocationType(), QStringLiteral("IND"));
        EXPECT_EQ(Hms(log.StartTime), QStringLiteral("08:00:00"));
        EXPECT_EQ(log.StartDate.Format(), QStringLiteral("02/04/2024"));
        EXPECT_EQ(Hms(log.EndTime), QStringLiteral("09:00:00"));
        EXPECT_EQ(log.FreqWeightA(), QStringLiteral("A"));
        EXPECT_EQ(log.TimeWeightA(), QStringLiteral("Fast"));
        EXPECT_EQ(log.Criterion, 85);
        EXPECT_EQ(log.Exchange, 3);
        EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 85.5f);
        EXPECT_FLOAT_EQ(log.DoseETCumA().Value(), 45.2f);
        EXPECT_FLOAT_EQ(log.SELCumA().Value(), 120.3f);
        EXPECT_FLOAT_EQ(log.LmaxCumA(0).Value(), 101.7f);
        // For this at-work log, the list's 09:15:00 is overwritten by the Lmax time from the
        // cumulative reply. LocationDecidesWhatIsRead shows a log of unknown location keeping its
        // list time instead.
        EXPECT_EQ(Hms(log.LmaxCumTimeA), QStringLiteral("08:30:05")) << "the list's time is replaced";
        EXPECT_EQ(log.LmaxCumDateA.Format(), QStringLiteral("02/04/2024"));
        EXPECT_FLOAT_EQ(log.PeakCumA().Value(), 130.2f);
        EXPECT_EQ(Hms(log.PeakCumTimeA), QStringLiteral("08:40:06"));

        // Item(2) is the second interval, built from i2 in typicalMeter.
        ASSERT_EQ(log.LogIntervals.Count(), 2);
        const clsLogInterval second = log.LogIntervals.Item(2);
        EXPECT_EQ(Hms(second.SampleTime), QStringLiteral("08:01:00"));
        EXPECT_FLOAT_EQ(second.DoseA.Value(), 0.7f);
        EXPECT_FLOAT_EQ(second.LeqA(0).Value(), 82.3f);
        EXPECT_FLOAT_EQ(second.LmaxA(0).Value(), 95.1f);
        EXPECT_EQ(Hms(second.LmaxTimeA), QStringLiteral("08:01:33"));
        EXPECT_FLOAT_EQ(second.PeakA.Value(), 120.4f);
        EXPECT_EQ(Hms(second.PeakTimeA), QStringLiteral("08:01:44"));
        // The spacing between the two interval stamps, 08:00 and 08:01, gives 60 seconds.
        EXPECT_EQ(log.Interval, 60);
        EXPECT_FLOAT_EQ(log.LogIntervals.Item(1).LeqA(0).Value(), 80.0f);
    }
    {
        SCOPED_TRACE("environmental");
        clsLog &log = *data.Locations.item(2);
        EXPECT_EQ(log.Number, 3);
        EXPECT_EQ(log.LocationType(), QStringLiteral("ENV"));
        EXPECT_EQ(log.FreqWeightA(), QStringLiteral("C"));
        EXPECT_EQ(log.TimeWeightA(), QStringLiteral("Impulse"));
        EXPECT_EQ(log.Criterion, 90);
        EXPECT_EQ(log.Exchange, 5);
        // The environmental log's Ln fields are L10 and L90, so Ln numbering is switched on with
        // 10 in slot 1 and 90 in slot 2.
        EXPECT_TRUE(log.IsLnNumbersOn);
        EXPECT_EQ(log.LnNumberA(1), 10);
        EXPECT_EQ(log.LnNumberA(2), 90);
        EXPECT_FLOAT_EQ(log.LeqCumA(0).Value(), 55.5f);
        EXPECT_FLOAT_EQ(log.LmaxCumA(0).Value(), 70.2f);
        // The log's Leq of 55.5 is above 20 dB, so the Lmin field is read as sent rather than
        // replaced by the Leq.
        EXPECT_FLOAT_EQ(log.LminCumA(0).Value(), 35.5f);
        EXPECT_EQ(Hms(log.LminCumTimeA), QStringLiteral("08:50:07"));
        EXPECT_FLOAT_EQ(log.LnCumA(1, 0).Value(), 60.1f);
        EXPECT_FLOAT_EQ(log.LnCumA(2, 0).Value(), 40.9f);
        EXPECT_FLOAT_EQ(log.SELCumA().Value(), 99.9f);

        ASSERT_EQ(log.LogIntervals.Count(), 2);
        const clsLogInterval second = log.LogIntervals.Item(2);
        EXPECT_FLOAT_EQ(second.LeqA(0).Value(), 57.7f);
        EXPECT_FLOAT_EQ(second.LmaxA(0).Value(), 66.6f);
        EXPECT_FLOAT_EQ(second.LminA(0).Value(), 41.4f);
        EXPECT_EQ(Hms(second.LminTimeA), QStringLiteral("08:00:20"));
        EXPECT_FLOAT_EQ(second.LnA(1, 0).Value(), 59.9f);
        EXPECT_FLOAT_EQ(second.LnA(2, 0).Value(), 44.4f);
    }

    // Octave logs are kept in data.Octaves, apart from data.Locations, and are numbered from 1.
    ASSERT_EQ(data.Octaves.count(), 2);
    // The band labels follow the order of the meter's ten values; first holds o1's default levels,
    // one per band.
    const char *bands[] = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    const float first[] = {50.1f, 51.2f, 52.3f, 53.4f, 54.5f, 55.6f, 56.7f, 57.8f, 58.9f, 60.0f};
    clsLog &o1 = *data.Octaves.item(1);
    for (int b = 0; b < 10; ++b)
        EXPECT_FLOAT_EQ(o1.LeqCumA(bands[b]).Value(), first[b]) << bands[b];
    EXPECT_EQ(o1.Mode(), clsLog::modeFullOctave());
    EXPECT_EQ(o1.Name, QStringLiteral("Octave 1"));
    // An octave log carries one time, so its start and end read the same.
    EXPECT_EQ(Hms(o1.StartTime), QStringLiteral("10:11:12"));
    EXPECT_EQ(Hms(o1.EndTime), QStringLiteral("10:11:12"));
    EXPECT_EQ(o1.EndDate.Format(), QStringLiteral("05/06/2024"));
    EXPECT_EQ(o1.OctaveType(), QStringLiteral("Manual"));
    EXPECT_EQ(o1.FreqWeightA(), QStringLiteral("C"));
    EXPECT_EQ(o1.TimeWeightA(), QStringLiteral("Slow"));
    clsLog &o2 = *data.Octaves.item(2);
    EXPECT_EQ(o2.Number, 2);
    EXPECT_FLOAT_EQ(o2.LeqCumA("16k").Value(), 33.3f);
    EXPECT_EQ(o2.OctaveType(), QStringLiteral("Leq"));
    EXPECT_EQ(o2.FreqWeightA(), QStringLiteral("A"));
    EXPECT_EQ(o2.TimeWeightA(), QStringLiteral("Impulse"));

    // The first progress text is left out. After it comes one text per step, with cumulative data
    // for every log before interval data for any.
    EXPECT_EQ(ui.texts.mid(1),
              (QStringList{"Downloading list of logs...", "Downloading cumulative data for broadband log 1.",
                           "Downloading cumulative data for broadband log 3.",
                           "Downloading interval data for broadband log 1.",
                           "Downloading interval data for broadband log 3.", "Downloading octave data..."}));
}

TEST_F(GradwellDownloadTest, OctaveLogsOnlyWhenTicked)
{
    // ticked is the dialog's octave box and octaves is how many octave logs the meter holds.
    // capable is whether the dialog is expected to offer octave logs for that model, and tail
    // lists the commands expected after "01". TK123 answers "05" with zero logs, so "06" is never
    // sent. TK122 is ticked though not offered, asks both and keeps its one log.
    const struct {
        const char *model;
        bool ticked;
        int octaves;
        bool capable;
        QList<QByteArray> tail;
    } cases[] = {
        {"TK221", false, 2, true, {}},
        {"TK120", false, 2, false, {}},
        {"TK122", true, 1, false, {"05", "06"}},
        {"TK123", true, 0, true, {"05"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        // A fresh clsInsData per case, so nothing from an earlier case is counted.
        clsInsData fresh;
        // Cleared so that meterCommands() holds only this case's commands.
        sim.clearRecords();
        ui.requests.clear();
        GradwellMeter meter;
        meter.model = c.model;
        for (int i = 0; i < c.octaves; ++i)
            meter.octaves.append(GradwellMeter::OctaveLog());
        meter.install(sim);
        // No broadband log is chosen; the second argument ticks or clears the octave box.
        ui.select({}, c.ticked);

        // No broadband log chosen: a download that brings no octave log either
        // brings nothing, and ends without a box.
        const int octaves = c.tail.size() == 2 ? c.octaves : 0;
        // DownloadData returns true here with no message box, whether octave logs came or nothing
        // came at all.
        shell.messages.clear();
        EXPECT_TRUE(fresh.DownloadData());
        ASSERT_EQ(ui.requests.size(), 1);
        EXPECT_EQ(ui.requests[0].octaves, c.capable);
        EXPECT_EQ(meterCommands(), QList<QByteArray>({"03", "01"}) + c.tail);
        EXPECT_EQ(fresh.Octaves.count(), octaves);
        EXPECT_EQ(messages(), QStringList());
    }
}

TEST_F(GradwellDownloadTest, OnlyChosenLogsAreFetchedUnderTheirOwnIndexes)
{
    meterWith(4).install(sim);
    // Dialog rows 1 and 3, counted from 0, are meter indexes 1 and 3. The commands carry 01 and
    // 03, and the logs come out numbered 2 and 4.
    ui.select({1, 3});

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01", "02000100", "02000300", "02000101", "02000301"}));
    EXPECT_EQ(numbers(), (QList<qint16>{2, 4}));
    // item(2) is the second kept log, index 3, whose Leq meterWith set to 80 + 3.
    EXPECT_FLOAT_EQ(data.Locations.item(2)->LeqCumA(0).Value(), 83.0f);
}

TEST_F(GradwellDownloadTest, LocationDecidesWhatIsRead)
{
    GradwellMeter meter;
    meter.model = "TK120";
    GradwellMeter::Log quiet;   // Leq below 20 dB: the Lmin field means nothing
    quiet.index = 0;
    quiet.location = "02";
    // 19.9 dB is just below the 20 dB bound, so the Lmin of 35.5 is ignored and the Leq stands in
    // for it.
    quiet.leq = 19.9;
    quiet.lmin = 35.5;
    GradwellMeter::EnvironmentInterval low;
    // low has an Lmax of 19.9, below 20, so its Lmin comes out as 19.9. atLimit has an Lmax of
    // exactly 20.0 and keeps its Lmin of 12.0.
    low.lmax = 19.9;
    low.lmin = 12.0;
    GradwellMeter::EnvironmentInterval atLimit;
    atLimit.minute = 1;
    atLimit.leq = 15.0;
    atLimit.lmax = 20.0;
    atLimit.lmin = 12.0;
    quiet.environment = {low, atLimit};
    // A copy of quiet that differs only in its index and a Leq of exactly 20.0, which puts it on
    // the side of the bound where the Lmin field is read.
    GradwellMeter::Log atTwenty = quiet;
    atTwenty.index = 1;
    atTwenty.leq = 20.0;
    GradwellMeter::Log unknown;   // a location code the program does not know
    unknown.index = 2;
    // Location "07" is unknown to the reader. Only the part every log shares is read, so the start
    // time comes through while Leq, dose and location type stay zero or empty.
    unknown.location = "07";
    unknown.listHour = 17;
    unknown.listMinute = 45;
    // The count field alone decides how many intervals are kept, each of them empty: two here.
    unknown.countField = 2;
    unknown.atWork = {GradwellMeter::AtWorkInterval(), GradwellMeter::AtWorkInterval()};
    meter.logs = {quiet, atTwenty, unknown};
    meter.install(sim);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(data.Locations.count(), 3);

    clsLog &below = *data.Locations.item(1);
    EXPECT_FLOAT_EQ(below.LminCumA(0).Value(), 19.9f) << "Lmin takes the Leq below 20 dB";
    EXPECT_FLOAT_EQ(data.Locations.item(2)->LminCumA(0).Value(), 35.5f) << "at 20.0 dB the field is read";
    // In an interval the Lmax decides, not the Leq.
    EXPECT_FLOAT_EQ(below.LogIntervals.Item(1).LminA(0).Value(), 19.9f);
    EXPECT_FLOAT_EQ(below.LogIntervals.Item(2).LminA(0).Value(), 12.0f);

    clsLog &other = *data.Locations.item(3);
    EXPECT_TRUE(other.LocationType().isEmpty());
    EXPECT_EQ(Hms(other.LmaxCumTimeA), QStringLiteral("17:45:00")) << "the list's time stays";
    EXPECT_EQ(other.LmaxCumDateA.Format(), QStringLiteral("03/04/2024"));
    EXPECT_FLOAT_EQ(other.LeqCumA(0).Value(), 0.0f);
    EXPECT_FLOAT_EQ(other.DoseETCumA().Value(), 0.0f);
    EXPECT_EQ(Hms(other.StartTime), QStringLiteral("08:00:00")) << "the common part is read";
    ASSERT_EQ(other.LogIntervals.Count(), 2) << "one empty interval per count";
    EXPECT_FLOAT_EQ(other.LogIntervals.Item(2).LeqA(0).Value(), 0.0f);
    // Intervals are still asked for at index 2 even though its location is unknown.
    EXPECT_TRUE(meterCommands().contains("02000201"));
}

// A log of one interval has no spacing to time it by: the interval spans the
// log, from its start to its end. A minute at 80.0 dB, criterion 85, exchange
// rate 3: LE = 80.0 + 10 log10(60) = 97.8 dB, Dose %(MT) = 100 × (1/60) / 8 ×
// 10^((80 − 85) / 10) = 0.0659 %.
TEST_F(GradwellDownloadTest, ALogOfOneIntervalIsTimedByItsStartAndEnd)
{
    // meterWith's log starts at 08:00, and this end of 08:01 makes the one interval 60 s long,
    // giving Interval 60 and "1 min".
    GradwellMeter meter = meterWith(1);
    meter.logs[0].endH = 8;
    meter.logs[0].endM = 1;
    meter.install(sim);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    clsLog &log = *data.Locations.item(1);
    ASSERT_EQ(log.LogIntervals.Count(), 1);
    EXPECT_EQ(log.Interval, 60);
    EXPECT_EQ(log.IntervalText(), QStringLiteral("1 min"));
    const clsLogInterval interval = log.LogIntervals.Item(1);
    // SEL adds 10 log10 of the 60 s duration to the 80.0 dB Leq: 80.0 + 17.8 = 97.8 dB.
    EXPECT_NEAR(interval.SELA.CalcValue(), 97.8f, 0.05f);
    EXPECT_NEAR(interval.DoseA.CalcValue(), 0.0659f, 0.0005f);
    EXPECT_NEAR(log.DoseMTCumA().CalcValue(), 0.0659f, 0.0005f);
    // LEP,d spreads one minute over an 8 h day of 480 minutes: 80.0 + 10 log10(1/480) ≈ 80.0 −
    // 26.8 = 53.2 dB.
    EXPECT_NEAR(log.LepdMTCumA().CalcValue(), 80.0f + 10.0f * std::log10(1.0f / 480.0f), 0.05f);
    // Pa2h only has to be positive; its value is not pinned.
    EXPECT_GT(log.Pa2hCumA().CalcValue(), 0.0f);
}

// No interval lies before its log's start: a run started just before midnight
// whose intervals are stamped from midnight has them the next day; a start with
// seconds before an interval stamped to the minute is that interval's, the
// same day; a crossing between intervals moves the ones after it on.
TEST_F(GradwellDownloadTest, IntervalsAreDatedFromTheLogsStart)
{
    struct Case {
        const char *what;
        int startH, startM, startS;
        QList<std::pair<int, int>> stamps;   // hour, minute
        QStringList dates;
    };
    // In the first case the start is 23:59:30 on 02/04, so every stamp from 00:00 on is dated
    // 03/04. In the second case the 08:00 stamp stays on 02/04 despite the 30 s start. In the
    // third case only the 00:00 stamp moves on to 03/04.
    const Case cases[] = {
        {"started before midnight, stamped from it", 23, 59, 30, {{0, 0}, {0, 1}, {0, 2}},
         {"03/04/2024", "03/04/2024", "03/04/2024"}},
        {"started within the first interval's minute", 8, 0, 30, {{8, 0}, {8, 1}}, {"02/04/2024", "02/04/2024"}},
        {"midnight between intervals", 23, 58, 0, {{23, 58}, {23, 59}, {0, 0}},
         {"02/04/2024", "02/04/2024", "03/04/2024"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GradwellMeter meter = meterWith(1);
        GradwellMeter::Log &l = meter.logs[0];
        l.startH = c.startH;
        l.startM = c.startM;
        l.startS = c.startS;
        // The default interval is dropped so that the stamps alone define the intervals.
        l.atWork.clear();
        for (const auto &[hour, minute] : c.stamps) {
            GradwellMeter::AtWorkInterval it;
            it.hour = hour;
            it.minute = minute;
            l.atWork.append(it);
        }
        // An end at 00:03 on day 3 lies after every stamp of every case.
        l.endDay = 3;
        l.endH = 0;
        l.endM = 3;
        meter.install(sim);
        // A fresh clsInsData per case; the fixture's data is not used here.
        clsInsData downloaded;
        ASSERT_TRUE(downloaded.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();
        const clsLog &log = *downloaded.Locations.item(1);
        QStringList dates;
        for (int i = 1; i <= log.LogIntervals.Count(); ++i)
            dates.append(log.LogIntervals.Item(i).SampleDate.FileText());
        EXPECT_EQ(dates, c.dates);
    }
}

// 0x8000 intervals: a count read as a signed 16-bit value would become −32768, so the test checks
// that all 32768 intervals come.
TEST_F(GradwellDownloadTest, SampleCountOf8000HexIsNotNegative)
{
    GradwellMeter meter = meterWith(1);
    QList<GradwellMeter::AtWorkInterval> intervals;
    for (int i = 0; i < 0x8000; ++i) {
        GradwellMeter::AtWorkInterval it;
        // Stamps advance by a minute and wrap at 24 h. Leq cycles through 400 values from 50.0 to
        // 89.9 dB, so an interval's place can be checked by its level.
        it.hour = i / 60 % 24;
        it.minute = i % 60;
        it.leq = 50.0 + (i % 400) / 10.0;
        intervals.append(it);
    }
    meter.logs[0].atWork = intervals;
    meter.install(sim);

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    clsLog &log = *data.Locations.item(1);
    ASSERT_EQ(log.LogIntervals.Count(), 0x8000);
    // This checks the first, the last and the fourth-from-last interval; for the last, i = 32767
    // gives 32767 % 400 = 367, so 86.7 dB.
    for (int i : {0, 0x7FFF, 0x8000 - 1 - 3})
        EXPECT_FLOAT_EQ(log.LogIntervals.Item(i + 1).LeqA(0).Value(), float(50.0 + (i % 400) / 10.0)) << i;
    // For the last interval, i = 32767: the hour is 32767 / 60 % 24 = 546 % 24 = 18 and the minute
    // is 32767 % 60 = 7, so 18:07:00.
    EXPECT_EQ(Hms(log.LogIntervals.Item(0x8000).SampleTime), QStringLiteral("18:07:00"));
}

// A reply that cannot be read stops the download: the logs that came whole
// before it are kept, and the user learns where it stopped; a log that had only
// part of its data is not.
TEST_F(GradwellDownloadTest, WrongRepliesAreReportedAndKeepTheLogsThatCameWhole)
{
    GradwellMeter base = meterWith(2);
    // The second log's cumulative payload has the four characters from offset 40 replaced by a
    // field holding G, which is no hexadecimal digit. The message counts characters from 1, so
    // offset 40 is reported as character 41.
    QByteArray badValue = GradwellMeter::CumulativePayload(base.logs[1]);
    badValue.replace(40, 4, "0G2D");
    const QString stoppedAtSecond = QStringLiteral("\r\n\r\nThe download stopped at the log \"Broadband 2\": the logs "
                                                   "that came whole before it are kept, those after it were not "
                                                   "downloaded.");
    // problem is the message text after the common heading. leqs lists the cumulative Leq of every
    // log expected to be kept, and is empty when DownloadData should return false.
    const struct {
        const char *name;
        QByteArray command;
        QByteArray reply;
        QString problem;
        QList<float> leqs;   // cumulative Leq of each log kept
    } cases[] = {
        // Every log's cumulative data come before the first log's intervals.
        {"a value field that is not hexadecimal", "02000100", textsim::MeterReply(badValue, 1),
         QStringLiteral("13: Type mismatch: \"0G2D\" at character 41 is not a hexadecimal value (reply to command "
                        "\"02000100\")"),
         {}},
        {"a list too short to be a frame", "01", QByteArray("\x02" "00", 3),
         QStringLiteral("The instrument's reply to command \"01\" was damaged 3 times running (it does not begin "
                        "with STX and four hexadecimal digits)."),
         {}},
        {"fewer intervals than counted", "02000101", textsim::MeterReply(QByteArray(20, '1'), 1),
         QStringLiteral("5: The instrument sent 20 characters of interval data for 1 intervals where 32 were "
                        "expected (reply to command \"02000101\")")
             + stoppedAtSecond,
         {80.0f}},
    };
    // Each case overrides one command's reply in a copy of base, so the other exchanges answer as
    // usual.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clsInsData fresh;
        shell.messages.clear();
        GradwellMeter meter = base;
        meter.replyFor.insert(c.command, c.reply);
        meter.install(sim);

        // The download reports success only when at least one log came whole.
        EXPECT_EQ(fresh.DownloadData(), !c.leqs.isEmpty());

        // The single message is the error title, the fixed heading, then the case's problem. The
        // first two cases name no log to stop at, because no log was whole yet.
        EXPECT_EQ(messages(), QStringList{kErrorTitle + QStringLiteral(": Error Downloading Data\r\n\r\n") + c.problem});
        QList<float> leqs;
        for (const auto &entry : fresh.Locations) {
            leqs.append(entry.item->LeqCumA(0).Value());
            // Each kept log has its one interval: a log is kept only with all its data.
            EXPECT_EQ(entry.item->LogIntervals.Count(), 1);
        }
        EXPECT_EQ(leqs, c.leqs);
        // The port is closed after each failed download.
        EXPECT_FALSE(Comm().isOpen());
    }
}

// A log's times, dates and codes as the meter's fields read: a part of a time
// out of range (an hour of 24, an erased FF) is 0, a date no calendar has is no
// date, and a code the meter does not name, written otherwise ("XY", " 1"),
// leaves the log's field as a new log has it. They stopped the download.
TEST_F(GradwellDownloadTest, TimesDatesAndCodesAreReadAsTheMetersFieldsRead)
{
    using Log = GradwellMeter::Log;
    // A default clsLog supplies the values that a code the reader does not understand must leave
    // in place.
    const clsLog fresh;
    // Turns a value equal to the new log's into "as a new log", so the expectation does not depend
    // on what the default happens to be.
    const auto orNew = [](const QString &value, const QString &newLogs) {
        return value == newLogs ? QStringLiteral("as a new log") : value;
    };
    const struct {
        const char *what;
        std::function<void(Log &)> change;
        std::function<QString(const clsLog &)> field;
        const char *expected;
    } cases[] = {
        {"a start at hour 24", [](Log &l) { l.startH = 24; l.startM = 30; l.startS = 45; },
         [](const clsLog &l) { return Hms(l.StartTime); }, "00:30:45"},
        {"an end at minute 60", [](Log &l) { l.endH = 10; l.endM = 60; },
         [](const clsLog &l) { return Hms(l.EndTime); }, "10:00:00"},
        {"an erased time and date of Lmax",
         [](Log &l) { l.lmaxH = l.lmaxM = l.lmaxS = l.lmaxDay = l.lmaxMonth = l.lmaxYear = 255; },
         [](const clsLog &l) { return Hms(l.LmaxCumTimeA) + QLatin1Char('|') + l.LmaxCumDateA.Format(); }, "00:00:00|"},
        {"a log of no known location, listed at hour 25 on 30 February",
         [](Log &l) {
             // Location "03" is unknown to the reader, so LmaxCumTimeA keeps the list's time. Hour
             // 25 reads as 0, minute 10 stays, and 30 February yields no date.
             l.location = "03";
             l.listHour = 25;
             l.listMinute = 10;
             l.listDay = 30;
             l.listMonth = 2;
         },
         [](const clsLog &l) { return Hms(l.LmaxCumTimeA) + QLatin1Char('|') + l.LmaxCumDateA.Format(); }, "00:10:00|"},
        {"a start on 30 February", [](Log &l) { l.startDay = 30; l.startMonth = 2; l.startYear = 19; },
         [](const clsLog &l) { return l.StartDate.Format(); }, ""},
        {"an interval at hour 24", [](Log &l) { l.atWork[0].hour = 24; l.atWork[0].minute = 5; },
         [](const clsLog &l) { return Hms(l.LogIntervals.Item(1).SampleTime); }, "00:05:00"},
        {"a frequency weighting code with a blank before its digit", [](Log &l) { l.freqCode = " 1"; },
         [&](const clsLog &l) { return orNew(l.FreqWeightA(), fresh.FreqWeightA()); }, "as a new log"},
        {"a time weighting code of letters", [](Log &l) { l.timeCode = "XY"; },
         [&](const clsLog &l) { return orNew(l.TimeWeightA(), fresh.TimeWeightA()); }, "as a new log"},
        {"a criterion code of another character", [](Log &l) { l.criterionCode = 'X'; },
         [&](const clsLog &l) { return orNew(QString::number(l.Criterion), QString::number(fresh.Criterion)); },
         "as a new log"},
    };
    // Each case changes one field of a one-log meter. The download must succeed without a message,
    // and only the checked field is compared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        shell.messages.clear();
        clsInsData downloaded;
        GradwellMeter meter = meterWith(1);
        c.change(meter.logs[0]);
        meter.install(sim);

        ASSERT_TRUE(downloaded.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shell.messages.isEmpty());
        ASSERT_EQ(downloaded.Locations.count(), 1);
        EXPECT_EQ(c.field(*downloaded.Locations.item(1)), QString::fromLatin1(c.expected));
    }
}

// A reply whose frame comes damaged is asked for again, and the download goes on.
TEST_F(GradwellDownloadTest, ADamagedFrameIsAskedForAgain)
{
    const GradwellMeter meter = meterWith(2);
    meter.install(sim);
    // A counter shared by every copy of the responder, since the lambda captures by value.
    // fetch_sub returns the old value, 2 then 1, so only the first two "01" replies lose their
    // last byte and the third comes whole.
    auto damaged = std::make_shared<std::atomic<int>>(2);
    sim.setResponder([meter, damaged](const QByteArray &request, const LineSettings &line) {
        QByteArray reply = meter.respond(request, line);
        if (textsim::CommandOfFrame(request) == "01" && damaged->fetch_sub(1) > 0)
            reply.chop(1);   // the last frame byte lost
        return reply;
    });

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    // There is one "01" per try: two damaged replies and one good one. No message follows, since
    // the third try succeeded.
    EXPECT_EQ(meterCommands().mid(0, 4), (QList<QByteArray>{"03", "01", "01", "01"}));
    EXPECT_EQ(numbers(), (QList<qint16>{1, 2}));
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(GradwellDownloadTest, RetryQuestionAfterThreeSilentTriesThenTheDownloadGoesOn)
{
    meterWith(2).install(sim);
    // The single Retry answer is what the error box gets after the three silent tries.
    shell.answers = {AnswerRetry};
    ui.onProgress = [this](const QString &text) {
        if (text == QLatin1String("Downloading interval data for broadband log 1.")) {
            // From the moment the first log's intervals are announced, the instrument stays silent
            // until the fourth try of a command.
            SimulatedInstrument::Faults silent;
            silent.answerFromTry = 4;
            sim.setFaults(silent);
        }
    };

    ASSERT_TRUE(data.DownloadData()) << messages().join(QLatin1Char('\n')).toStdString();

    // "02000001" appears four times: three unanswered tries, then the one sent after Retry, which
    // is answered. The download then goes on to the second log's intervals.
    EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01", "02000000", "02000100", "02000001", "02000001",
                                                  "02000001", "02000001", "02000101"}));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].title, kErrorTitle);
    // requestsAtMessage counts the requests sent when the box appeared: 3 probes, the 4 commands
    // up to and including "02000100", and 3 silent tries.
    EXPECT_EQ(shell.requestsAtMessage[0], 3 + 4 + 3) << "three probes, four commands, three silent tries";
    EXPECT_EQ(data.Locations.item(1)->LogIntervals.Count(), 1);
    EXPECT_EQ(data.Locations.item(2)->LogIntervals.Count(), 1);
}

TEST_F(GradwellDownloadTest, LinkFailureStopsTheDownloadKeepingTheLogsThatCameWhole)
{
    // The line goes dead when the second log's intervals are asked for.
    meterWith(2).install(sim);
    // hangUpAfter 0 kills the line from the moment log 2's intervals are announced.
    ui.onProgress = [this](const QString &text) {
        if (text == QLatin1String("Downloading interval data for broadband log 2.")) {
            SimulatedInstrument::Faults hangUp;
            hangUp.hangUpAfter = 0;
            sim.setFaults(hangUp);
        }
    };
    // The first log came whole and is kept; the second had no intervals yet.
    EXPECT_TRUE(data.DownloadData());
    // The message names the log it stopped at.
    EXPECT_EQ(messages(), QStringList{kErrorTitle + QStringLiteral(": Error Downloading Data\r\n\r\nThe download "
                                                                    "stopped at the log \"Broadband 2\": the logs that "
                                                                    "came whole before it are kept, those after it were "
                                                                    "not downloaded.")});
    // Log 2 had its cumulative data but no intervals, so it is dropped. The octave logs were never
    // reached, and the model read earlier stays in NameX.
    ASSERT_EQ(data.Locations.count(), 1);
    EXPECT_EQ(data.Locations.item(1)->LogIntervals.Count(), 1);
    EXPECT_FLOAT_EQ(data.Locations.item(1)->LeqCumA(0).Value(), 80.0f);
    EXPECT_TRUE(data.Octaves.isEmpty());
    EXPECT_EQ(data.NameX, QStringLiteral("TK120"));
}

TEST_F(GradwellDownloadTest, CancelInTheDialogFetchesNothingMore)
{
    meterWith(2).install(sim);
    // Cancelling the dialog stops the download right after the list, so no log command follows
    // "01". gBlnAbort is set, and the one message uses kAborted as both title and text.
    ui.cancel();
    EXPECT_FALSE(data.DownloadData());
    EXPECT_TRUE(gBlnAbort);
    EXPECT_EQ(meterCommands(), (QList<QByteArray>{"03", "01"}));
    EXPECT_EQ(messages(), QStringList{kAborted + QStringLiteral(": ") + kAborted});
}
