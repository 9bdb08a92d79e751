// Recalculation: one record by calculation mode, the cumulative values over the
// records not cut away, and the recalculation job.

#include "WorkerTesting.h"

#include "AppError.h"
#include "basAcoustics.h"

#include <cmath>

using namespace workertest;

namespace {

clsLogShared sharedOfMode(qint16 mode)
{
    clsLogShared s;
    s.setMode(mode);
    return s;
}

// The logging interval in hours as the worker forms it: whole minutes and hours
// first, each step rounded to a 32-bit float.
float intervalHours(qint32 seconds)
{
    const qint32 h = seconds / 3600;
    const qint32 m = (seconds % 3600) / 60;
    const qint32 s = seconds % 60;
    const float part = float(double(s) / 60.0 + double(m));
    return float(double(float(double(part) / 60.0)) + double(h));
}

// The energy sum of the non-zero levels, summed in a 32-bit float.
float energySum(const std::vector<double> &levels)
{
    float sum = 0;
    for (double v : levels)
        if (float(v) != 0)
            sum = float(double(sum) + std::pow(10.0, double(float(v)) / 10.0));
    return sum == 0 ? 0.0f : float(10.0 * std::log10(double(sum)));
}

// The energy mean of levels over a count (zeros count as silence).
float energyMean(const std::vector<double> &levels, std::size_t count)
{
    float sum = 0;
    for (double v : levels)
        if (float(v) != 0)
            sum = float(double(sum) + std::pow(10.0, double(float(v)) / 10.0));
    return (sum == 0 || count == 0) ? 0.0f : float(10.0 * std::log10(double(sum) / double(count)));
}

// What the worker derives from a level for a request.
struct Derived {
    const RecalcRequest &job;
    float T() const { return intervalHours(job.iInterval); }
    double dose(double l) const { return double(DoseFromLeq(float(l), job.iCriterion, job.iExchange, T())); }
    double sel(double l) const { return float(l) == 0 ? 0.0 : double(SelFromLeq(float(l), double(job.iInterval))); }
    double lepd(double l) const
    {
        return (float(l) == 0 || job.iInterval == 0) ? 0.0 : double(LepdFromLeq(float(l), T()));
    }
    double pa2h(double l) const { return double(Pa2hFromLeq(float(l), T())); }
    double leqFromDose(double d) const
    {
        if (d == 0 || T() == 0)
            return 0;
        const double r = 10.0 * std::log10(d / 100.0 * 8.0 / double(T())) + job.iCriterion;
        return r < 0 ? 0.0 : double(float(r));
    }
};

// An octave record (bands 0 to 11) with a given overall value and missing ones:
// overall Leq 85 over bands 71..81; overall Lmin missing over bands 51..61;
// overall Lmax 99 without any band; Ln 1 missing over bands 61..71; Ln 2 at 75
// over bands of 55; derived values that every full pass replaces; channel B.
LogInterval octaveRecord()
{
    LogInterval r;
    both(r.mObjLeqA, r.mObjLeqAv, 0, 85);
    both(r.mObjLmaxA, r.mObjLmaxAv, 0, 99);
    r.mObjLnA.set(0, 2, 75);
    for (int b = 1; b <= 11; ++b) {
        both(r.mObjLeqA, r.mObjLeqAv, b, 70 + b);
        both(r.mObjLminA, r.mObjLminAv, b, 50 + b);
        r.mObjLnA.set(b, 1, 60 + b);
        r.mObjLnA.set(b, 2, 55);
    }
    r.DoseA = r.DoseAv = 5;
    r.Pa2hA = r.Pa2hAv = 0.75;
    r.SELA = r.SELAv = 1;
    r.LepdA = r.LepdAv = 2;
    r.LeqB = r.LeqBv = 80;
    r.DoseB = r.DoseBv = 3;
    r.Pa2hB = r.Pa2hBv = 0.25;
    r.SELB = r.SELBv = 1;
    r.LepdB = r.LepdBv = 1;
    return r;
}

std::vector<double> bandsOf(const BandValues &v)
{
    std::vector<double> out;
    for (int b = 1; b <= 11; ++b)
        out.push_back(v[b]);
    return out;
}
std::vector<double> lnBandsOf(const LnValues &v, int position)
{
    std::vector<double> out;
    for (int b = 1; b <= 11; ++b)
        out.push_back(v(b, position));
    return out;
}

RecalcRequest octaveRequest(qint16 calcMode)
{
    RecalcRequest job = plainRequest({octaveRecord()}, calcMode);
    job.iMode = clsLogShared::modeFullOctave();
    job.iInterval = 3600;
    job.iCriterion = 85;
    job.iExchange = 3;
    job.bChannelBOn = true;
    job.iCumulativeFrqs = 11;
    return job;
}

// The derived values of both channels from the record's own levels.
void derive(LogInterval &e, const RecalcRequest &job)
{
    const Derived d{job};
    e.DoseA = d.dose(e.mObjLeqA[0]);
    e.SELA = d.sel(e.mObjLeqA[0]);
    e.LepdA = d.lepd(e.mObjLeqA[0]);
    e.Pa2hA = d.pa2h(e.mObjLeqA[0]);
    e.DoseB = d.dose(e.LeqB);
    e.SELB = d.sel(e.LeqB);
    e.LepdB = d.lepd(e.LeqB);
    e.Pa2hB = d.pa2h(e.LeqB);
}

} // namespace

// ---------------------------------------------------------------------------
// One record by calculation mode

TEST(RecalcRecord, ByCalculationMode)
{
    const LogInterval in = octaveRecord();
    struct Case {
        qint16 mode;
        std::function<void(LogInterval &expected, const RecalcRequest &job)> expect;
    };
    // Only the missing overall values; the others stay.
    const auto missingOnly = [&in](LogInterval &e) {
        e.mObjLminA.set(0, energySum(bandsOf(in.mObjLminA)));
        e.mObjLnA.set(0, 1, energySum(lnBandsOf(in.mObjLnA, 1)));
    };
    const Case cases[] = {
        {0, [](LogInterval &, const RecalcRequest &) {}},
        {2, [](LogInterval &, const RecalcRequest &) {}},
        // No pass works on the records for the weighting the bands are shown in.
        {3, [](LogInterval &, const RecalcRequest &) {}},
        {5, [](LogInterval &, const RecalcRequest &) {}},
        {-1, [](LogInterval &, const RecalcRequest &) {}},
        {1, [](LogInterval &e, const RecalcRequest &job) { e.DoseA = Derived{job}.dose(e.mObjLeqA[0]); }},
        {4,
         [missingOnly](LogInterval &e, const RecalcRequest &job) {
             missingOnly(e);
             derive(e, job);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        RecalcRequest job = octaveRequest(c.mode);
        LogInterval expected = in;
        c.expect(expected, job);
        LogInterval r = in;
        clsThread::RecalcInterval(r, job, sharedOfMode(job.iMode));
        EXPECT_EQ(r, expected);
        EXPECT_EQ(r.mObjLeqA[0], expected.mObjLeqA[0]);
        EXPECT_EQ(r.DoseA, expected.DoseA);
        EXPECT_EQ(r.Pa2hB, expected.Pa2hB);
        // Values as read are never touched.
        EXPECT_EQ(r.mObjLeqAv, in.mObjLeqAv);
        EXPECT_EQ(r.DoseAv, in.DoseAv);
        EXPECT_EQ(r.Pa2hBv, in.Pa2hBv);
    }
}

// The instrument's own dose and Pa²h values, and an old dose meter's dose.
TEST(RecalcRecord, KeepAndDoseMeterRules)
{
    struct Case {
        const char *name;
        qint16 mode;
        bool keep, doseMeter;
        double doseBefore;   // the record's DoseA before
        // Expected: which values are recomputed (true) or stay (false).
        bool doseA, pa2hA, doseB, pa2hB;
        bool leqFromDose;   // overall Leq A and Leq B come from the doses
    };
    const Case cases[] = {
        {"mode 4, nothing kept", 4, false, false, 5, true, true, true, true, false},
        {"mode 4, instrument values kept", 4, true, false, 5, false, false, false, false, false},
        {"mode 4, kept, but the record has no dose A", 4, true, false, 0, true, false, false, false, false},
        {"mode 4, dose meter: levels from the doses", 4, false, true, 5, false, true, false, true, true},
        {"mode 4, dose meter without a dose", 4, false, true, 0, false, true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecalcRequest job = octaveRequest(c.mode);
        job.bKeepBrevanMachineValues = c.keep;
        job.bIsDoseMeter = c.doseMeter;
        LogInterval in = octaveRecord();
        // As the meter or the file gave it.
        in.DoseA = in.DoseAv = c.doseBefore;
        LogInterval r = in;
        clsThread::RecalcInterval(r, job, sharedOfMode(job.iMode));

        const Derived d{job};
        const double leqA = in.mObjLeqA[0];
        if (c.leqFromDose) {
            EXPECT_EQ(r.mObjLeqA[0], d.leqFromDose(in.DoseA));
            EXPECT_EQ(r.LeqB, d.leqFromDose(in.DoseB));
        } else {
            EXPECT_EQ(r.mObjLeqA[0], leqA);
            EXPECT_EQ(r.LeqB, in.LeqB);
        }
        EXPECT_EQ(r.DoseA, c.doseA ? d.dose(r.mObjLeqA[0]) : in.DoseA) << "dose A";
        EXPECT_EQ(r.Pa2hA, c.pa2hA ? d.pa2h(r.mObjLeqA[0]) : in.Pa2hA) << "Pa2h A";
        EXPECT_EQ(r.DoseB, c.doseB ? d.dose(r.LeqB) : in.DoseB) << "dose B";
        EXPECT_EQ(r.Pa2hB, c.pa2hB ? d.pa2h(r.LeqB) : in.Pa2hB) << "Pa2h B";
        // SEL and LEP,d always follow the level.
        EXPECT_EQ(r.SELA, d.sel(r.mObjLeqA[0]));
        EXPECT_EQ(r.LepdA, d.lepd(r.mObjLeqA[0]));
        EXPECT_EQ(r.SELB, d.sel(r.LeqB));
        EXPECT_EQ(r.LepdB, d.lepd(r.LeqB));
    }
}

// Known results of the formulas the worker applies.
TEST(RecalcRecord, PublishedValues)
{
    // Third-octave bands of 80, 83 and 86 dB: overall 88.436 dB.
    {
        LogInterval r;
        r.mObjLeqA.set(5, 80);
        r.mObjLeqA.set(6, 83);
        r.mObjLeqA.set(30, 86);
        RecalcRequest job = plainRequest({r}, 4);
        job.iMode = clsLogShared::modeThirdOctave();
        clsThread::RecalcInterval(r, job, sharedOfMode(job.iMode));
        EXPECT_NEAR(r.mObjLeqA[0], 88.436, 0.0005);
        EXPECT_EQ(r.mObjLeqA[0], double(energySum({80, 83, 86})));
    }
    struct Case {
        const char *name;
        qint32 interval;
        double leq, doseA;
        bool doseMeter;
        double expectLeq, expectDose, expectSel, expectLepd;   // NAN: not checked
    };
    const double x = NAN;
    const Case cases[] = {
        {"criterion level for 8 hours is 100 %", 28800, 85, 0, false, 85, 100, x, 85},
        {"100 % over 8 hours gives the criterion level", 28800, 0, 100, true, 85, 100, x, x},
        {"SEL over one second is the level", 1, 85, 0, false, 85, x, 85, x},
        {"LEP,d below 0 is 0", 1, 10, 0, false, 10, x, 10, 0},
        {"no interval: no LEP,d and no level from a dose", 0, 0, 50, true, 0, 50, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecalcRequest job = plainRequest({}, 4);
        job.iInterval = c.interval;
        job.iCriterion = 85;
        job.bIsDoseMeter = c.doseMeter;
        LogInterval r = bbRecord(c.leq);
        r.DoseA = r.DoseAv = c.doseA;
        clsThread::RecalcInterval(r, job, sharedOfMode(0));
        EXPECT_NEAR(r.mObjLeqA[0], c.expectLeq, 1e-4);
        if (!std::isnan(c.expectDose)) {
            EXPECT_NEAR(r.DoseA, c.expectDose, 1e-4);
        }
        if (!std::isnan(c.expectSel)) {
            EXPECT_NEAR(r.SELA, c.expectSel, 1e-4);
        }
        if (!std::isnan(c.expectLepd)) {
            EXPECT_NEAR(r.LepdA, c.expectLepd, 1e-4);
        }
    }
}

// The interval in hours counts whole minutes and hours first: 1 h 30 min 30 s.
TEST(RecalcRecord, IntervalHoursFromSeconds)
{
    for (qint32 seconds : {5430, 60, 3599, 86399, 4053}) {
        SCOPED_TRACE(seconds);
        // The step-by-step form still means the interval in hours.
        EXPECT_NEAR(intervalHours(seconds), seconds / 3600.0, 1e-5);
        RecalcRequest job = plainRequest({}, 1);
        job.iInterval = seconds;
        LogInterval r = bbRecord(88);
        clsThread::RecalcInterval(r, job, sharedOfMode(0));
        EXPECT_EQ(r.DoseA, double(DoseFromLeq(88, job.iCriterion, job.iExchange, intervalHours(seconds))));
    }
    // The part of an hour is held as a float before the hours are added, as the
    // log and the time type do: 1 h 7 min 33 s is 1.12583327 h, not 1.12583339 h.
    EXPECT_EQ(intervalHours(4053), 1.12583327f);
    RecalcRequest job = plainRequest({}, 1);
    job.iInterval = 4053;
    LogInterval r = bbRecord(88);
    clsThread::RecalcInterval(r, job, sharedOfMode(0));
    EXPECT_EQ(r.DoseA, double(DoseFromLeq(88, job.iCriterion, job.iExchange, 1.12583327f)));
}

// A broadband record has no bands to derive its overall values from: the full
// pass keeps the measured Leq, Lmin, Lmax and Ln, and works out the dose, SEL,
// LEP,d and Pa²h from that Leq, replacing old ones.
TEST(RecalcRecord, BroadbandOverallValuesStayInEveryFullPass)
{
    struct Case {
        qint16 mode;
        double doseBefore;   // the record's dose A before the pass
    };
    for (const Case c : {Case{4, 5}, Case{4, 0}}) {
        SCOPED_TRACE(c.mode);
        LogInterval in = bbRecord(85, 60, 99);
        for (int k = 1; k <= 10; ++k)
            in.mObjLnA.set(0, k, 70 + k);
        in.DoseA = c.doseBefore;
        in.SELA = 1;
        in.LepdA = 2;
        in.Pa2hA = 0;
        RecalcRequest job = plainRequest({}, c.mode);
        LogInterval r = in;
        clsThread::RecalcInterval(r, job, sharedOfMode(0));

        EXPECT_EQ(r.mObjLeqA[0], 85.0);
        EXPECT_EQ(r.mObjLminA[0], 60.0);
        EXPECT_EQ(r.mObjLmaxA[0], 99.0);
        for (int k = 1; k <= 10; ++k)
            EXPECT_EQ(r.mObjLnA(0, k), 70.0 + k) << "Ln " << k;
        const Derived d{job};
        EXPECT_EQ(r.DoseA, d.dose(85));
        EXPECT_EQ(r.SELA, d.sel(85));
        EXPECT_EQ(r.LepdA, d.lepd(85));
        EXPECT_EQ(r.Pa2hA, d.pa2h(85));
        EXPECT_NE(r.SELA, 0.0);
        EXPECT_NE(r.LepdA, 0.0);
    }
}

TEST(RecalcRecord, LevelFarOutOfRangeIsAnOverflow)
{
    LogInterval r = bbRecord(900);
    try {
        clsThread::RecalcInterval(r, plainRequest({}, 4), sharedOfMode(0));
        ADD_FAILURE() << "no error for a level of 900 dB";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrOverflow);
    }
}

// ---------------------------------------------------------------------------
// Cumulative values

// Channel A's Leq is the energy mean over every record taken (zeros count as
// silence), channel B's over its non-zero values only; Lmin and Lmax are the
// extremes of the non-zero values; LEP,d is an energy sum; doses add up.
TEST(CumulativeValues, ChannelRules)
{
    std::vector<LogInterval> records(3);
    const double leq[] = {0, 80, 77}, lmin[] = {0, 70, 65}, lmax[] = {0, 90, 95}, lepd[] = {80, 0, 80};
    const double peak[] = {0, 120, 110}, dose[] = {1.5, 0, 2.5};
    const double leqB[] = {0, 80, 0}, lminB[] = {60, 0, 55}, lmaxB[] = {0, 85, 0}, peakB[] = {100, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        LogInterval &r = records[i];
        r = bbRecord(leq[i], lmin[i], lmax[i]);
        r.LepdA = lepd[i];
        r.PeakA = peak[i];
        r.DoseA = dose[i];
        r.LeqB = leqB[i];
        r.LminB = lminB[i];
        r.LmaxB = lmaxB[i];
        r.PeakB = peakB[i];
        r.DoseB = dose[i] * 2;
    }
    RecalcRequest job = plainRequest(records);
    job.bChannelBOn = true;
    const CumulativeResults c = clsThread::CaptureCumVars(records, job, sharedOfMode(0));
    ASSERT_EQ(c.LeqCumA.size(), 1u);
    EXPECT_EQ(c.LeqCumA[0], energyMean({0, 80, 77}, 3));
    EXPECT_EQ(c.LminCumA[0], 65.0f);
    EXPECT_EQ(c.LmaxCumA[0], 95.0f);
    EXPECT_EQ(c.PeakCumA, 120.0f);
    EXPECT_EQ(c.LepdCumA, energySum({80, 80}));
    EXPECT_NEAR(c.LepdCumA, 83.0103, 1e-3);
    EXPECT_EQ(c.DoseCumA, 4.0f);
    EXPECT_EQ(c.LeqCumB, 80.0f);
    EXPECT_EQ(c.LminCumB, 55.0f);
    EXPECT_EQ(c.LmaxCumB, 85.0f);
    EXPECT_EQ(c.PeakCumB, 100.0f);
    EXPECT_EQ(c.DoseCumB, 8.0f);

    // A zero and a non-zero interval: A is 3.01 dB below, B is the non-zero value.
    const std::vector<LogInterval> pair = {records[0], records[1]};
    const CumulativeResults p = clsThread::CaptureCumVars(pair, job, sharedOfMode(0));
    EXPECT_NEAR(p.LeqCumA[0], 80 - 3.0103, 1e-3);
    EXPECT_EQ(p.LeqCumB, 80.0f);

    // Without channel B its values stay 0.
    job.bChannelBOn = false;
    const CumulativeResults noB = clsThread::CaptureCumVars(records, job, sharedOfMode(0));
    EXPECT_EQ(noB.LeqCumA[0], c.LeqCumA[0]);
    for (float v : {noB.LeqCumB, noB.LminCumB, noB.LmaxCumB, noB.PeakCumB, noB.DoseCumB})
        EXPECT_EQ(v, 0.0f);
}

// The bands computed follow iCumulativeFrqs: none below 0, band 0 and the single
// values for 0, every band up to the mode's last; beyond it a subscript error.
TEST(CumulativeValues, BandsComputed)
{
    std::vector<LogInterval> records = {octaveRecord(), octaveRecord()};
    records[1].mObjLeqA.set(3, 0);
    const auto shared = sharedOfMode(clsLogShared::modeFullOctave());
    struct Case {
        qint16 frqs;
        int lastComputed;   // -1: nothing
    };
    for (const Case c : {Case{-1, -1}, Case{0, 0}, Case{5, 5}, Case{11, 11}}) {
        SCOPED_TRACE(c.frqs);
        RecalcRequest job = octaveRequest(2);
        job.iCumulativeFrqs = c.frqs;
        const CumulativeResults r = clsThread::CaptureCumVars(records, job, shared);
        ASSERT_EQ(r.LeqCumA.size(), 12u);
        ASSERT_EQ(r.LminCumA.size(), 12u);
        ASSERT_EQ(r.LmaxCumA.size(), 12u);
        for (int b = 0; b <= 11; ++b) {
            const bool computed = b <= c.lastComputed;
            const float leq = computed ? energyMean({records[0].mObjLeqA[b], records[1].mObjLeqA[b]}, 2) : 0.0f;
            EXPECT_EQ(r.LeqCumA[std::size_t(b)], leq) << "band " << b;
            EXPECT_EQ(r.LminCumA[std::size_t(b)], computed && b > 0 ? float(50 + b) : 0.0f) << "band " << b;
            EXPECT_EQ(r.LmaxCumA[std::size_t(b)], computed && b == 0 ? 99.0f : 0.0f) << "band " << b;
        }
        const bool single = c.lastComputed >= 0;
        EXPECT_EQ(r.DoseCumA, single ? 10.0f : 0.0f);
        EXPECT_EQ(r.LeqCumB, single ? 80.0f : 0.0f);
        EXPECT_EQ(r.LepdCumA, single ? energySum({2, 2}) : 0.0f);
    }
    for (qint16 beyond : {qint16(12), qint16(33), qint16(40)}) {
        SCOPED_TRACE(beyond);
        RecalcRequest job = octaveRequest(2);
        job.iCumulativeFrqs = beyond;
        try {
            clsThread::CaptureCumVars(records, job, shared);
            ADD_FAILURE() << "no error for bands beyond the mode";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrSubscript);
        }
    }
}

// Cut ranges: with "included" only records inside a range count, otherwise those
// inside are left out; both ends belong to the range.
TEST(CumulativeValues, CutRanges)
{
    std::vector<LogInterval> records;
    for (int n = 1; n <= 6; ++n) {
        records.push_back(bbRecord(60 + n, 60 + n, 60 + n));
        records.back().DoseA = n;
    }
    struct Case {
        QStringList ranges;
        bool included;
        std::vector<int> taken;
    };
    const Case cases[] = {
        {{}, false, {1, 2, 3, 4, 5, 6}},
        {{}, true, {}},
        {{"2~3"}, false, {1, 4, 5, 6}},
        {{"2~3"}, true, {2, 3}},
        {{"4~4"}, true, {4}},
        {{"1~1", "6~6"}, false, {2, 3, 4, 5}},
        {{"5~100"}, true, {5, 6}},
        {{"0~2", "2~4"}, false, {5, 6}},
        {{"3~1"}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.ranges.join(QLatin1Char(',')) + (c.included ? QStringLiteral(" included") : QStringLiteral(" left out")))
                         .toStdString());
        RecalcRequest job = plainRequest(records);
        job.colCutIntervals = c.ranges;
        job.bIntervalsToBeIncluded = c.included;
        const CumulativeResults r = clsThread::CaptureCumVars(records, job, sharedOfMode(0));
        std::vector<double> levels;
        float dose = 0;
        for (int n : c.taken) {
            levels.push_back(60 + n);
            dose += float(n);
        }
        EXPECT_EQ(r.LeqCumA[0], energyMean(levels, levels.size()));
        EXPECT_EQ(r.LminCumA[0], c.taken.empty() ? 0.0f : float(60 + c.taken.front()));
        EXPECT_EQ(r.LmaxCumA[0], c.taken.empty() ? 0.0f : float(60 + c.taken.back()));
        EXPECT_EQ(r.DoseCumA, dose);
    }
}

TEST(CumulativeValues, BadCutRanges)
{
    const std::vector<LogInterval> records = {bbRecord(80)};
    const std::pair<const char *, qint64> cases[] = {
        {"1-2", ErrInvalidCall},
        {"", ErrInvalidCall},
        {"a~3", ErrTypeMismatch},
        {"1~", ErrTypeMismatch},
        {"1.5~2", ErrTypeMismatch},
        {"1~99999999999", ErrOverflow},
    };
    for (const auto &[range, number] : cases) {
        SCOPED_TRACE(range);
        RecalcRequest job = plainRequest(records);
        job.colCutIntervals = QStringList{QString::fromLatin1(range)};
        try {
            clsThread::CaptureCumVars(records, job, sharedOfMode(0));
            ADD_FAILURE() << "no error";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), number);
        }
    }
}

// With no cumulative band to compute (a bound of -1) nothing is computed and the
// ranges are not read at all: a text that is no range fails nothing.
TEST(CumulativeValues, NoBandsToComputeReadsNoRanges)
{
    const std::vector<LogInterval> records = {bbRecord(80, 70, 90), bbRecord(60, 50, 70)};
    RecalcRequest job = plainRequest(records);
    job.iCumulativeFrqs = -1;
    job.colCutIntervals = QStringList{QStringLiteral("x~y"), QStringLiteral("1-2")};
    CumulativeResults r;
    ASSERT_NO_THROW(r = clsThread::CaptureCumVars(records, job, sharedOfMode(0)));
    EXPECT_EQ(r.LeqCumA, std::vector<float>{0.0f});
    EXPECT_EQ(r.LmaxCumA, std::vector<float>{0.0f});
    EXPECT_EQ(r.DoseCumA, 0.0f);
    EXPECT_EQ(r.PeakCumA, 0.0f);
}

// ---------------------------------------------------------------------------
// The recalculation job

namespace {

WorkerEvent runRecalc(const RecalcRequest &request)
{
    IntervalWorkerPtr worker = MakeIntervalWorker();
    WorkerEvents seen;
    seen.watch(worker.get());
    worker->RecalcIntervals(request);
    EXPECT_TRUE(seen.waitForEndings(1));
    drainWorker();
    EXPECT_EQ(seen.endings().size(), 1u);
    EXPECT_TRUE(seen.progress().empty());
    return seen.endings().empty() ? WorkerEvent() : seen.endings().front();
}

} // namespace

// The job hands back every record as the per-record step leaves it, and the
// cumulative values over the records after that step.
TEST(RecalcJob, RecordsAndCumulativeValuesByMode)
{
    for (qint16 mode : {0, 1, 2, 3, 4, 7}) {
        SCOPED_TRACE(mode);
        RecalcRequest job = octaveRequest(mode);
        LogInterval second = octaveRecord();
        second.mObjLeqA.set(0, 0);
        second.LeqB = 0;
        job.PrevLogIntervals = {octaveRecord(), second, octaveRecord()};

        LogIntervalArray expected = job.PrevLogIntervals.copy();
        for (LogInterval &r : expected) {
            clsThread::RecalcInterval(r, job, sharedOfMode(job.iMode));
            if (mode == 1 || mode == 4)
                clsThread::KeepAsFileHolds(r);
        }
        const CumulativeResults cumulative =
            clsThread::CaptureCumVars(expected, job, sharedOfMode(job.iMode));

        const WorkerEvent e = runRecalc(job);
        ASSERT_EQ(e.kind, WorkerEvent::RecalcResults);
        EXPECT_TRUE(sameRecords(e.records, expected));
        if (mode != 1 && mode != 3 && mode != 4) {
            EXPECT_TRUE(sameRecords(e.records, job.PrevLogIntervals.copy())) << "records changed in a mode that changes none";
        }
        EXPECT_EQ(e.cumulative.LeqCumA, cumulative.LeqCumA);
        EXPECT_EQ(e.cumulative.LminCumA, cumulative.LminCumA);
        EXPECT_EQ(e.cumulative.LmaxCumA, cumulative.LmaxCumA);
        EXPECT_EQ(e.cumulative.LepdCumA, cumulative.LepdCumA);
        EXPECT_EQ(e.cumulative.DoseCumA, cumulative.DoseCumA);
        EXPECT_EQ(e.cumulative.LeqCumB, cumulative.LeqCumB);
        EXPECT_EQ(e.cumulative.DoseCumB, cumulative.DoseCumB);
        EXPECT_NE(e.cumulative.LeqCumA[0], 0.0f);
    }
}

// Cut-range bounds beyond 16 bits: a long log with the range "35000~36000".
TEST(RecalcJob, CutRangeBeyondSixteenBits)
{
    constexpr int kRecords = 40000;
    LogIntervalArray records;
    records.reserve(kRecords);
    for (int n = 1; n <= kRecords; ++n) {
        const double level = n >= 35000 && n <= 36000 ? 100 : 60;
        records.push_back(bbRecord(level, level, level));
    }
    for (bool included : {false, true}) {
        SCOPED_TRACE(included ? "included" : "left out");
        RecalcRequest job = plainRequest(records);
        job.colCutIntervals = QStringList{QStringLiteral("35000~36000")};
        job.bIntervalsToBeIncluded = included;
        const WorkerEvent e = runRecalc(job);
        ASSERT_EQ(e.kind, WorkerEvent::RecalcResults) << qPrintable(e.description);
        const float inside = included ? 100.0f : 60.0f;
        EXPECT_EQ(e.cumulative.LminCumA[0], inside);
        EXPECT_EQ(e.cumulative.LmaxCumA[0], inside);
        EXPECT_NEAR(e.cumulative.LeqCumA[0], inside, 0.05);
    }
}
