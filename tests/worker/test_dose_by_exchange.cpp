// The dose of a log under every exchange rate, worked out by the real worker:
// under 3 dB from the overall (energy) Leq, under 4 and 5 dB as the sum of the
// doses of the intervals that count, for both channels, a range left out, a
// zoomed copy, a new exposure time and a log read back from its file.

#include "LogRecalcTesting.h"

#include "basProtectedLevel.h"
#include "clsHP.h"
#include "clsOptions.h"

#include <QSignalSpy>
#include <cmath>
#include <memory>

using namespace workertest;

namespace {

// One hour at 100 dB, then one at 70 dB, in one-minute intervals, on both
// channels; criterion 90, exposure time 8 hours, 08:00 to 10:00.
std::unique_ptr<clsLog> loudThenQuiet(qint16 exchange, const char *weighting)
{
    auto log = std::make_unique<clsLog>();
    log->setMode(clsLogShared::modeBroadband());
    log->setFreqWeightA(QString::fromLatin1(weighting));
    log->setFreqWeightB(QStringLiteral("C"));
    log->IsChannelBOn = true;
    log->Interval = 60;
    log->Criterion = 90;
    log->Exchange = exchange;
    log->objLogOptions.ExposureTime = 8;
    log->StartDate.setDate(QStringLiteral("01/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    log->EndDate.setDate(QStringLiteral("01/03/2024"));
    log->EndTime.setTime(QStringLiteral("10:00:00"));
    log->LogIntervals.setArraySize(120);
    for (qint32 n = 1; n <= 120; ++n) {
        const double level = n <= 60 ? 100 : 70;
        LogInterval &r = log->LogIntervals.Record(n);
        r = bbRecord(level, level, level);
        r.LeqB = r.LeqBv = level;
        r.mLngInterval = 60;
        r.SampleDate = log->StartDate.getDate();
        r.SampleTime = 8 * 3600 + 60 * (n - 1);
    }
    return log;
}

struct Figures {
    float doseMT, doseET, twa, doseHour, twa8;
};

class DoseByExchange : public LogRecalcTest {
protected:
    // TWA is worked out by a recalculation (a file does not carry it); the
    // 8-hour TWA on every reading. A Z-weighted channel A has neither.
    enum Twa { TwaApplies, NoTwa, TwaNotWorkedOut };
    static void expectFigures(const clsLog &log, const Figures &f, Twa twa)
    {
        const auto near = [](float actual, float expected, const char *what) {
            EXPECT_NEAR(actual, expected, std::max(0.002f, std::fabs(expected) * 2e-5f)) << what;
        };
        near(log.DoseMTCumA().CalcValue(), f.doseMT, "Dose %(MT) A");
        near(log.DoseETCumA().CalcValue(), f.doseET, "Dose %(ET) A");
        near(log.DoseHourA().CalcValue(), f.doseHour, "dose per hour A");
        if (twa != TwaNotWorkedOut)
            near(log.TWACumA().CalcValue(), twa == TwaApplies ? f.twa : 0, "TWA");
        near(log.TWA8CumA(), twa == NoTwa ? 0 : f.twa8, "TWA8");
        // Channel B holds the same levels.
        near(log.DoseMTCumB.CalcValue(), f.doseMT, "Dose %(MT) B");
        near(log.DoseETCumB.CalcValue(), f.doseET, "Dose %(ET) B");
        near(log.DoseHourB.CalcValue(), f.doseHour, "dose per hour B");
    }
    // The doses of the intervals that count, as the intervals table shows them.
    static double intervalDoses(const clsLog &log)
    {
        const CutRangeSet &cuts = log.LogIntervals.CutRanges();
        double sum = 0;
        for (qint32 n = 1; n <= log.LogIntervals.Count(); ++n)
            if (!cuts.IsIntervalCut(n))
                sum += log.LogIntervals.Record(n).DoseA;
        return sum;
    }

    FakeShell shell;
};

} // namespace

// Under 4 and 5 dB the dose over the measured time is the intervals' doses
// added up (OSHA's D = 100 × ΣC/T), and the dose over the exposure time that
// dose over 8 hours; under 3 dB both stay the formula of the overall Leq.
// TWA, dose per hour and the 8-hour TWA follow the doses.
TEST_F(DoseByExchange, DoseOverTheTimeKeptUnderEveryExchangeRate)
{
    struct Case {
        const char *what;
        qint16 exchange;
        const char *weighting;
        const char *cut;        // a range left out, or none
        qint32 zoomTo;          // a zoomed copy of intervals 1 to zoomTo, or 0
        Figures figures;
    };
    const Case cases[] = {
        // 1 h at 100 dB and 1 h at 70 dB: 12.5 × (2^(10/5) + 2^(-20/5)) = 50.78 %.
        {"whole, 5 dB", 5, "A", nullptr, 0, {50.781f, 203.125f, 95.112f, 25.391f, 95.112f}},
        {"whole, 5 dB, C", 5, "C", nullptr, 0, {50.781f, 203.125f, 95.112f, 25.391f, 95.112f}},
        {"whole, 5 dB, Z", 5, "Z", nullptr, 0, {50.781f, 203.125f, 0, 25.391f, 0}},
        {"whole, 4 dB", 4, "A", nullptr, 0, {71.101f, 284.405f, 96.032f, 35.551f, 96.032f}},
        // The overall Leq 96.99 dB for 2 hours, as the formula always gave it.
        {"whole, 3 dB", 3, "A", nullptr, 0, {125.819f, 503.277f, 96.994f, 62.909f, 96.994f}},
        // Half the loud hour left out: 30 min at 100 dB and 1 h at 70 dB.
        {"range left out, 5 dB", 5, "A", "31~60", 0, {25.781f, 137.500f, 92.297f, 17.187f, 92.297f}},
        {"range left out, 4 dB", 4, "A", "31~60", 0, {35.746f, 190.645f, 93.724f, 23.831f, 93.724f}},
        {"range left out, 3 dB", 3, "A", "31~60", 0, {62.885f, 335.387f, 95.237f, 41.923f, 95.237f}},
        // The zoomed copy of the first 90 minutes.
        {"zoomed, 5 dB", 5, "A", nullptr, 90, {50.391f, 268.750f, 97.131f, 33.594f, 97.131f}},
        {"zoomed, 4 dB", 4, "A", nullptr, 90, {70.906f, 378.166f, 97.676f, 47.271f, 97.676f}},
        {"zoomed, 3 dB", 3, "A", nullptr, 90, {125.880f, 671.359f, 98.241f, 83.920f, 98.241f}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<clsLog> source = loudThenQuiet(c.exchange, c.weighting);
        if (c.cut)
            source->LogIntervals.CutIntervals = QStringList{QString::fromLatin1(c.cut)};
        recalculate(*source, 4);
        clsLog *log = source.get();
        std::unique_ptr<clsLog> zoomed;
        if (c.zoomTo != 0) {
            zoomed = std::make_unique<clsLog>();
            zoomed->Copy(*source, 1, c.zoomTo);
            zoomed->IsZoomed = true;
            recalculate(*zoomed, 2);
            log = zoomed.get();
        }
        expectFigures(*log, c.figures, QString::fromLatin1(c.weighting) == QLatin1String("Z") ? NoTwa : TwaApplies);
        if (c.exchange != 3) {
            EXPECT_NEAR(log->DoseMTCumA().CalcValue(), intervalDoses(*log), 1e-3) << "the intervals' doses add up to it";
        }

        // A new exposure time scales the dose over the measured time.
        const float measured = log->getTime(QStringLiteral("h"), false, true);
        log->objLogOptions.ExposureTime = 4;
        log->RecalcValues(0);
        EXPECT_NEAR(log->DoseETCumA().CalcValue(), c.figures.doseMT * 4 / measured, 2e-3) << "4 hours exposure";
        EXPECT_NEAR(log->DoseETCumB.CalcValue(), c.figures.doseMT * 4 / measured, 2e-3) << "4 hours exposure, B";
    }
}

// A log read back from its file holds the dose its intervals gave: recalculated
// when asked before they are in (the recalculation waits for them), or not,
// and with a new exposure time before any recalculation, its figures stay those
// it was saved with.
TEST_F(DoseByExchange, ALogReadBackKeepsItsIntervalsDose)
{
    for (const qint16 exchange : {3, 4, 5}) {
        SCOPED_TRACE(exchange);
        std::unique_ptr<clsLog> source = loudThenQuiet(exchange, "A");
        source->LogIntervals.CutIntervals = QStringList{QStringLiteral("31~60")};
        recalculate(*source, 4);
        const Figures saved{source->DoseMTCumA().CalcValue(), source->DoseETCumA().CalcValue(),
                            source->TWACumA().CalcValue(), source->DoseHourA().CalcValue(), source->TWA8CumA()};
        if (exchange != 3) {
            EXPECT_NEAR(saved.doseMT, intervalDoses(*source), 1e-3) << "the intervals' doses add up to it";
        }

        for (const bool recalculateBeforeLoad : {true, false}) {
            SCOPED_TRACE(recalculateBeforeLoad ? "recalculated before the intervals are in" : "not recalculated");
            const XmlDocumentPtr document = LoadXmlDocumentFromText(source->SetTagData(true));
            ASSERT_TRUE(document->ok());
            clsLog log;
            log.GetData(document->documentElement(), document);
            ASSERT_TRUE(log.IntervalsToCome());
            if (recalculateBeforeLoad) {
                log.RecalcValues(4);
                EXPECT_TRUE(log.IsRecalculating()) << "the recalculation waits for the intervals";
            }
            QSignalSpy loaded(&log, &clsLog::LogValuesChanged);
            log.CreateLoadThreads();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !log.IsLoadingIntervals() && !log.IsRecalculating(); },
                                        kTimeoutMs));
            drainWorker();
            expectFigures(log, saved, recalculateBeforeLoad ? TwaApplies : TwaNotWorkedOut);
            log.objLogOptions.ExposureTime = 4;
            log.RecalcValues(0);
            EXPECT_NEAR(log.DoseETCumA().CalcValue(), saved.doseMT * 4 / 1.5f, 2e-3);
            log.objLogOptions.ExposureTime = 8;
            recalculate(log, 4);
            expectFigures(log, saved, TwaApplies);
        }
    }
}

// An old dose meter gives each interval's dose only; the interval's level is
// the one whose dose over the interval is that dose, in the exchange rate the
// meter counted in. One minute at 100 dB and one at 70 dB, criterion 90: 5 dB
// gives 12.5 / 60 × 2^(10/5) = 0.8333 % and 12.5 / 60 × 2^(-20/5) = 0.01302 %,
// which must read 100 and 70 dB again (not 96.0 and 77.96 dB, as a factor of 10
// made them). Under 3 dB the factor stays 10 (100.03 and 69.93 dB). The level
// then gives the interval's LEP,d, while the doses stay the meter's.
TEST_F(DoseByExchange, ADoseMetersIntervalLevelsComeBackFromItsDosesInItsExchangeRate)
{
    struct Case {
        qint16 exchange;
        double loud, quiet;   // the meter's doses of the two minutes, in %
        float loudLeq, quietLeq;
    };
    const Case cases[] = {
        {5, 12.5 / 60 * 4.0, 12.5 / 60 / 16.0, 100.0f, 70.0f},
        {4, 12.5 / 60 * std::pow(2.0, 2.5), 12.5 / 60 / 32.0, 100.0f, 70.0f},
        {3, 12.5 / 60 * std::pow(2.0, 10.0 / 3), 12.5 / 60 * std::pow(2.0, -20.0 / 3), 100.034f, 69.932f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exchange);
        std::unique_ptr<clsLog> log = loudThenQuiet(c.exchange, "A");
        log->InsName = QStringLiteral("TK154");
        ASSERT_TRUE(log->IsOldDoseMeter());
        for (qint32 n = 1; n <= 120; ++n) {
            LogInterval &r = log->LogIntervals.Record(n);
            const double dose = n <= 60 ? c.loud : c.quiet;
            r.mObjLeqA.set(0, 0);
            r.mObjLeqAv.set(0, 0);
            r.LeqB = r.LeqBv = 0;
            r.DoseA = r.DoseAv = dose;
            r.DoseB = r.DoseBv = dose;
        }
        recalculate(*log, 4);
        for (const qint32 n : {1, 60, 61, 120}) {
            SCOPED_TRACE(n);
            const LogInterval &r = log->LogIntervals.Record(n);
            const float leq = n <= 60 ? c.loudLeq : c.quietLeq;
            EXPECT_NEAR(r.mObjLeqA[0], leq, 2e-3);
            EXPECT_NEAR(r.LeqB, leq, 2e-3);
            EXPECT_NEAR(r.DoseA, n <= 60 ? c.loud : c.quiet, 1e-6) << "the meter's dose stays";
            // LEP,d of one minute: the level less 10 × log10(480).
            EXPECT_NEAR(r.LepdA, leq - 26.812f, 2e-3);
        }
        // Under 4 and 5 dB the meter's doses add up to the log's: 50.78 % under 5 dB.
        if (c.exchange != 3) {
            EXPECT_NEAR(log->DoseMTCumA().CalcValue(), 60 * (c.loud + c.quiet), 2e-3);
        }
    }
}

// The meter counted its doses in its own criterion and exchange rate, so its
// levels are its own too: given another rule, the log keeps them (a minute at
// 100 dB stays 100 dB, not the 96.0 dB a 3 dB reading of its 5 dB dose gives)
// and works its doses out from them, as any log's; its own rule again gives the
// meter's doses. Per minute, 12.5 / 60 × 2^((L − C) / q) %:
//   90 dB, 5 dB: 0.83333 % and 0.013021 % (the meter's), 60 × both = 50.78 %;
//   90 dB, 3 dB: 2.09987 % and 0.0020507 %; the log's dose from its Leq,
//                25 × 2^(6.994/3) = 125.82 %;
//   90 dB, 4 dB: 1.17851 % and 0.0065104 %, 60 × both = 71.10 %;
//   85 dB, 5 dB: 1.66667 % and 0.026042 %, 60 × both = 101.56 %.
TEST_F(DoseByExchange, AnOldDoseMetersLevelsStayWhenTheLogIsGivenAnotherRule)
{
    std::unique_ptr<clsLog> log = loudThenQuiet(5, "A");
    log->InsName = QStringLiteral("TK154");
    log->IsChannelBOn = false;
    for (qint32 n = 1; n <= 120; ++n) {
        LogInterval &r = log->LogIntervals.Record(n);
        r.mObjLeqA.set(0, 0);
        r.mObjLeqAv.set(0, 0);
        r.DoseA = r.DoseAv = n <= 60 ? 12.5 / 60 * 4 : 12.5 / 60 / 16;
    }
    struct Step {
        qint16 criterion, exchange;
        double loud, quiet;
        float doseMT;
    } const steps[] = {
        {90, 5, 0.833333, 0.0130208, 50.781f},  {90, 3, 2.099868, 0.0020507, 125.819f},
        {90, 4, 1.178511, 0.0065104, 71.101f},  {85, 5, 1.666667, 0.0260417, 101.563f},
        {90, 5, 0.833333, 0.0130208, 50.781f},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.criterion << " dB, " << s.exchange << " dB");
        log->Criterion = s.criterion;
        log->Exchange = s.exchange;
        recalculate(*log, 4);
        const LogInterval &loud = log->LogIntervals.Record(1);
        const LogInterval &quiet = log->LogIntervals.Record(120);
        EXPECT_NEAR(loud.mObjLeqA[0], 100.0, 2e-3);
        EXPECT_NEAR(quiet.mObjLeqA[0], 70.0, 2e-3);
        EXPECT_NEAR(loud.DoseA, s.loud, 1e-5);
        EXPECT_NEAR(quiet.DoseA, s.quiet, 1e-6);
        EXPECT_NEAR(log->LeqCumA(0).CalcValue(), 96.994f, 2e-3);
        EXPECT_NEAR(log->DoseMTCumA().CalcValue(), s.doseMT, 2e-3);
        EXPECT_NEAR(log->LepdETCumA().CalcValue(), 96.994f, 2e-3) << "over the 8 hours, not the 2 measured";
    }
}

// Leq, LEP,d, LE and Pa²h are measures of energy: the exchange rate, which
// only says how a dose grows with the level, changes none of them, nor does the
// weighting's name. Hand values for 1 h at 100 dB and 1 h at 70 dB: Leq
// 10·lg((10^10 + 10^7) / 2) = 96.994 dB, LEP,d over the 2 hours measured
// 96.994 + 10·lg(2/8) = 90.973 dB and over 8 hours 96.994 dB, LE
// 96.994 + 10·lg 7200 = 135.567 dB, 4·10^-10 Pa² × (10^10 + 10^7) h = 4.004 Pa²h;
// with half the loud hour left out, over the 1.5 hours kept.
TEST_F(DoseByExchange, EnergyMeasuresIgnoreTheExchangeRate)
{
    struct Energy {
        const char *cut;
        float leq, lepdMT, lepdET, sel, pa2h;
    };
    const Energy cases[] = {
        {nullptr, 96.9940f, 90.9734f, 96.9940f, 135.5674f, 4.004f},
        {"31~60", 95.2375f, 87.9675f, 95.2375f, 132.5614f, 2.004f},
    };
    for (const Energy &c : cases) {
        for (const qint16 exchange : {3, 4, 5}) {
            for (const char *weighting : {"A", "C", "Z"}) {
                SCOPED_TRACE(::testing::Message() << (c.cut ? "range left out" : "whole") << ", " << exchange
                                                  << " dB, " << weighting);
                std::unique_ptr<clsLog> log = loudThenQuiet(exchange, weighting);
                if (c.cut)
                    log->LogIntervals.CutIntervals = QStringList{QString::fromLatin1(c.cut)};
                recalculate(*log, 4);
                EXPECT_NEAR(log->LeqCumA(0).CalcValue(), c.leq, 2e-3) << "Leq A";
                EXPECT_NEAR(log->LepdMTCumA().CalcValue(), c.lepdMT, 2e-3) << "LEP,d(MT) A";
                EXPECT_NEAR(log->LepdETCumA().CalcValue(), c.lepdET, 2e-3) << "LEP,d(ET) A";
                EXPECT_NEAR(log->SELCumA().CalcValue(), c.sel, 2e-3) << "LE A";
                EXPECT_NEAR(log->Pa2hCumA().CalcValue(), c.pa2h, 2e-3) << "Pa2h A";
                EXPECT_NEAR(log->LeqCumB.CalcValue(), c.leq, 2e-3) << "Leq B";
                EXPECT_NEAR(log->LepdMTCumB.CalcValue(), c.lepdMT, 2e-3) << "LEP,d(MT) B";
                EXPECT_NEAR(log->LepdETCumB.CalcValue(), c.lepdET, 2e-3) << "LEP,d(ET) B";
                EXPECT_NEAR(log->SELCumB.CalcValue(), c.sel, 2e-3) << "LE B";
                EXPECT_NEAR(log->Pa2hCumB.CalcValue(), c.pa2h, 2e-3) << "Pa2h B";
            }
        }
    }
}

// The protected level under a protector, from the log as the recalculation
// leaves it. The US rules take the rating off the 8-hour average of the dose,
// which under 4 and 5 dB is the intervals' doses added up: 1 h at 100 dB and
// 1 h at 70 dB, criterion 90, NRR 29 give under OSHA (the rating less 7, halved,
// off an A-weighted average; halved off a C-weighted one) 95.112 - 11 = 84.112
// under 5 dB, 96.032 - 11 under 4 dB and 96.994 - 11 under 3 dB, and with half
// the loud hour left out 92.297 - 11. The UK rules work on energy levels, so
// their figures do not move with the exchange rate: SNR 30 off the C-weighted
// 96.994 dB, and HML 32/28/24 with LC - LA = 0 (PNR 30) off the A-weighted one.
TEST_F(DoseByExchange, ProtectedLevelsUnderEveryRule)
{
    struct Case {
        const char *what;
        qint16 exchange;
        const char *weighting;   // channel A; channel B is C-weighted
        const char *cut;
        qint16 rules;
        const char *method;
        qint16 tipe;             // 0 earplug, 1 earmuff
        float expected;
    };
    constexpr qint16 OSHA = clsOptions::eHPDModeUSOSHA, NIOSH = clsOptions::eHPDModeUSNIOSH,
                     HSE = clsOptions::eHPDModeEUHSE;
    const Case cases[] = {
        {"OSHA, 5 dB", 5, "A", nullptr, OSHA, "NRR", 0, 84.112f},
        {"OSHA, 4 dB", 4, "A", nullptr, OSHA, "NRR", 0, 85.032f},
        {"OSHA, 3 dB", 3, "A", nullptr, OSHA, "NRR", 0, 85.994f},
        {"OSHA, 5 dB, C-weighted", 5, "C", nullptr, OSHA, "NRR", 0, 80.612f},
        {"OSHA, 5 dB, Z on A: channel B's C", 5, "Z", nullptr, OSHA, "NRR", 0, 80.612f},
        {"OSHA, 5 dB, range left out", 5, "A", "31~60", OSHA, "NRR", 0, 81.297f},
        {"OSHA, 4 dB, range left out", 4, "A", "31~60", OSHA, "NRR", 0, 82.724f},
        // NIOSH: earmuffs keep 75 % of the rating, earplugs 50 %.
        {"NIOSH earmuff, 5 dB", 5, "A", nullptr, NIOSH, "NRR", 1, 95.112f - 22 * 0.75f},
        {"NIOSH earplug, 4 dB", 4, "A", nullptr, NIOSH, "NRR", 0, 96.032f - 11},
        {"NIOSH earmuff, 3 dB, C-weighted", 3, "C", nullptr, NIOSH, "NRR", 1, 96.994f - 29 * 0.75f},
        {"HSE SNR, 5 dB", 5, "A", nullptr, HSE, "SNR", 0, 66.994f},
        {"HSE SNR, 4 dB", 4, "A", nullptr, HSE, "SNR", 0, 66.994f},
        {"HSE SNR, 3 dB", 3, "A", nullptr, HSE, "SNR", 0, 66.994f},
        {"HSE SNR, 5 dB, range left out", 5, "A", "31~60", HSE, "SNR", 0, 65.237f},
        {"HSE HML, 5 dB", 5, "A", nullptr, HSE, "HML", 0, 66.994f},
        {"HSE HML, 3 dB", 3, "A", nullptr, HSE, "HML", 0, 66.994f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<clsLog> log = loudThenQuiet(c.exchange, c.weighting);
        if (c.cut)
            log->LogIntervals.CutIntervals = QStringList{QString::fromLatin1(c.cut)};
        recalculate(*log, 4);
        clsHP hp;
        hp.Tipe = c.tipe;
        hp.NRR = 29;
        hp.SNR = 30;
        hp.High = 32;
        hp.Medium = 28;
        hp.Low = 24;
        clsOptions options;
        options.HPDCalc = c.rules;
        options.HPDCalcMethod = QString::fromLatin1(c.method);
        EXPECT_NEAR(APL_PAR_ENL(hp, *log, options, 0).value_or(NAN), c.expected, 2e-3);
    }
}
