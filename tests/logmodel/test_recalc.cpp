#include "LogTestAccess.h"
#include <gtest/gtest.h>

#include "AppError.h"
#include "QtPrinters.h"
#include "FakeIntervalWorker.h"
#include "FakeShell.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>
#include <ostream>
#include <vector>

namespace {

using Job = FakeIntervalWorker::Job;
using ValueOf = clsValue &(*)(clsLog &);

// Counts the log's LogValuesChanged events. Declare it after the log.
struct ChangeCounter {
    int count = 0;
    explicit ChangeCounter(clsLog &log)
    {
        QObject::connect(&log, &clsLog::LogValuesChanged, &log, [this] { ++count; });
    }
};

// Start at 08:00 on 1 March 2024, end the same day at `end`.
void setLength(clsLog &log, const char *end)
{
    log.StartDate.setDate(QStringLiteral("01/03/2024"));
    log.StartTime.setTime(QStringLiteral("08:00:00"));
    log.EndDate.setDate(QStringLiteral("01/03/2024"));
    log.EndTime.setTime(QString::fromLatin1(end));
}

// An A-weighted log of the given mode with an overall Leq and criterion/exchange.
void prepare(clsLog &log, qint16 mode, float leq, qint16 criterion = 90, qint16 exchange = 3)
{
    log.setMode(mode);
    log.setFreqWeightA(QStringLiteral("A"));
    log.Criterion = criterion;
    log.Exchange = exchange;
    log.LeqCumA(0).setValue(leq);
}

// Every channel-A value the worker would otherwise rebuild is present.
void fillChannelA(clsLog &log)
{
    for (int b = 0; b <= log.LastBand(); ++b) {
        log.LeqCumA(b).setValue(70);
        log.LminCumA(b).setValue(50);
        log.LmaxCumA(b).setValue(90);
    }
    log.SELCumA().setValue(120);
    log.LepdETCumA().setValue(80);
    log.DoseETCumA().setValue(30);
    log.PeakCumA().setValue(130);
}

void fillChannelB(clsLog &log)
{
    for (clsValue *v : {&log.SELCumB, &log.LepdETCumB, &log.DoseETCumB, &log.PeakCumB, &log.LeqCumB, &log.LminCumB,
                        &log.LmaxCumB})
        v->setValue(60);
}

// Adds n one-minute intervals with distinct levels.
void addIntervals(clsLog &log, int n)
{
    for (int i = 1; i <= n; ++i) {
        clsLogInterval item;
        item.Initialize(log.objLogShared);
        item.mLngInterval = 60;
        item.mIntCriterion = log.Criterion;
        item.mIntExchange = log.Exchange;
        item.SampleTime.setTimeFromSeconds(8 * 3600 + 60 * (i - 1));
        item.LeqA(0).setValue(80.0f + float(i));
        item.LmaxA(0).setValue(95.0f + float(i));
        item.DoseA.setValue(float(i));
        item.LeqB.setValue(70.0f + float(i));
        log.LogIntervals.Add(item);
    }
}

void expectNearRel(float actual, float expected, const char *what)
{
    const float tolerance = std::max(0.005f, std::fabs(expected) * 1e-4f);
    EXPECT_NEAR(actual, expected, tolerance) << what;
}

// Every test runs with branding and captions loaded, a recording shell, and no
// worker factory unless it installs the fake.
class RecalcFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        SetIntervalWorkerFactory(nullptr);
        FakeIntervalWorker::reset();
    }
    void TearDown() override
    {
        SetIntervalWorkerFactory(nullptr);
        FakeIntervalWorker::reset();
        ResetBranding();
    }
    static void useFakeWorker() { SetIntervalWorkerFactory(FakeIntervalWorker::factory()); }
    static std::vector<FakeIntervalWorker::Call> recalcCalls() { return FakeIntervalWorker::callsOf(Job::RecalcIntervals); }

    FakeShell shell;
};

class FormulaTest : public RecalcFixture {};
class RecalcModes : public RecalcFixture {};
class RecalcBackground : public RecalcFixture {};

} // namespace

// ---------------------------------------------------------------------------
// Channel-A values of a forced pass (log without intervals)

TEST_F(FormulaTest, ChannelAWorkedExamples)
{
    struct Case {
        const char *what;
        qint16 criterion, exchange;
        float leq;
        const char *end;      // from 08:00
        float exposure;       // hours
        float doseET, doseMT, lepdET, lepdMT, sel, pa2h, doseHour, twa, twa8;
    };
    const Case cases[] = {
        {"90 dB, 8 h, 90/3", 90, 3, 90, "16:00:00", 8, 100, 100, 90, 90, 134.594f, 3.2f, 12.5f, 90, 90},
        {"93 dB, 8 h, 90/3", 90, 3, 93, "16:00:00", 8, 200, 200, 93, 93, 137.594f, 6.3848f, 25, 93, 93},
        {"90 dBA, 8 h, 90/5", 90, 5, 90, "16:00:00", 8, 100, 100, 90, 90, 134.594f, 3.2f, 12.5f, 90, 90},
        {"95 dBA, 8 h, 90/5", 90, 5, 95, "16:00:00", 8, 200, 200, 95, 95, 139.594f, 10.1193f, 25, 95, 95},
        // 95 dBA for 4 h is the full dose over the measured time.
        {"95 dBA, 4 h, 90/5", 90, 5, 95, "12:00:00", 8, 200, 100, 95, 91.99f, 136.584f, 5.0596f, 25, 95, 95},
        // 85 dB over 2 h gives an LEP,d of 79 dB.
        {"85 dB, 2 h, 85/3", 85, 3, 85, "10:00:00", 8, 100, 25, 85, 78.98f, 123.573f, 0.25298f, 12.5f, 85, 85},
        {"85 dB, 8 h, 16 h exposure", 85, 3, 85, "16:00:00", 16, 200, 100, 88.01f, 85, 129.594f, 1.01193f, 12.5f, 88,
         85},
    };
    for (const Case &c : cases) {
        clsLog log;
        prepare(log, 0, c.leq, c.criterion, c.exchange);
        setLength(log, c.end);
        log.objLogOptions.ExposureTime = c.exposure;
        log.RecalcValues(4);
        SCOPED_TRACE(c.what);
        expectNearRel(log.DoseETCumA().CalcValue(), c.doseET, "dose over the exposure time");
        expectNearRel(log.DoseMTCumA().CalcValue(), c.doseMT, "dose over the measured time");
        expectNearRel(log.LepdETCumA().CalcValue(), c.lepdET, "LEP,d over the exposure time");
        expectNearRel(log.LepdMTCumA().CalcValue(), c.lepdMT, "LEP,d over the measured time");
        expectNearRel(log.SELCumA().CalcValue(), c.sel, "SEL");
        expectNearRel(log.Pa2hCumA().CalcValue(), c.pa2h, "Pa2h");
        expectNearRel(log.DoseHourA().CalcValue(), c.doseHour, "dose per hour");
        expectNearRel(log.TWACumA().CalcValue(), c.twa, "TWA");
        expectNearRel(log.TWA8CumA(), c.twa8, "8-hour TWA");
        // The overall Leq itself is an input, not a result.
        EXPECT_EQ(log.LeqCumA(0).CalcValue(), c.leq);
    }
}

TEST_F(FormulaTest, ChannelBWorkedExamples)
{
    // Channel B uses the same formulas on LeqCumB; TWA is channel A's only.
    clsLog log;
    prepare(log, 0, 80, 90, 3);
    log.IsChannelBOn = true;
    log.LeqCumB.setValue(93);
    setLength(log, "12:00:00");
    log.RecalcValues(4);
    expectNearRel(log.DoseETCumB.CalcValue(), 200, "dose B over the exposure time");
    expectNearRel(log.DoseMTCumB.CalcValue(), 100, "dose B over the measured time");
    expectNearRel(log.LepdETCumB.CalcValue(), 93, "LEP,d B over the exposure time");
    expectNearRel(log.LepdMTCumB.CalcValue(), 89.99f, "LEP,d B over the measured time");
    expectNearRel(log.SELCumB.CalcValue(), 134.584f, "SEL B");
    expectNearRel(log.Pa2hCumB.CalcValue(), 3.1924f, "Pa2h B");
    expectNearRel(log.DoseHourB.CalcValue(), 25, "dose per hour B");
    // Channel A kept its own level.
    expectNearRel(log.DoseETCumA().CalcValue(), 9.921f, "dose A");
}

TEST_F(FormulaTest, ChannelBLeftAloneWhenOff)
{
    clsLog log;
    prepare(log, 0, 90);
    setLength(log, "16:00:00");
    log.LeqCumB.setValue(93);
    log.SELCumB.setValue(44);
    log.DoseMTCumB.setValue(33);
    log.DoseHourB.setValue(7);
    log.RecalcValues(4);
    EXPECT_EQ(log.SELCumB.CalcValue(), 44.0f);
    EXPECT_EQ(log.DoseMTCumB.CalcValue(), 33.0f);
    EXPECT_EQ(log.DoseHourB.CalcValue(), 7.0f);
    EXPECT_EQ(log.LepdMTCumB.CalcValue(), 0.0f);
}

// ---------------------------------------------------------------------------
// The stored-value rule: an unforced pass keeps a non-zero value already held

TEST_F(FormulaTest, StoredValueKeptUnlessForced)
{
    struct Case {
        const char *what;
        ValueOf value;
        float stored;
        float unforced;   // after mode 2
        float forced;     // after mode 4
    };
    // 90 dB against 90/3 for 8 hours, channel B at the same level.
    const Case cases[] = {
        {"DoseETCumA 57.3", [](clsLog &l) -> clsValue & { return l.DoseETCumA(); }, 57.3f, 57.3f, 100},
        {"DoseETCumA -2", [](clsLog &l) -> clsValue & { return l.DoseETCumA(); }, -2, 0, 100},
        {"DoseMTCumA 57.3", [](clsLog &l) -> clsValue & { return l.DoseMTCumA(); }, 57.3f, 57.3f, 100},
        {"DoseMTCumA -2", [](clsLog &l) -> clsValue & { return l.DoseMTCumA(); }, -2, 0, 100},
        {"LepdETCumA 57.3", [](clsLog &l) -> clsValue & { return l.LepdETCumA(); }, 57.3f, 57.3f, 90},
        {"LepdETCumA -2", [](clsLog &l) -> clsValue & { return l.LepdETCumA(); }, -2, 0, 90},
        {"LepdMTCumA -2", [](clsLog &l) -> clsValue & { return l.LepdMTCumA(); }, -2, 0, 90},
        // Dose per hour, SEL and Pa2h keep a negative value as it is.
        {"DoseHourA -2", [](clsLog &l) -> clsValue & { return l.DoseHourA(); }, -2, -2, 12.5f},
        {"DoseHourA 7", [](clsLog &l) -> clsValue & { return l.DoseHourA(); }, 7, 7, 12.5f},
        {"SELCumA -2", [](clsLog &l) -> clsValue & { return l.SELCumA(); }, -2, -2, 134.594f},
        {"Pa2hCumA -2", [](clsLog &l) -> clsValue & { return l.Pa2hCumA(); }, -2, -2, 3.2f},
        // TWA has no stored-value rule: it always follows the dose.
        {"TWACumA 50", [](clsLog &l) -> clsValue & { return l.TWACumA(); }, 50, 90, 90},
        {"DoseETCumB 57.3", [](clsLog &l) -> clsValue & { return l.DoseETCumB; }, 57.3f, 57.3f, 100},
        {"DoseMTCumB -2", [](clsLog &l) -> clsValue & { return l.DoseMTCumB; }, -2, 0, 100},
        {"LepdMTCumB -2", [](clsLog &l) -> clsValue & { return l.LepdMTCumB; }, -2, 0, 90},
        {"DoseHourB -2", [](clsLog &l) -> clsValue & { return l.DoseHourB; }, -2, -2, 12.5f},
        {"SELCumB 57.3", [](clsLog &l) -> clsValue & { return l.SELCumB; }, 57.3f, 57.3f, 134.594f},
        {"Pa2hCumB -2", [](clsLog &l) -> clsValue & { return l.Pa2hCumB; }, -2, -2, 3.2f},
    };
    for (const Case &c : cases) {
        for (qint32 mode : {2, 4}) {
            clsLog log;
            prepare(log, 0, 90);
            log.IsChannelBOn = true;
            log.LeqCumB.setValue(90);
            setLength(log, "16:00:00");
            c.value(log).setValue(c.stored);
            log.RecalcValues(mode);
            const float expected = mode == 2 ? c.unforced : c.forced;
            EXPECT_NEAR(c.value(log).CalcValue(), expected, std::max(0.005f, std::fabs(expected) * 1e-4f))
                << c.what << ", mode " << mode;
        }
    }
}

// An old dose meter that recorded no exchange rate (0) counted by the energy
// rule: its log's doses and TWA are those of 3 dB, as its intervals' are.
TEST_F(FormulaTest, ExchangeRateZeroIsTheEnergyRule)
{
    clsLog none;
    clsLog energy;
    prepare(none, 0, 95, 90, 0);
    prepare(energy, 0, 95, 90, 3);
    for (clsLog *log : {&none, &energy}) {
        setLength(*log, "16:00:00");
        log->RecalcValues(4);
    }
    EXPECT_GT(none.DoseETCumA().CalcValue(), 0.0f);
    EXPECT_EQ(none.DoseETCumA().CalcValue(), energy.DoseETCumA().CalcValue());
    EXPECT_EQ(none.DoseMTCumA().CalcValue(), energy.DoseMTCumA().CalcValue());
    EXPECT_EQ(none.DoseHourA().CalcValue(), energy.DoseHourA().CalcValue());
    EXPECT_EQ(none.TWACumA().CalcValue(), energy.TWACumA().CalcValue());
    EXPECT_EQ(none.TWA8CumA(), energy.TWA8CumA());
    expectNearRel(none.LepdETCumA().CalcValue(), 95, "LEP,d");
}

TEST_F(FormulaTest, ExposureTimeEdges)
{
    struct Case {
        float exposure, leq, storedLepdET;
        float lepdET, doseET;
    };
    const Case cases[] = {
        // A level of none has no exposure over any time, nor a dose.
        {16, 0, 0, 0, 0},
        {4, 0, 0, 0, 0},
        // No exposure time: no dose, and the LEP,d keeps what it holds.
        {0, 90, 77, 77, 0},
        {0, 90, 0, 0, 0},
    };
    for (const Case &c : cases) {
        clsLog log;
        prepare(log, 0, c.leq);
        setLength(log, "16:00:00");
        log.objLogOptions.ExposureTime = c.exposure;
        log.LepdETCumA().setValue(c.storedLepdET);
        log.RecalcValues(4);
        EXPECT_NEAR(log.LepdETCumA().CalcValue(), c.lepdET, 0.005f) << c.exposure << " h, " << c.leq << " dB";
        EXPECT_NEAR(log.DoseETCumA().CalcValue(), c.doseET, 1e-5f) << c.exposure << " h, " << c.leq << " dB";
    }
}

TEST_F(FormulaTest, NoMeasuredTime)
{
    // No dates and no instrument time: a measured time of 0.
    clsLog log;
    prepare(log, 0, 90);
    log.DoseHourA().setValue(7);
    log.LepdMTCumA().setValue(66);
    log.DoseMTCumA().setValue(33);
    log.SELCumA().setValue(44);
    log.Pa2hCumA().setValue(5);
    log.RecalcValues(4);
    // No time to work them out over: the values the log holds (a meter's own)
    // stay, not values of a time of 0.
    EXPECT_EQ(log.DoseHourA().CalcValue(), 7.0f);
    EXPECT_EQ(log.LepdMTCumA().CalcValue(), 66.0f);
    EXPECT_EQ(log.DoseMTCumA().CalcValue(), 33.0f);
    EXPECT_EQ(log.Pa2hCumA().CalcValue(), 5.0f);
    EXPECT_EQ(log.SELCumA().CalcValue(), 44.0f);
    // The exposure-time values need no measured time.
    expectNearRel(log.LepdETCumA().CalcValue(), 90, "LEP,d over the exposure time");
    expectNearRel(log.DoseETCumA().CalcValue(), 100, "dose over the exposure time");
}

TEST_F(FormulaTest, MeasuredTimeThatCannotBeWorkedOut)
{
    // An end time of 25 o'clock is no time of day: getTime fails.
    clsLog log;
    prepare(log, 0, 90);
    setLength(log, "25:00:00");
    log.DoseHourA().setValue(7);
    log.LepdMTCumA().setValue(66);
    log.DoseMTCumA().setValue(33);
    log.SELCumA().setValue(44);
    log.Pa2hCumA().setValue(5);
    ASSERT_NO_THROW(log.RecalcValues(4));
    EXPECT_EQ(log.DoseHourA().CalcValue(), 7.0f);
    EXPECT_EQ(log.LepdMTCumA().CalcValue(), 66.0f);
    EXPECT_EQ(log.DoseMTCumA().CalcValue(), 33.0f);
    EXPECT_EQ(log.SELCumA().CalcValue(), 44.0f);
    EXPECT_EQ(log.Pa2hCumA().CalcValue(), 5.0f);
    expectNearRel(log.DoseETCumA().CalcValue(), 100, "dose over the exposure time");
    expectNearRel(log.LepdETCumA().CalcValue(), 90, "LEP,d over the exposure time");
    // The 8-hour TWA traps nothing.
    EXPECT_THROW(log.TWA8CumA(), AppError);
}

TEST_F(FormulaTest, MeasuredTimeLeavesCutIntervalsOut)
{
    // One-hour intervals at 90 dB, some cut: the measured-time values are over
    // the hours kept, and so is the 8-hour TWA (a range left out is no silence),
    // under every exchange rate.
    struct Case {
        const char *what;
        int intervals;
        QStringList cuts;
        bool included;
        float hours;
    };
    const Case cases[] = {
        {"intervals 3 and 4 left out", 4, {QStringLiteral("3~4")}, false, 2},
        {"only intervals 3 and 4 kept", 4, {QStringLiteral("3~4")}, true, 2},
        {"nothing cut", 4, {}, false, 4},
        // A working day with its second half left out: 50 % over the 4 hours kept.
        {"8 hours, the last four left out", 8, {QStringLiteral("5~8")}, false, 4},
    };
    for (const Case &c : cases) {
        for (const qint16 exchange : {3, 4, 5}) {
            clsLog log;
            prepare(log, 0, 90, 90, exchange);
            setLength(log, c.intervals == 8 ? "16:00:00" : "12:00:00");
            log.Interval = 3600;
            addIntervals(log, c.intervals);
            log.LogIntervals.CutIntervals = c.cuts;
            log.LogIntervals.IntervalsToBeIncluded = c.included;
            log.CompleteRecalcProcess();
            SCOPED_TRACE(::testing::Message() << c.what << ", exchange rate " << exchange);
            const float doseMT = 12.5f * c.hours;
            expectNearRel(log.DoseMTCumA().CalcValue(), doseMT, "dose over the measured time");
            expectNearRel(log.LepdMTCumA().CalcValue(), 90.0f + 10.0f * std::log10(c.hours / 8.0f), "LEP,d");
            expectNearRel(log.SELCumA().CalcValue(), 90.0f + 10.0f * std::log10(c.hours * 3600.0f), "SEL");
            expectNearRel(log.Pa2hCumA().CalcValue(), 0.4f * c.hours, "Pa2h");
            expectNearRel(log.DoseHourA().CalcValue(), 12.5f, "dose per hour");
            // D8 = 8 h / the hours kept × the dose over them: 90 dB kept is 90 dB.
            expectNearRel(log.TWA8CumA(), 90.0f, "8-hour TWA");
            EXPECT_FLOAT_EQ(log.LogLengthKept(QStringLiteral("h")), c.hours);
        }
    }
}

// Every interval left out: a measured time of 0, known. The values over it are
// none, not those the log held before (which a save and a reopen would lose).
TEST_F(FormulaTest, EveryIntervalLeftOutLeavesNoValueOverTheMeasuredTime)
{
    // A sound level meter's log, and an old dose meter's, whose level is its
    // exposure over the measured time.
    for (const char *meter : {"TK221", "TK154"}) {
        SCOPED_TRACE(meter);
        clsLog log;
        log.InsName = QLatin1String(meter);
        ASSERT_EQ(log.IsOldDoseMeter(), QLatin1String(meter) == QLatin1String("TK154"));
        prepare(log, 0, 90, 90, 3);
        setLength(log, "12:00:00");
        log.Interval = 3600;
        addIntervals(log, 4);
        log.CompleteRecalcProcess();
        ASSERT_NE(log.LepdMTCumA().CalcValue(), 0.0f);
        // A full recalculation with every interval left out, its answer the records
        // as they are.
        log.LogIntervals.CutIntervals = {QStringLiteral("1~4")};
        useFakeWorker();
        log.RecalcValues(4);
        ASSERT_EQ(recalcCalls().size(), 1u);
        recalcCalls()[0].worker->emitRecalcResults(recalcCalls()[0].recalc.PrevLogIntervals.copy(), CumulativeResults());
        ASSERT_FALSE(log.IsRecalculating());
        for (const auto &[what, value] : {std::pair{"LEP,d(MT)", log.LepdMTCumA().CalcValue()},
                                          std::pair{"Dose %(MT)", log.DoseMTCumA().CalcValue()},
                                          std::pair{"dose per hour", log.DoseHourA().CalcValue()},
                                          std::pair{"SEL", log.SELCumA().CalcValue()},
                                          std::pair{"Pa2h", log.Pa2hCumA().CalcValue()}})
            EXPECT_EQ(value, 0.0f) << what;
        if (log.IsOldDoseMeter()) {
            EXPECT_EQ(log.LeqCumA(0).CalcValue(), 0.0f) << "an old dose meter's level over no time";
        }
        SetIntervalWorkerFactory(nullptr);
        FakeIntervalWorker::reset();
    }
}

// A figure the intervals give none of (an old dose meter's Lmax and peak, which
// its file holds beside intervals of doses only) is none while every interval is
// left out, and comes back as read once they are kept again.
TEST_F(FormulaTest, AFigureTheIntervalsGiveNoneOfComesBackOnceTheyAreKeptAgain)
{
    clsLog log;
    log.InsName = QStringLiteral("TK154");
    prepare(log, 0, 90, 90, 3);
    setLength(log, "12:00:00");
    log.Interval = 3600;
    addIntervals(log, 4);
    for (qint32 n = 1; n <= 4; ++n) {
        log.LogIntervals.Record(n).mObjLmaxA.set(0, 0);
        log.LogIntervals.Record(n).PeakA = 0;
    }
    log.LmaxCumA(0).setValue(109.2f);
    log.PeakCumA().setValue(121.0f);
    log.TakeReading();
    useFakeWorker();
    const auto pass = [&log](std::size_t n) {
        ASSERT_EQ(recalcCalls().size(), n);
        recalcCalls()[n - 1].worker->emitRecalcResults(recalcCalls()[n - 1].recalc.PrevLogIntervals.copy(),
                                                       CumulativeResults());
        ASSERT_FALSE(log.IsRecalculating());
    };
    log.LogIntervals.CutIntervals = {QStringLiteral("1~4")};
    log.RecalcValues(4);
    pass(1);
    EXPECT_EQ(log.LmaxCumA(0).CalcValue(), 0.0f);
    EXPECT_EQ(log.PeakCumA().CalcValue(), 0.0f);
    log.LogIntervals.CutIntervals.clear();
    log.RecalcValues(4);
    pass(2);
    EXPECT_EQ(log.LmaxCumA(0).CalcValue(), 109.2f);
    EXPECT_EQ(log.PeakCumA().CalcValue(), 121.0f);
    SetIntervalWorkerFactory(nullptr);
    FakeIntervalWorker::reset();
}

TEST_F(FormulaTest, HandHeldFamilyTakesPa2hOverTheExposureTime)
{
    struct Case {
        const char *insName;
        float exposure;
        float pa2h;
    };
    // 90 dB measured for 2 hours.
    const Case cases[] = {
        {"Tavera E", 8, 3.2f},   // 8 h exposure, not the 2 h measured
        {"Tavera E", 4, 1.6f},
        {"TK120", 8, 0.8f},      // other logs: the measured time
        {"", 8, 0.8f},
    };
    for (const Case &c : cases) {
        clsLog log;
        log.InsName = QString::fromLatin1(c.insName);
        prepare(log, 0, 90);
        log.IsChannelBOn = true;
        log.LeqCumB.setValue(90);
        setLength(log, "10:00:00");
        log.objLogOptions.ExposureTime = c.exposure;
        log.RecalcValues(4);
        EXPECT_NEAR(log.Pa2hCumA().CalcValue(), c.pa2h, 1e-4f) << c.insName << ", " << c.exposure << " h";
        EXPECT_NEAR(log.Pa2hCumB.CalcValue(), c.pa2h, 1e-4f) << c.insName << ", " << c.exposure << " h";
    }
}

TEST_F(FormulaTest, HandHeldPa2hNeedsNoMeasuredTime)
{
    clsLog log;
    log.InsName = QStringLiteral("Tavera E");
    prepare(log, 0, 90);
    setLength(log, "25:00:00");
    log.RecalcValues(4);
    EXPECT_NEAR(log.Pa2hCumA().CalcValue(), 3.2f, 1e-4f);
}

TEST_F(FormulaTest, OldDoseMeterDerivesLeqFromLepd)
{
    struct Case {
        const char *what;
        qint32 measuredSecs;
        float lepdET, storedLeq;
        float leq;
    };
    const Case cases[] = {
        {"85 dB LEP,d over 2 h", 2 * 3600, 85, 0, 91.02f},
        {"forced pass replaces the stored Leq", 2 * 3600, 85, 70, 91.02f},
        {"8 h: Leq equals LEP,d", 8 * 3600, 85, 0, 85},
        // 5 − 10·log10(80/8) is below 0.
        {"never below 0", 80 * 3600, 5, 70, 0},
        // No measured time: the Leq keeps what it holds.
        {"no measured time", 0, 85, 70, 70},
    };
    for (const Case &c : cases) {
        for (const bool measuredTimesOwn : {false, true}) {
            SCOPED_TRACE(measuredTimesOwn ? "the LEP,d of the measured time held as such"
                                          : "held under the exposure time's name, as older files hold it");
            clsLog log;
            log.InsName = QStringLiteral("TK154");
            prepare(log, 0, c.storedLeq);
            log.MeasurementTimeFromInstrument = c.measuredSecs;
            (measuredTimesOwn ? log.LepdMTCumA() : log.LepdETCumA()).setValue(c.lepdET);
            log.RecalcValues(4);
            EXPECT_NEAR(log.LeqCumA(0).CalcValue(), c.leq, 0.005f) << c.what;
            // The LEP,d over the exposure time (8 hours) is the Leq's, as any log's.
            EXPECT_NEAR(log.LepdETCumA().CalcValue(), c.leq, 0.005f) << c.what;
        }
    }
}

TEST_F(FormulaTest, OldDoseMeterMeasuredTimeLepdFollowsDerivedLeq)
{
    clsLog log;
    log.InsName = QStringLiteral("TK154");
    prepare(log, 0, 0);
    log.MeasurementTimeFromInstrument = 2 * 3600;
    log.LepdETCumA().setValue(85);
    log.RecalcValues(4);
    // Leq 91.02 over the 2 h measured: back to 85 dB.
    EXPECT_NEAR(log.LepdMTCumA().CalcValue(), 85.0f, 0.005f);
}

TEST_F(FormulaTest, OtherLogsDeriveLepdFromLeq)
{
    clsLog log;
    log.InsName = QStringLiteral("TK120");
    prepare(log, 0, 90);
    log.MeasurementTimeFromInstrument = 2 * 3600;
    log.LepdETCumA().setValue(85);
    log.RecalcValues(4);
    EXPECT_EQ(log.LeqCumA(0).CalcValue(), 90.0f);
    expectNearRel(log.LepdETCumA().CalcValue(), 90, "LEP,d over the exposure time");
}

// ---------------------------------------------------------------------------
// Family rules: the Brevan instruments' own values

TEST_F(FormulaTest, BrevanMachineValuesStay)
{
    struct Case {
        const char *insName;
        bool zoomed;
        bool keepsA;    // channel A's Pa2h, exposure-time dose and dose per hour stay
        bool brevanB;   // channel B's LEP,d, exposure-time dose and dose per hour are 0
    };
    const Case cases[] = {
        {"TK116", false, true, true},
        {"TK257L", false, true, true},
        {"TK116", true, false, true},   // a zoomed copy recalculates channel A
        {"TK120", false, false, false},
        {"Tavera E", false, false, false},
    };
    for (const Case &c : cases) {
        clsLog log;
        log.InsName = QString::fromLatin1(c.insName);
        log.IsZoomed = c.zoomed;
        prepare(log, 0, 90);
        setLength(log, "16:00:00");
        log.objLogOptions.ExposureTime = 8;
        log.Pa2hCumA().setValue(1.5f);
        log.DoseETCumA().setValue(42);
        log.DoseHourA().setValue(4);
        log.DoseMTCumA().setValue(33);
        log.IsChannelBOn = true;
        log.LeqCumB.setValue(90);
        for (clsValue *v : {&log.LepdETCumB, &log.LepdMTCumB, &log.DoseETCumB, &log.DoseHourB, &log.SELCumB,
                            &log.Pa2hCumB, &log.DoseMTCumB})
            v->setValue(11);
        // Read so: the instrument's own rule and exposure time are the log's.
        log.TakeReading();
        log.RecalcValues(4);

        SCOPED_TRACE(std::string(c.insName) + (c.zoomed ? " zoomed" : ""));
        EXPECT_NEAR(log.Pa2hCumA().CalcValue(), c.keepsA ? 1.5f : 3.2f, 1e-4f);
        EXPECT_NEAR(log.DoseETCumA().CalcValue(), c.keepsA ? 42.0f : 100.0f, 0.01f);
        EXPECT_NEAR(log.DoseHourA().CalcValue(), c.keepsA ? 4.0f : 12.5f, 0.01f);
        // The dose over the measured time is recalculated for every family.
        EXPECT_NEAR(log.DoseMTCumA().CalcValue(), 100.0f, 0.01f);
        expectNearRel(log.TWACumA().CalcValue(), c.keepsA ? 86.245f : 90.0f, "TWA from this pass's dose");

        EXPECT_NEAR(log.LepdETCumB.CalcValue(), c.brevanB ? 0.0f : 90.0f, 0.005f);
        EXPECT_NEAR(log.LepdMTCumB.CalcValue(), c.brevanB ? 0.0f : 90.0f, 0.005f);
        EXPECT_NEAR(log.DoseETCumB.CalcValue(), c.brevanB ? 0.0f : 100.0f, 0.01f);
        EXPECT_NEAR(log.DoseHourB.CalcValue(), c.brevanB ? 0.0f : 12.5f, 0.01f);
        EXPECT_NEAR(log.SELCumB.CalcValue(), 134.594f, 0.005f);
        EXPECT_NEAR(log.Pa2hCumB.CalcValue(), 3.2f, 1e-4f);
        EXPECT_NEAR(log.DoseMTCumB.CalcValue(), 100.0f, 0.01f);
    }
}

// ---------------------------------------------------------------------------
// TWA and the 8-hour TWA

TEST_F(FormulaTest, TwaAndEightHourTwa)
{
    struct Case {
        const char *what;
        const char *weight;
        qint16 exchange;
        float doseET, doseMT;
        const char *end;          // from 08:00; nullptr: no dates (log length 0)
        qint32 instrumentSecs;
        float twa, twa8;
    };
    const Case cases[] = {
        {"100 % is the criterion", "A", 3, 100, 100, "16:00:00", 0, 90, 90},
        {"C weighting counts too", "C", 3, 200, 200, "16:00:00", 0, 93, 93},
        {"exchange rate 5", "A", 5, 200, 100, "12:00:00", 0, 95, 95},
        // A 4-hour log with 50 % over the measured time is the criterion over 8 hours.
        {"4 h log, 50 %", "A", 3, 100, 50, "12:00:00", 0, 90, 90},
        // The 8-hour TWA takes the length from the dates, not from the instrument.
        {"instrument time ignored", "A", 3, 100, 50, "12:00:00", 8 * 3600, 90, 90},
        {"Z weighting", "Z", 3, 200, 200, "16:00:00", 0, 0, 0},
        {"no weighting", "", 3, 200, 200, "16:00:00", 0, 0, 0},
        {"no dose", "A", 3, 0, 0, "16:00:00", 0, 0, 0},
        // A dose below 0 has no logarithm: 0, not NaN.
        {"negative dose", "A", 3, -5, -5, "16:00:00", 0, 0, 0},
        // A log length of 0 would divide by 0.
        {"no log length", "A", 3, 200, 50, nullptr, 0, 93, 0},
        {"no log length, instrument time", "A", 3, 200, 50, nullptr, 4 * 3600, 93, 0},
    };
    for (const Case &c : cases) {
        clsLog log;
        prepare(log, 0, 0, 90, c.exchange);
        log.setFreqWeightA(QString::fromLatin1(c.weight));
        if (c.end)
            setLength(log, c.end);
        log.MeasurementTimeFromInstrument = c.instrumentSecs;
        log.DoseETCumA().setValue(c.doseET);
        log.DoseMTCumA().setValue(c.doseMT);
        const float twa = log.CalcTWACumA();
        const float twa8 = log.TWA8CumA();
        EXPECT_TRUE(std::isfinite(twa)) << c.what;
        EXPECT_TRUE(std::isfinite(twa8)) << c.what;
        EXPECT_NEAR(twa, c.twa, 1e-3f) << c.what;
        EXPECT_NEAR(twa8, c.twa8, 1e-3f) << c.what;
    }
}

TEST_F(FormulaTest, TwaIsChannelAsWeightingOnly)
{
    // Channel B's A-weighted dose does not make a Z-weighted channel A a TWA.
    clsLog log;
    prepare(log, 0, 0);
    log.setFreqWeightA(QStringLiteral("Z"));
    log.setFreqWeightB(QStringLiteral("A"));
    log.IsChannelBOn = true;
    setLength(log, "16:00:00");
    log.DoseETCumB.setValue(200);
    log.DoseMTCumB.setValue(200);
    EXPECT_EQ(log.CalcTWACumA(), 0.0f);
    EXPECT_EQ(log.TWA8CumA(), 0.0f);
}

// ---------------------------------------------------------------------------
// Calculation modes on a log without intervals

TEST_F(RecalcModes, ModeZeroRecalculatesExposureTimeValuesOnly)
{
    clsLog log;
    prepare(log, 0, 90);
    setLength(log, "16:00:00");
    log.objLogOptions.ExposureTime = 4;
    log.LepdETCumA().setValue(70);
    log.DoseETCumA().setValue(57.3f);
    log.DoseMTCumA().setValue(33);
    log.SELCumA().setValue(44);
    log.TWACumA().setValue(12);
    // Channel B is off, but mode 0 writes its exposure-time values all the same.
    log.LeqCumB.setValue(93);
    log.DoseETCumB.setValue(5);
    log.DoseMTCumB.setValue(6);
    ChangeCounter changes(log);

    log.RecalcValues(0);

    // LEP,d: the Leq over the 4 hours; the dose over the exposure time is the one
    // the log holds over the 8 hours measured (08:00 to 16:00), spread over the 4
    // hours (33 % × 4 / 8 = 16.5 %), and the TWA that dose's, 3 / ln 2 × ln 0.165
    // + 90 = 82.20 dB. The values of the measured time stay.
    EXPECT_EQ(changes.count, 1);
    EXPECT_NEAR(log.LepdETCumA().CalcValue(), 86.99f, 0.005f);
    EXPECT_NEAR(log.DoseETCumA().CalcValue(), 16.5f, 0.001f);
    EXPECT_NEAR(log.TWACumA().CalcValue(), 82.20f, 0.005f);
    EXPECT_NEAR(log.LepdETCumB.CalcValue(), 89.99f, 0.005f);
    EXPECT_NEAR(log.DoseETCumB.CalcValue(), 3.0f, 0.001f);
    EXPECT_EQ(log.DoseMTCumA().CalcValue(), 33.0f);
    EXPECT_EQ(log.SELCumA().CalcValue(), 44.0f);
    EXPECT_EQ(log.DoseMTCumB.CalcValue(), 6.0f);
    EXPECT_FALSE(log.FullyCalculated);
}

// Everything reckoned over the exposure time follows a new one, on the hand-held
// meters too: Leq 90 dB for 2 hours (criterion 90, 3 dB), the exposure time
// from 8 to 4 hours: LEP,d 90 + 10 lg(4/8) = 86.99 dB, Dose %(ET) 25 % × 4 / 2
// = 50 % and its TWA 3 / ln 2 × ln 0.5 + 90 = 87.00 dB, Pa²h 4E-10 × 4 × 10^9
// = 1.6 (channel B at 93 dB: 4E-10 × 4 × 10^9.3 = 3.192).
TEST_F(RecalcModes, ModeZeroFollowsTheExposureTimeInEveryValueReckonedOverIt)
{
    clsLog log;
    log.InsName = QStringLiteral("Tavera S");
    ASSERT_TRUE(log.IsTaveraMeter());
    prepare(log, 0, 90);
    setLength(log, "10:00:00");
    log.IsChannelBOn = true;
    log.LeqCumB.setValue(93);
    log.RecalcValues(4);
    EXPECT_NEAR(log.TWACumA().CalcValue(), 90.0f, 0.005f);
    EXPECT_NEAR(log.Pa2hCumA().CalcValue(), 3.2f, 1e-4f);

    log.objLogOptions.ExposureTime = 4;
    log.RecalcValues(0);
    EXPECT_NEAR(log.LepdETCumA().CalcValue(), 86.99f, 0.005f);
    EXPECT_NEAR(log.DoseETCumA().CalcValue(), 50.0f, 0.01f);
    EXPECT_NEAR(log.TWACumA().CalcValue(), 87.0f, 0.005f);
    EXPECT_NEAR(log.Pa2hCumA().CalcValue(), 1.6f, 1e-4f);
    EXPECT_NEAR(log.Pa2hCumB.CalcValue(), 3.1924f, 1e-3f);
    EXPECT_NEAR(log.DoseMTCumA().CalcValue(), 25.0f, 0.01f) << "the measured time's values stay";
}

// Dose %(ET) is the Dose %(MT) the log holds spread over the exposure time,
// under every exchange rate, in a full pass and after a new exposure time: a
// log whose dose over its 2 measured hours is an instrument's 35.0 %, which no
// formula gives from its Leq of 91.454 dB (under 3 dB the formula's is
// 34.98 %), holds 35.0 % × 8 / 2 = 140.0 % over 8 hours (not 139.93 %), and
// 35.0 × 6 / 2 = 105.0 % over 6 hours. A full pass works the dose over the
// measured time out afresh, 12.5 × 2 × 2^(1.454 / q) %, and the one over the
// exposure time from it.
TEST_F(RecalcModes, TheDoseOverTheExposureTimeIsTheMeasuredTimesSpreadOverIt)
{
    for (const qint16 exchange : {3, 4, 5}) {
        SCOPED_TRACE(exchange);
        clsLog log;
        prepare(log, 0, 91.454f, 90, exchange);
        setLength(log, "10:00:00");
        log.DoseMTCumA().setValue(35.0f);
        for (const float hours : {8.0f, 6.0f}) {
            log.objLogOptions.ExposureTime = hours;
            log.RecalcValues(0);
            EXPECT_NEAR(log.DoseETCumA().CalcValue(), 35.0f * hours / 2, 1e-3f) << hours << " h";
        }
        log.RecalcValues(4);
        const float doseMT = 25.0f * float(std::pow(2.0, 1.454 / exchange));
        EXPECT_NEAR(log.DoseMTCumA().CalcValue(), doseMT, 0.01f);
        EXPECT_FLOAT_EQ(log.DoseETCumA().CalcValue(), log.DoseMTCumA().CalcValue() * 3) << "6 hours over 2";
    }
}

TEST_F(RecalcModes, ModeZeroOnBrevanLog)
{
    // Mode 0 ignores the instrument's channel-A values and clears channel B's.
    clsLog log;
    log.InsName = QStringLiteral("TK116");
    prepare(log, 0, 90);
    setLength(log, "16:00:00");
    log.objLogOptions.ExposureTime = 4;
    log.DoseETCumA().setValue(42);
    log.LepdETCumA().setValue(70);
    log.LeqCumB.setValue(93);
    log.LepdETCumB.setValue(11);
    log.DoseETCumB.setValue(11);
    log.RecalcValues(0);
    EXPECT_NEAR(log.DoseETCumA().CalcValue(), 50.0f, 0.01f);
    EXPECT_NEAR(log.LepdETCumA().CalcValue(), 86.99f, 0.005f);
    EXPECT_EQ(log.LepdETCumB.CalcValue(), 0.0f);
    EXPECT_EQ(log.DoseETCumB.CalcValue(), 0.0f);
}

TEST_F(RecalcModes, ModeZeroWithIntervalsStaysInTheForeground)
{
    useFakeWorker();
    clsLog log;
    prepare(log, 0, 90);
    addIntervals(log, 3);
    ChangeCounter changes(log);
    log.RecalcValues(0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(FakeIntervalWorker::calls().empty());
    EXPECT_TRUE(FakeIntervalWorker::created().empty());
    EXPECT_FALSE(log.IsRecalculating());
    EXPECT_TRUE(shell.refreshes.isEmpty());
    EXPECT_NEAR(log.DoseETCumA().CalcValue(), 100.0f, 0.01f);
}

TEST_F(RecalcModes, ModeOneWithoutIntervalsDoesNothing)
{
    clsLog log;
    prepare(log, 1, 0);
    setLength(log, "16:00:00");
    log.LeqCumA(1).setValue(70);
    log.LeqCumA(2).setValue(70);
    log.DoseETCumA().setValue(-2);
    ChangeCounter changes(log);
    log.RecalcValues(1);
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(log.LeqCumA(0).CalcValue(), 0.0f);
    EXPECT_EQ(log.DoseETCumA().CalcValue(), -2.0f);
    EXPECT_EQ(log.DoseMTCumA().CalcValue(), 0.0f);
    EXPECT_EQ(log.TWACumA().CalcValue(), 0.0f);
    EXPECT_FALSE(log.FullyCalculated);
}

TEST_F(RecalcModes, ModeTwoKeepsValuesAndFillsOverallFromBands)
{
    clsLog log;
    prepare(log, 1, 0);   // full octave, overall Leq empty
    setLength(log, "16:00:00");
    log.LeqCumA(1).setValue(70);
    log.LeqCumA(2).setValue(70);
    log.LminCumA(0).setValue(50);   // held: kept
    log.LminCumA(3).setValue(40);
    log.LmaxCumA(4).setValue(80);
    log.DoseETCumA().setValue(57.3f);
    ChangeCounter changes(log);

    log.RecalcValues(2);

    EXPECT_EQ(changes.count, 1);
    EXPECT_NEAR(log.LeqCumA(0).CalcValue(), 73.01f, 0.005f);
    EXPECT_EQ(log.LminCumA(0).CalcValue(), 50.0f);
    EXPECT_NEAR(log.LmaxCumA(0).CalcValue(), 80.0f, 0.005f);
    EXPECT_EQ(log.DoseETCumA().CalcValue(), 57.3f);
    // The new overall Leq feeds the single-number values of the same pass.
    EXPECT_NEAR(log.LepdMTCumA().CalcValue(), 73.01f, 0.005f);
    // Band values are not touched.
    EXPECT_EQ(log.LeqCumA(1).CalcValue(), 70.0f);
    EXPECT_EQ(log.LeqCumA(3).CalcValue(), 0.0f);
}

TEST_F(RecalcModes, OverallValuesAreEnergySumsOfTheBands)
{
    struct Case {
        const char *what;
        qint16 mode;
        qint32 calcMode;
        std::function<void(clsLog &)> bands;
        float stored;   // overall Leq, Lmin and Lmax before
        float leq, lmin, lmax;
        bool toLoad = false;   // intervals still to load (a log just read from a file)
    };
    const auto twoBands = [](clsLog &l) {
        l.LeqCumA(1).setValue(80);
        l.LeqCumA(2).setValue(70);
        l.LminCumA(1).setValue(50);
        l.LminCumA(2).setValue(60);
        l.LmaxCumA(1).setValue(90);
        l.LmaxCumA(2).setValue(80);
    };
    const auto allAt60 = [](clsLog &l) {
        for (int b = 1; b <= 33; ++b) {
            l.LeqCumA(b).setValue(60);
            l.LminCumA(b).setValue(60);
            l.LmaxCumA(b).setValue(60);
        }
    };
    const Case cases[] = {
        // In the weighting measured in, the values measured stay: a maximum (or
        // minimum) of the whole is no energy sum of the bands' maxima; so they
        // do while the bands are shown in another weighting.
        {"third octave, all 60 dB, forced", 2, 4, allAt60, 99, 99, 99, 99},
        {"third octave shown in Z, all 60 dB, forced", 2, 4,
         [allAt60](clsLog &l) {
             allAt60(l);
             l.ShowFreqWeightA(QStringLiteral("Z"));
         },
         99, 99, 99, 99},
        // Lmin is not the lowest band, Lmax not the highest; empty bands count for nothing.
        {"full octave, two bands", 1, 4, twoBands, 0, 80.414f, 60.414f, 90.414f},
        // Forced, but without a band value the overall value stays.
        {"full octave, no bands, forced", 1, 4, [](clsLog &) {}, 88, 88, 88, 88},
        // A broadband log has no bands.
        {"broadband, forced", 0, 4, [](clsLog &) {}, 88, 88, 88, 88},
        // Unforced: a held overall value stays, whatever the bands say.
        {"full octave, held values", 1, 2,
         [](clsLog &l) {
             l.LeqCumA(1).setValue(60);
             l.LminCumA(1).setValue(60);
             l.LmaxCumA(1).setValue(60);
         },
         88, 88, 88, 88},
        // Intervals still to load: the recalculation waits for them, and the
        // values stay as they are meanwhile.
        {"intervals to load, nothing held, forced", 1, 4, twoBands, 0, 0, 0, 0, true},
        {"intervals to load, values held, forced", 1, 4, twoBands, 88, 88, 88, 88, true},
    };
    for (const Case &c : cases) {
        clsLog log;
        LogTestAccess::SetIntervalsLoad(log, c.toLoad ? clsLog::IntervalsLoad::ToLoad : clsLog::IntervalsLoad::In);
        prepare(log, c.mode, c.stored);
        log.LminCumA(0).setValue(c.stored);
        log.LmaxCumA(0).setValue(c.stored);
        c.bands(log);
        log.RecalcValues(c.calcMode);
        EXPECT_NEAR(log.LeqCumA(0).CalcValue(), c.leq, 0.005f) << c.what;
        EXPECT_NEAR(log.LminCumA(0).CalcValue(), c.lmin, 0.005f) << c.what;
        EXPECT_NEAR(log.LmaxCumA(0).CalcValue(), c.lmax, 0.005f) << c.what;
    }
}

TEST_F(RecalcModes, PlottableFlagsAndFullyCalculatedByMode)
{
    struct Case {
        qint32 calcMode;
        bool plottableRefreshed;
        bool fullyCalculated;
    };
    const Case cases[] = {{2, false, false}, {3, true, false}, {4, true, true}, {7, false, false}};
    for (const Case &c : cases) {
        clsLog log;
        prepare(log, 0, 90);
        setLength(log, "16:00:00");
        // No peak: a refresh makes the cumulative peak unplottable.
        log.objLogOptions.setPlottable(1, 1, clsLogOptions::ePeak, true);
        ChangeCounter changes(log);
        log.RecalcValues(c.calcMode);
        EXPECT_EQ(changes.count, 1) << "mode " << c.calcMode;
        EXPECT_EQ(!log.objLogOptions.Plottable(1, 1, clsLogOptions::ePeak), c.plottableRefreshed)
            << "mode " << c.calcMode;
        EXPECT_EQ(log.FullyCalculated, c.fullyCalculated) << "mode " << c.calcMode;
    }
}

TEST_F(RecalcModes, OtherModesLeaveTheForceFlag)
{
    struct Case {
        std::vector<qint32> before;
        qint32 mode;
        bool forced;
    };
    const Case cases[] = {
        {{}, 7, false},       // a new log is not forced
        {{4}, 7, true},
        {{4}, -1, true},
        {{2}, 7, false},
        {{4, 2}, 5, false},
        {{0}, 7, true},       // mode 0 forces too
    };
    for (const Case &c : cases) {
        clsLog log;
        prepare(log, 0, 90);
        setLength(log, "16:00:00");
        for (qint32 m : c.before)
            log.RecalcValues(m);
        log.DoseETCumA().setValue(57.3f);
        ChangeCounter changes(log);
        log.RecalcValues(c.mode);
        EXPECT_EQ(changes.count, 1) << "mode " << c.mode;
        EXPECT_NEAR(log.DoseETCumA().CalcValue(), c.forced ? 100.0f : 57.3f, 0.01f)
            << "mode " << c.mode << " after " << c.before.size() << " earlier passes";
    }
}

TEST_F(RecalcModes, CompleteRecalcProcessAnnouncesOnce)
{
    clsLog log;
    prepare(log, 0, 90);
    setLength(log, "16:00:00");
    ChangeCounter changes(log);
    log.CompleteRecalcProcess();
    EXPECT_EQ(changes.count, 1);
    // A new log is unforced: it fills the values that are empty.
    EXPECT_NEAR(log.DoseMTCumA().CalcValue(), 100.0f, 0.01f);
    EXPECT_FALSE(log.FullyCalculated);
}

// ---------------------------------------------------------------------------
// Whether a full recalculation needs a warning

TEST_F(RecalcModes, WarnOnManyIntervals)
{
    struct Case {
        qint16 mode;
        qint32 intervals;
        bool warn;
    };
    const Case cases[] = {
        {0, 0, false},   {0, 1000, false}, {0, 1001, true}, {1, 500, false},
        {1, 501, true},  {2, 300, false},  {2, 301, true},  {2, 1001, true},
    };
    for (const Case &c : cases) {
        clsLog log;
        log.setMode(c.mode);
        log.LogIntervals.setArraySize(c.intervals);
        EXPECT_EQ(log.Warn(), c.warn) << "mode " << c.mode << ", " << c.intervals << " intervals";
    }
}

// ---------------------------------------------------------------------------
// A log with intervals: the background worker

TEST_F(RecalcBackground, StartsTheWorkerAndWaits)
{
    useFakeWorker();
    clsLog log;
    prepare(log, 0, 90);
    setLength(log, "16:00:00");
    addIntervals(log, 3);
    log.DoseETCumA().setValue(57.3f);
    ChangeCounter changes(log);

    log.RecalcValues(4);

    EXPECT_TRUE(log.IsRecalculating());
    EXPECT_EQ(shell.refreshes, QList<qint32>{-1});
    ASSERT_EQ(FakeIntervalWorker::created().size(), 1u);
    EXPECT_FALSE(FakeIntervalWorker::created()[0].isNull());
    ASSERT_EQ(FakeIntervalWorker::calls().size(), 1u);
    EXPECT_EQ(FakeIntervalWorker::calls()[0].job, Job::RecalcIntervals);
    EXPECT_EQ(FakeIntervalWorker::calls()[0].worker, FakeIntervalWorker::created()[0].data());
    // Nothing is finished until the result arrives.
    EXPECT_EQ(changes.count, 0);
    EXPECT_FALSE(log.FullyCalculated);
    EXPECT_EQ(log.DoseETCumA().CalcValue(), 57.3f);
    EXPECT_EQ(log.DoseMTCumA().CalcValue(), 0.0f);
    EXPECT_EQ(log.TWACumA().CalcValue(), 0.0f);
    EXPECT_TRUE(shell.panels.value(QStringLiteral("Error")).isEmpty());
}

TEST_F(RecalcBackground, ModeOneWithIntervalsUsesTheWorker)
{
    useFakeWorker();
    clsLog log;
    prepare(log, 0, 90);
    addIntervals(log, 2);
    ChangeCounter changes(log);
    log.RecalcValues(1);
    ASSERT_EQ(recalcCalls().size(), 1u);
    EXPECT_EQ(recalcCalls()[0].recalc.iCalcMode, 1);
    EXPECT_TRUE(log.IsRecalculating());
    EXPECT_EQ(changes.count, 0);
}

TEST_F(RecalcBackground, PassesTheLogToTheWorker)
{
    struct Case {
        const char *what;
        qint16 mode;
        const char *insName;
        bool zoomed;
        bool channelB;
        QStringList cuts;
        bool included;
        qint32 interval;
        qint16 criterion, exchange;
        qint32 calcMode;
        // expected
        bool doseMeter, force, keepBrevan;
        qint16 cumulativeFrqs;
        // The ranges handed over, when not the log's texts as they stand.
        std::optional<QStringList> passedCuts = std::nullopt;
    };
    const Case cases[] = {
        {"old dose meter, full octave, channel B, forced", 1, "TK154", false, true, {QStringLiteral("2~2")}, true,
         60, 85, 5, 4, true, true, false, 11},
        {"Brevan, broadband, unforced", 0, "TK116", false, false, {}, false, 10, 90, 3, 2, false, false, true, 0},
        {"zoomed Brevan, third octave", 2, "TK257L", true, false,
         {QStringLiteral("1~1"), QStringLiteral("3~4")}, false, 1, 80, 4, 4, false, true, false, 33},
        {"hand-held, mode 7", 0, "Tavera E", false, true, {}, false, 30, 90, 3, 7, false, false, false, 0},
        // Texts that are no range are passed over, as the tables pass them over.
        // A Brevan log with ranges left out is no longer the one its instrument
        // measured: its own values are not kept.
        {"ranges read as the tables read them", 0, "TK216", false, false,
         {QStringLiteral(" 2 ~ 3 "), QStringLiteral("abc"), QStringLiteral("1.5~2"), QStringLiteral("4~")}, true, 60,
         90, 3, 4, false, true, false, 0, QStringList{QStringLiteral("2~3")}},
    };
    for (const Case &c : cases) {
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        clsLog log;
        log.InsName = QString::fromLatin1(c.insName);
        log.IsZoomed = c.zoomed;
        prepare(log, c.mode, 0, c.criterion, c.exchange);
        log.IsChannelBOn = c.channelB;
        log.Interval = c.interval;
        addIntervals(log, 4);
        log.LogIntervals.CutIntervals = c.cuts;
        log.LogIntervals.IntervalsToBeIncluded = c.included;

        log.RecalcValues(c.calcMode);

        SCOPED_TRACE(c.what);
        const auto calls = recalcCalls();
        ASSERT_EQ(calls.size(), 1u);
        const RecalcRequest &r = calls[0].recalc;
        ASSERT_EQ(r.PrevLogIntervals.size(), 4u);
        EXPECT_TRUE(r.PrevLogIntervals == log.LogIntervals.GetData());
        EXPECT_EQ(r.PrevLogIntervals[0].mObjLeqA[0], 81.0);
        EXPECT_EQ(r.PrevLogIntervals[3].mObjLeqA[0], 84.0);
        EXPECT_EQ(r.PrevLogIntervals[3].DoseA, 4.0);
        EXPECT_EQ(r.iCalcMode, c.calcMode);
        EXPECT_EQ(r.iMode, c.mode);
        EXPECT_EQ(r.bChannelBOn, c.channelB);
        EXPECT_EQ(r.colCutIntervals, c.passedCuts.value_or(c.cuts));
        EXPECT_EQ(r.bIntervalsToBeIncluded, c.included);
        EXPECT_EQ(r.iInterval, c.interval);
        EXPECT_EQ(r.iCriterion, c.criterion);
        EXPECT_EQ(r.iExchange, c.exchange);
        EXPECT_EQ(r.bIsDoseMeter, c.doseMeter);
        EXPECT_EQ(r.bForce, c.force);
        EXPECT_EQ(r.iCumulativeFrqs, c.cumulativeFrqs);
        EXPECT_EQ(r.bKeepBrevanMachineValues, c.keepBrevan);
    }
}

TEST_F(RecalcBackground, ForceFlagPerMode)
{
    struct Case {
        std::vector<qint32> before;
        qint32 mode;
        bool force;
    };
    const Case cases[] = {
        {{}, 1, false},  {{}, 2, false},  {{}, 4, true},   {{4}, 1, false}, {{4}, 2, false},
        {{}, 3, true},   {{2}, 3, true},
        // Any other mode keeps what the last mode left.
        {{}, 7, false},  {{4}, 7, true},  {{4}, -1, true}, {{2}, 9, false}, {{4, 2}, 5, false},
    };
    for (const Case &c : cases) {
        useFakeWorker();
        clsLog log;
        prepare(log, 0, 90);
        addIntervals(log, 2);
        for (qint32 m : c.before)
            log.RecalcValues(m);
        FakeIntervalWorker::reset();
        log.RecalcValues(c.mode);
        const auto calls = recalcCalls();
        ASSERT_EQ(calls.size(), 1u) << "mode " << c.mode;
        EXPECT_EQ(calls[0].recalc.bForce, c.force) << "mode " << c.mode << " after " << c.before.size() << " passes";
        EXPECT_EQ(calls[0].recalc.iCalcMode, c.mode);
    }
}

// Showing the bands in another weighting is no recalculation: no pass is
// asked for, nothing the log or its records hold changes, and the pass asked
// for afterwards works on the records as measured, whatever weighting shows.
TEST_F(RecalcBackground, ShowingAnotherWeightingAsksForNoPass)
{
    struct Case {
        std::vector<const char *> sequence;
        int drawings;   // "lin" after "z" is no new weighting
    } const cases[] = {{{"Z"}, 1}, {{"Z", "C"}, 2}, {{"C", "A"}, 2}, {{"z", "lin", "A"}, 2}};
    for (const auto &[sequence, drawings] : cases) {
        SCOPED_TRACE(sequence.size());
        useFakeWorker();
        FakeIntervalWorker::reset();
        clsLog log;
        prepare(log, 1, 70);
        log.setFreqWeightA(QStringLiteral("A"));
        fillChannelA(log);
        addIntervals(log, 2);
        const LogIntervalArray records = log.LogIntervals.GetData();
        const QString element = log.SetTagData(true);
        QSignalSpy changed(&log, &clsLog::LogValuesChanged);
        for (const char *to : sequence)
            log.ShowFreqWeightA(QString::fromLatin1(to));
        EXPECT_EQ(changed.count(), drawings) << "each new weighting is drawn";
        EXPECT_TRUE(recalcCalls().empty());
        EXPECT_FALSE(log.IsRecalculating());
        EXPECT_EQ(log.LogIntervals.GetData(), records);
        EXPECT_EQ(log.SetTagData(true).remove(QRegularExpression(QStringLiteral("<sfw>.</sfw>"))), element);

        log.RecalcValues(4);
        const auto calls = recalcCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].recalc.PrevLogIntervals.copy(), records);
        EXPECT_EQ(calls[0].recalc.iCumulativeFrqs, log.LastBand());
    }
}

TEST_F(RecalcBackground, CumulativeBandsToRebuild)
{
    struct Case {
        const char *what;
        qint16 mode;
        qint32 calcMode;
        bool channelB;
        std::function<void(clsLog &)> change;
        qint16 expected;
    };
    const auto nothing = [](clsLog &) {};
    const Case cases[] = {
        {"all present, channel B off", 1, 2, false, nothing, -1},
        {"all present, forced", 1, 4, false, nothing, 11},
        {"one band's Lmin missing", 1, 2, false, [](clsLog &l) { l.LminCumA(5).setValue(0); }, 11},
        {"overall Lmax missing", 1, 2, false, [](clsLog &l) { l.LmaxCumA(0).setValue(0); }, 11},
        {"last band's Leq missing", 1, 2, false, [](clsLog &l) { l.LeqCumA(11).setValue(0); }, 11},
        {"SEL missing", 1, 2, false, [](clsLog &l) { l.SELCumA().setValue(0); }, 11},
        {"LEP,d missing", 1, 2, false, [](clsLog &l) { l.LepdETCumA().setValue(0); }, 11},
        {"dose missing", 1, 2, false, [](clsLog &l) { l.DoseETCumA().setValue(0); }, 11},
        {"peak missing", 1, 2, false, [](clsLog &l) { l.PeakCumA().setValue(0); }, 11},
        {"channel B complete", 1, 2, true, nothing, -1},
        {"channel B Lmax missing", 1, 2, true, [](clsLog &l) { l.LmaxCumB.setValue(0); }, 0},
        {"channel B dose missing", 1, 2, true, [](clsLog &l) { l.DoseETCumB.setValue(0); }, 0},
        {"channel B off, its Lmax missing", 1, 2, false, [](clsLog &l) { l.LmaxCumB.setValue(0); }, -1},
        {"channel A before channel B", 1, 2, true,
         [](clsLog &l) {
             l.LminCumA(3).setValue(0);
             l.LeqCumB.setValue(0);
         },
         11},
        {"third octave, one Lmin missing", 2, 2, false, [](clsLog &l) { l.LminCumA(33).setValue(0); }, 33},
        {"third octave, complete", 2, 2, false, nothing, -1},
        {"broadband, forced", 0, 4, false, nothing, 0},
        {"broadband, complete", 0, 2, false, nothing, -1},
    };
    for (const Case &c : cases) {
        FakeIntervalWorker::reset();
        useFakeWorker();
        clsLog log;
        prepare(log, c.mode, 70);
        fillChannelA(log);
        fillChannelB(log);
        log.IsChannelBOn = c.channelB;
        c.change(log);
        addIntervals(log, 2);
        log.RecalcValues(c.calcMode);
        const auto calls = recalcCalls();
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].recalc.iCumulativeFrqs, c.expected) << c.what;
    }
}

TEST_F(RecalcBackground, NewRecalculationReplacesTheWorker)
{
    useFakeWorker();
    clsLog log;
    prepare(log, 0, 90);
    addIntervals(log, 2);
    log.RecalcValues(4);
    log.RecalcValues(2);
    ASSERT_EQ(FakeIntervalWorker::created().size(), 2u);
    const auto calls = recalcCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].worker, calls[1].worker);
    EXPECT_EQ(calls[1].recalc.iCalcMode, 2);
    // The first worker is released through the event loop; the second stays with the log.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FakeIntervalWorker::created()[0].isNull());
    EXPECT_FALSE(FakeIntervalWorker::created()[1].isNull());
    EXPECT_EQ(shell.refreshes, (QList<qint32>{-1, -1}));
}

// A pass that is not forced (a zoomed copy's, whose values start at 0) works out
// LEP,d(ET) over the exposure time, not as the intervals' summed LEP,d, which is
// the exposure over the time measured; an old dose meter takes the summed LEP,d
// as its LEP,d(MT), its own measure, from which its Leq is worked out
// (71 − 10 lg(0.1 / 8) = 90.03 dB), and then its LEP,d(ET) from that Leq.
TEST_F(RecalcBackground, APassThatIsNotForcedWorksOutLepdOverTheExposureTime)
{
    useFakeWorker();
    for (const bool doseMeter : {false, true}) {
        SCOPED_TRACE(doseMeter ? "old dose meter" : "sound level meter");
        FakeIntervalWorker::reset();
        clsLog log;
        log.InsName = doseMeter ? QStringLiteral("TK154") : QStringLiteral("TK120");
        prepare(log, 0, 90);
        setLength(log, "08:06:00");
        log.Interval = 60;
        addIntervals(log, 6);
        log.RecalcValues(2);
        const auto calls = recalcCalls();
        ASSERT_EQ(calls.size(), 1u);
        CumulativeResults cumulative;
        cumulative.LeqCumA = {90.0f};
        cumulative.LepdCumA = 71.0f;   // six minutes at 90 dB over eight hours
        FakeIntervalWorker::created()[0]->emitRecalcResults(calls[0].recalc.PrevLogIntervals.copy(), cumulative);
        EXPECT_FALSE(log.IsRecalculating());
        EXPECT_NEAR(log.LepdETCumA().CalcValue(), 90.0f, 0.05f);
        EXPECT_NEAR(log.LepdMTCumA().CalcValue(), 71.0f, 0.05f) << "over the six minutes measured";
    }
}

TEST_F(RecalcBackground, WorkerThatCannotBeCreated)
{
    struct Case {
        const char *what;
        bool install;   // a factory that makes nothing, or no factory at all
    };
    const Case cases[] = {{"no factory", false}, {"factory makes nothing", true}};
    for (const Case &c : cases) {
        SetIntervalWorkerFactory(c.install ? FakeIntervalWorker::failingFactory() : nullptr);
        shell.refreshes.clear();
        shell.panels.clear();
        clsLog log;
        prepare(log, 0, 90);
        setLength(log, "16:00:00");
        addIntervals(log, 3);
        log.DoseETCumA().setValue(57.3f);
        ChangeCounter changes(log);

        qint64 number = 0;
        try {
            log.RecalcValues(4);
            ADD_FAILURE() << c.what << ": no error raised";
        } catch (const AppError &e) {
            number = e.number();
        }

        SCOPED_TRACE(c.what);
        EXPECT_EQ(number, qint64(ErrCantCreateObject));
        // Not left busy: the commands come back and the user is told why.
        EXPECT_FALSE(log.IsRecalculating());
        EXPECT_EQ(shell.refreshes, (QList<qint32>{-1, -1}));
        EXPECT_EQ(shell.panels.value(QStringLiteral("Error")), clsLog::ThreadErrorText(ErrCantCreateObject, AppError(ErrCantCreateObject).description(), 0));
        EXPECT_EQ(changes.count, 0);
        EXPECT_EQ(log.DoseETCumA().CalcValue(), 57.3f);
        EXPECT_FALSE(log.FullyCalculated);
    }
}

TEST_F(RecalcBackground, RecoversAfterTheWorkerCouldNotBeCreated)
{
    // Once the server can be reached again, the next recalculation starts normally.
    clsLog log;
    prepare(log, 0, 90);
    addIntervals(log, 2);
    EXPECT_THROW(log.RecalcValues(4), AppError);
    useFakeWorker();
    shell.refreshes.clear();
    log.RecalcValues(4);
    EXPECT_TRUE(log.IsRecalculating());
    EXPECT_EQ(recalcCalls().size(), 1u);
    EXPECT_EQ(shell.refreshes, QList<qint32>{-1});
}
