#include <gtest/gtest.h>

#include "AppError.h"
#include "QtPrinters.h"
#include "basCaptions.h"
#include "basProtectedLevel.h"
#include "basSoftwareByFirm.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsOptions.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr qint16 UK = clsOptions::eHPDModeEUHSE;
constexpr qint16 OSHA = clsOptions::eHPDModeUSOSHA;
constexpr qint16 NIOSH = clsOptions::eHPDModeUSNIOSH;

// Sets the value in use, with a different value as read, so that reading the
// wrong one shows.
void setInUse(clsValue &value, float v)
{
    value.setValue(v - 3);
    value.setCalcValue(v);
}

// A protected level against the one expected: a number within `tolerance`, or
// none (which no number stands for).
void expectLevel(std::optional<float> level, std::optional<float> expected, float tolerance)
{
    ASSERT_EQ(level.has_value(), expected.has_value()) << (level ? *level : 0.0f);
    if (expected) {
        EXPECT_NEAR(*level, *expected, tolerance);
    }
}

// The data a protector can carry, as flags.
enum HPData : unsigned {
    StdOctaves = 1,
    UsOctaves = 2,
    HML = 4,
    SNR = 8,
    NRR = 16,
    AllData = 31,
};

clsHP protectorWith(unsigned data)
{
    clsHP hp;
    if (data & StdOctaves)
        hp.setMean(3, 20);
    if (data & UsOctaves)
        hp.setMeanUS(3, 22);
    if (data & HML) {
        hp.High = 30;
        hp.Medium = 25;
        hp.Low = 17;
    }
    if (data & SNR)
        hp.SNR = 25;
    if (data & NRR)
        hp.NRR = 27;
    return hp;
}

class ProtectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
    }
    void TearDown() override { ResetBranding(); }

    static void setWeightings(clsLog &log, const char *a, const char *b, bool channelB)
    {
        log.setFreqWeightA(QString::fromLatin1(a));
        log.setFreqWeightB(QString::fromLatin1(b));
        log.IsChannelBOn = channelB;
    }
};

using ProtectorInputsTest = ProtectorTest;
using ProtectorMethodTest = ProtectorTest;
using ProtectedLevelTest = ProtectorTest;

// ---------------------------------------------------------------------------
// What the log offers each rating method

TEST_F(ProtectorInputsTest, ChannelsAndWeightings)
{
    struct Case {
        const char *a, *b;
        bool channelB;
        bool hml, snr, nrr;
        const char *nrrWeighting;
        float leqA, leqC, cMinusA;
        float nrrLeq, nrrDoseET, nrrDoseMT;
    };
    // Channel A: Leq 90, doses 50 and 60 %; channel B: Leq 95, doses 70 and 80 %.
    const Case cases[] = {
        {"A", "C", true, true, true, true, "A", 90, 95, 5, 90, 50, 60},
        {"C", "A", true, true, true, true, "C", 95, 90, -5, 90, 50, 60},
        {"A", "C", false, false, false, true, "A", 90, 0, 0, 90, 50, 60},
        {"C", "", false, false, true, true, "C", 0, 90, 0, 90, 50, 60},
        {"Z", "C", true, false, true, true, "C", 0, 95, 0, 95, 70, 80},
        {"Z", "A", true, false, false, true, "A", 95, 0, 0, 95, 70, 80},
        {"", "C", true, false, true, true, "C", 0, 95, 0, 95, 70, 80},
        {"A", "A", true, false, false, true, "A", 90, 0, 0, 90, 50, 60},
        {"C", "C", true, false, true, true, "C", 0, 90, 0, 90, 50, 60},
        {"Z", "Z", true, false, false, false, "", 0, 0, 0, 0, 0, 0},
        {"Z", "C", false, false, false, false, "", 0, 0, 0, 0, 0, 0},
        {"Z", "A", false, false, false, false, "", 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("A=") + c.a + " B=" + c.b + (c.channelB ? " on" : " off"));
        clsLog log;
        log.setMode(clsLog::modeFullOctave());
        setWeightings(log, c.a, c.b, c.channelB);
        setInUse(log.LeqCumA(0), 90);
        setInUse(log.LeqCumA("1k"), 88);
        setInUse(log.DoseETCumA(), 50);
        setInUse(log.DoseMTCumA(), 60);
        setInUse(log.LeqCumB, 95);
        setInUse(log.DoseETCumB, 70);
        setInUse(log.DoseMTCumB, 80);

        EXPECT_EQ(log.IsHMLCalculateable(), c.hml);
        EXPECT_EQ(log.IsSNRCalculateable(), c.snr);
        EXPECT_EQ(log.IsNRRCalculateable(), c.nrr);
        EXPECT_EQ(log.FreqW_NRR(), QString::fromLatin1(c.nrrWeighting));
        EXPECT_FLOAT_EQ(log.LeqFreqWA(), c.leqA);
        EXPECT_FLOAT_EQ(log.LeqFreqWC(), c.leqC);
        EXPECT_FLOAT_EQ(log.HMLCMinusA(), c.cMinusA);
        EXPECT_FLOAT_EQ(log.Leq_NRR(), c.nrrLeq);
        EXPECT_FLOAT_EQ(log.DoseET_NRR(), c.nrrDoseET);
        EXPECT_FLOAT_EQ(log.DoseMT_NRR(), c.nrrDoseMT);
    }
}

// ---------------------------------------------------------------------------
// Which rating method

TEST_F(ProtectorMethodTest, MethodChoice)
{
    struct Case {
        const char *name;
        qint16 rules;
        const char *method;
        qint16 mode;
        const char *a, *b;
        bool channelB;
        unsigned data;
        const char *expected;
    };
    const qint16 bb = clsLog::modeBroadband(), oct = clsLog::modeFullOctave(), third = clsLog::modeThirdOctave();
    const Case cases[] = {
        {"UK auto: octave log and octaves", UK, "Auto", oct, "A", "", false, AllData, "Octave"},
        {"UK auto: third octave, unweighted", UK, "Auto", third, "Z", "", false, StdOctaves, "Octave"},
        {"UK auto: US octaves do not count", UK, "Auto", oct, "A", "C", true, UsOctaves | HML, "HML"},
        {"UK auto: broadband, HML first", UK, "Auto", bb, "A", "C", true, AllData, "HML"},
        {"UK auto: C channel alone", UK, "Auto", bb, "C", "", false, HML | SNR, "SNR"},
        {"UK auto: A channel alone", UK, "Auto", bb, "A", "", false, HML | SNR | NRR, ""},
        {"UK auto: NRR is no UK method", UK, "Auto", oct, "A", "C", true, UsOctaves | NRR, ""},
        {"UK HML on an octave log", UK, "HML", oct, "A", "C", true, StdOctaves | HML, "HML"},
        {"UK HML without two channels", UK, "HML", bb, "C", "", false, HML, ""},
        {"UK HML without HML data", UK, "HML", bb, "A", "C", true, SNR, ""},
        {"UK SNR with HML possible", UK, "SNR", bb, "A", "C", true, HML | SNR, "SNR"},
        {"UK SNR without SNR data", UK, "SNR", bb, "C", "", false, HML, ""},
        {"UK NRR", UK, "NRR", bb, "A", "", false, AllData, ""},
        {"UK NRR, octave log", UK, "NRR", oct, "A", "C", true, AllData, ""},
        {"OSHA auto: US octaves", OSHA, "Auto", oct, "A", "", false, UsOctaves | NRR, "Octave"},
        {"OSHA auto: standard octaves only", OSHA, "Auto", oct, "A", "", false, StdOctaves | NRR, "NRR"},
        {"OSHA auto: standard octaves, no A or C", OSHA, "Auto", oct, "Z", "Z", true, StdOctaves | NRR, ""},
        {"OSHA auto: broadband", OSHA, "Auto", bb, "C", "", false, UsOctaves | NRR, "NRR"},
        {"OSHA auto: no NRR", OSHA, "Auto", bb, "A", "C", true, HML | SNR, ""},
        {"NIOSH auto: US octaves", NIOSH, "Auto", third, "Z", "", false, UsOctaves, "Octave"},
        {"NIOSH auto: NRR on channel B", NIOSH, "Auto", bb, "Z", "C", true, NRR, "NRR"},
        {"OSHA NRR on an octave log", OSHA, "NRR", oct, "A", "", false, UsOctaves | NRR, "NRR"},
        {"OSHA NRR without A or C", OSHA, "NRR", bb, "Z", "", false, NRR, ""},
        {"OSHA HML", OSHA, "HML", bb, "A", "C", true, AllData, ""},
        {"NIOSH SNR", NIOSH, "SNR", bb, "C", "", false, AllData, ""},
        {"unknown rules", 3, "Auto", oct, "A", "C", true, AllData, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        log.setMode(c.mode);
        setWeightings(log, c.a, c.b, c.channelB);
        clsOptions options;
        options.HPDCalc = c.rules;
        options.HPDCalcMethod = QString::fromLatin1(c.method);
        EXPECT_EQ(log.HPDCalcMethodToUse(options, protectorWith(c.data)), QString::fromLatin1(c.expected));
    }
}

// ---------------------------------------------------------------------------
// The octave-band method

class ProtectedLevelOctaveTest : public ProtectorTest {
protected:
    // A full-octave log measured A-weighted, at 90 dB in the bands that meet a
    // protector band (63 Hz to 8 kHz); the bands outside them are loud enough to
    // show if they counted.
    static void octaveLog(clsLog &log)
    {
        log.setMode(clsLog::modeFullOctave());
        log.setFreqWeightA(QStringLiteral("A"));
        for (int i = 1; i <= log.LastBand(); ++i)
            log.LeqCumA(i).setValue(90);
        for (const char *outside : {"16", "31.5", "16k"})
            log.LeqCumA(outside).setValue(150);
        log.LeqCumA(0).setValue(150);
    }
};

TEST_F(ProtectedLevelOctaveTest, WorkedExamples)
{
    struct Case {
        float mean, sd;
        qint32 code;
        float expected;
    };
    // Eight bands at 90 - 20 dB: 10 log10(8 x 10^7) = 79.03 dB.
    const Case cases[] = {
        {20, 0, 0, 79.031f}, {20, 0, 2, 83.031f}, {20, 2, 0, 79.031f}, {20, 2, 1, 83.031f},
        {20, 2, 3, 81.031f}, {20, 2, 2, 83.031f}, {20, 2, 5, 79.031f}, {20, 2, -1, 79.031f},
        {30, 5, 1, 79.031f},
    };
    clsLog log;
    octaveLog(log);
    clsOptions options;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mean) + "/" + std::to_string(c.sd) + " code " + std::to_string(c.code));
        clsHP hp;
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            hp.setMean(k, c.mean);
            hp.setSD(k, c.sd);
        }
        EXPECT_NEAR(APL_PAR_ENL(hp, log, options, c.code).value_or(NAN), c.expected, 1e-3);
    }
}

// Each protector band meets the log's octave with its own centre frequency;
// on a third-octave log that octave is the energy sum of its three thirds.
TEST_F(ProtectedLevelOctaveTest, BandsMeetTheirOwnOctave)
{
    const char *centres[] = {"63", "125", "250", "500", "1k", "2k", "4k", "8k"};
    for (qint16 mode : {clsLog::modeFullOctave(), clsLog::modeThirdOctave()}) {
        clsLog log;
        log.setMode(mode);
        log.setFreqWeightA(QStringLiteral("A"));
        for (int i = 1; i <= log.LastBand(); ++i)
            log.LeqCumA(i).setValue(float(40 + 2 * i));
        clsOptions options;
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + " band " + centres[k - 1]);
            clsHP hp;
            hp.setMean(k, 20);
            const int centre = log.e(QString::fromLatin1(centres[k - 1]));
            double octave;
            if (mode == clsLog::modeFullOctave()) {
                octave = log.LeqCumA(centre).CalcValue();
            } else {
                double energy = 0;
                for (int i = centre - 1; i <= centre + 1; ++i)
                    energy += std::pow(10.0, log.LeqCumA(i).CalcValue() / 10.0);
                octave = 10 * std::log10(energy);
            }
            EXPECT_NEAR(APL_PAR_ENL(hp, log, options, 0).value_or(NAN), octave - 20, 1e-3);
        }
    }
}

// The protected level is A-weighted: the protection comes off the A-weighted
// octave bands. A log measured in Z or C is A-weighted band by band on the side,
// so the same sound gives the same level whichever weighting it was logged in
// (the octave-band example of ISO 4869-2: 81.4 dB with one standard deviation).
TEST_F(ProtectedLevelOctaveTest, TheBandsAreAWeighted)
{
    // 63 Hz to 8 kHz; 31.5 Hz and 16 kHz not measured.
    const std::vector<float> inA = {48.8f, 67.9f, 77.4f, 84.8f, 97.0f, 100.2f, 98.0f, 94.9f};
    const std::vector<float> inZ = {75, 84, 86, 88, 97, 99, 97, 96};
    const std::vector<float> inC = {74.2f, 83.8f, 86, 88, 97, 98.8f, 96.2f, 93};
    const float mean[] = {7.4f, 10.0f, 14.4f, 19.6f, 22.8f, 29.6f, 38.8f, 34.1f};
    const float sd[] = {3.3f, 3.6f, 3.6f, 4.6f, 4.0f, 6.2f, 7.4f, 5.2f};
    struct Case {
        const char *weighting;
        const std::vector<float> *levels;
        qint32 code;
        const char *expected;
    };
    const Case cases[] = {
        {"A", &inA, 3, "81.4"}, {"Z", &inZ, 3, "81.4"}, {"C", &inC, 3, "81.4"},
        {"A", &inA, 0, "76.6"}, {"A", &inA, 1, "86.5"}, {"A", &inA, 2, "80.6"},
        {"Z", &inZ, 0, "76.6"}, {"C", &inC, 1, "86.5"},
    };
    clsHP hp;
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp.setMean(k, mean[k - 1]);
        hp.setSD(k, sd[k - 1]);
    }
    clsOptions options;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.weighting) + " code " + std::to_string(c.code));
        clsLog log;
        log.setMode(clsLog::modeFullOctave());
        log.setFreqWeightA(QString::fromLatin1(c.weighting));
        for (std::size_t i = 0; i < c.levels->size(); ++i)
            log.LeqCumA(int(i) + 3).setValue((*c.levels)[i]);
        const float level = APL_PAR_ENL(hp, log, options, c.code).value_or(NAN);
        EXPECT_EQ(QString::number(double(level), 'f', 1), QLatin1String(c.expected)) << level;
        EXPECT_EQ(log.FreqWeightA(), QString::fromLatin1(c.weighting)) << "the log keeps its weighting";
        EXPECT_FLOAT_EQ(log.LeqCumA(3).CalcValue(), (*c.levels)[0]) << "and its levels";
    }
}

// A protector with spreads but no mean attenuation: the method applies, with
// nothing to sum.
TEST_F(ProtectedLevelOctaveTest, NoMeanAttenuation)
{
    clsLog log;
    octaveLog(log);
    clsHP hp;
    hp.setSD(4, 3);
    hp.High = 30;
    hp.Medium = 25;
    hp.Low = 20;
    clsOptions options;
    ASSERT_EQ(log.HPDCalcMethodToUse(options, hp), QStringLiteral("Octave"));
    EXPECT_FLOAT_EQ(APL_PAR_ENL(hp, log, options, 0).value_or(NAN), 0.0f);
    EXPECT_FLOAT_EQ(APL_PAR_ENL(hp, log, options, 1).value_or(NAN), 0.0f);
    EXPECT_FLOAT_EQ(APL_PAR_ENL(hp, log, options, 2).value_or(NAN), 4.0f);
}

// Under US rules the octave method reads the US set, under UK rules the
// standard set.
TEST_F(ProtectedLevelOctaveTest, RulesChooseTheOctaveSet)
{
    struct Case {
        const char *name;
        qint16 rules;
        float mean, usMean, usSD;
        qint32 code;
        float expected;
    };
    const Case cases[] = {
        {"OSHA, US set only", OSHA, 0, 20, 2, 0, 79.031f},
        {"OSHA, US set only, two spreads", OSHA, 0, 20, 2, 1, 83.031f},
        {"OSHA, both sets", OSHA, 10, 20, 0, 0, 79.031f},
        {"NIOSH, both sets, one spread", NIOSH, 10, 20, 2, 3, 81.031f},
        {"UK, both sets", UK, 10, 20, 0, 0, 89.031f},
        {"UK, both sets, two spreads", UK, 10, 20, 2, 1, 89.031f},
    };
    clsLog log;
    octaveLog(log);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsHP hp;
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            hp.setMean(k, c.mean);
            hp.setMeanUS(k, c.usMean);
            hp.setSDUS(k, c.usSD);
        }
        clsOptions options;
        options.HPDCalc = c.rules;
        EXPECT_NEAR(APL_PAR_ENL(hp, log, options, c.code).value_or(NAN), c.expected, 1e-3);
    }
}

// ---------------------------------------------------------------------------
// HML and SNR

TEST_F(ProtectedLevelTest, HmlMethod)
{
    struct Case {
        const char *name;
        const char *a, *b;   // weightings of channel A and B
        float leqA, leqB;
        float h, m, l;
        qint32 code;
        std::optional<float> expected;
    };
    const Case cases[] = {
        // LC - LA = 6: PNR = 25 - (25 - 17) / 8 x 4 = 21.
        {"d 6", "A", "C", 95, 101, 30, 25, 17, 0, 74},
        {"d 6, plus 4", "A", "C", 95, 101, 30, 25, 17, 2, 78},
        {"d 6, C on channel A", "C", "A", 101, 95, 30, 25, 17, 0, 74},
        // At 2 dB both formulas give M.
        {"d 2", "A", "C", 90, 92, 35, 25, 10, 0, 65},
        {"d 2, other H and L", "A", "C", 90, 92, 26, 25, 24, 0, 65},
        // Below 2 dB: PNR = M - (H - M) / 4 x (d - 2).
        {"d 0", "A", "C", 90, 90, 30, 25, 17, 0, 62.5f},
        {"d -2", "A", "C", 92, 90, 30, 25, 17, 0, 62},
        {"d 4", "A", "C", 90, 94, 30, 25, 17, 0, 67},
        {"two spreads", "A", "C", 95, 101, 30, 25, 17, 1, std::nullopt},
        {"one spread", "A", "C", 95, 101, 30, 25, 17, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        setWeightings(log, c.a, c.b, true);
        setInUse(log.LeqCumA(0), c.leqA);
        setInUse(log.LeqCumB, c.leqB);
        clsHP hp;
        hp.High = c.h;
        hp.Medium = c.m;
        hp.Low = c.l;
        clsOptions options;
        expectLevel(APL_PAR_ENL(hp, log, options, c.code), c.expected, 1e-4f);
    }
}

TEST_F(ProtectedLevelTest, SnrMethod)
{
    struct Case {
        const char *name;
        const char *method;
        const char *a, *b;
        bool channelB;
        qint32 code;
        std::optional<float> expected;
    };
    // Channel A at 100 dB, channel B at 98 dB; SNR 30.
    const Case cases[] = {
        {"C on channel A", "Auto", "C", "", false, 0, 70},
        {"C on channel A, plus 4", "Auto", "C", "", false, 2, 74},
        {"C on channel B", "SNR", "A", "C", true, 0, 68},
        {"C on channel B, plus 4", "SNR", "A", "C", true, 2, 72},
        {"C on both", "SNR", "C", "C", true, 0, 70},
        {"no C channel", "SNR", "A", "", false, 0, std::nullopt},
        {"C on channel B, off", "SNR", "A", "C", false, 0, std::nullopt},
        {"two spreads", "SNR", "C", "", false, 1, std::nullopt},
        {"one spread", "Auto", "C", "", false, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        setWeightings(log, c.a, c.b, c.channelB);
        setInUse(log.LeqCumA(0), 100);
        setInUse(log.LeqCumB, 98);
        clsHP hp;
        hp.SNR = 30;
        hp.High = 32;   // HML data as well: only the option or the log rule it out
        hp.Medium = 28;
        hp.Low = 24;
        clsOptions options;
        options.HPDCalcMethod = QString::fromLatin1(c.method);
        expectLevel(APL_PAR_ENL(hp, log, options, c.code), c.expected, 1e-4f);
    }
}

// ---------------------------------------------------------------------------
// NRR with OSHA and NIOSH derating

class ProtectedLevelNrrTest : public ProtectorTest {
protected:
    // A broadband log from 08:00 lasting the given minutes, with the dose of its
    // NRR channel and its intervals. The instrument's own measured time does not
    // count: the method takes the log's length, less the ranges left out.
    static void nrrLog(clsLog &log, const char *a, const char *b, bool channelB, float dose, int minutes,
                       qint16 criterion, qint16 exchange, int intervals = 3, qint32 intervalSeconds = 60)
    {
        log.setMode(clsLog::modeBroadband());
        setWeightings(log, a, b, channelB);
        log.Criterion = criterion;
        log.Exchange = exchange;
        log.StartDate.setDate(QStringLiteral("01/03/2024"));
        log.EndDate.setDate(QStringLiteral("01/03/2024"));
        log.StartTime.setTime(QStringLiteral("08:00:00"));
        log.EndTime.setTime(QStringLiteral("%1:%2:00").arg(8 + minutes / 60).arg(minutes % 60));
        log.MeasurementTimeFromInstrument = 1800;
        log.Interval = intervalSeconds;
        for (int i = 0; i < intervals; ++i) {
            clsLogInterval item;
            item.Initialize(log.objLogShared);
            item.mLngInterval = intervalSeconds;
            log.LogIntervals.Add(item);
        }
        // Channel A's dose is a decoy when channel B is the NRR channel.
        const bool onB = QString::fromLatin1(a) != QLatin1String("A") && QString::fromLatin1(a) != QLatin1String("C");
        setInUse(log.DoseMTCumA(), onB ? 12.5f : dose);
        setInUse(log.DoseMTCumB, onB ? dose : 12.5f);
        setInUse(log.DoseETCumA(), 400);
        setInUse(log.DoseETCumB, 400);
        setInUse(log.LeqCumA(0), 100);
        setInUse(log.LeqCumB, 100);
    }
};

TEST_F(ProtectedLevelNrrTest, Derating)
{
    struct Case {
        const char *name;
        qint16 rules;
        qint16 tipe;   // 0 earplug, 1 earmuff
        const char *a, *b;
        bool channelB;
        float dose;
        int minutes;
        qint16 criterion, exchange;
        float nrr;
        qint32 code;
        std::optional<float> expected;
    };
    const Case cases[] = {
        // OSHA: TWA 95 dBA (200 % over 8 h, 90 dB, 5 dB), NRR 29: 95 - (29 - 7) / 2 = 84.
        {"OSHA, A-weighted", OSHA, 0, "A", "", false, 200, 480, 90, 5, 29, 0, 84},
        {"OSHA, A-weighted earmuff", OSHA, 1, "A", "", false, 200, 480, 90, 5, 29, 0, 84},
        {"OSHA, C-weighted", OSHA, 0, "C", "", false, 200, 480, 90, 5, 29, 0, 80.5f},
        {"OSHA, 4 hours", OSHA, 0, "A", "", false, 100, 240, 90, 5, 29, 0, 84},
        {"OSHA, 100 % over 8 hours", OSHA, 0, "A", "", false, 100, 480, 90, 5, 29, 0, 79},
        {"OSHA, plus 4 does not apply", OSHA, 0, "A", "", false, 200, 480, 90, 5, 29, 2, 84},
        {"OSHA, A channel before C channel", OSHA, 0, "A", "C", true, 200, 480, 90, 5, 29, 0, 84},
        {"OSHA, C on channel B", OSHA, 0, "Z", "C", true, 200, 480, 90, 5, 29, 0, 80.5f},
        // NIOSH: TWA 94 dBA (800 % over 8 h, 85 dB, 3 dB); earmuffs keep 75 %
        // of the rating, earplugs 50 %.
        {"NIOSH earmuff, A-weighted", NIOSH, 1, "A", "", false, 800, 480, 85, 3, 25, 0, 80.5f},
        {"NIOSH earplug, A-weighted", NIOSH, 0, "A", "", false, 800, 480, 85, 3, 25, 0, 85},
        {"NIOSH earmuff, C-weighted", NIOSH, 1, "C", "", false, 800, 480, 85, 3, 25, 0, 75.25f},
        {"NIOSH earplug, C-weighted", NIOSH, 0, "C", "", false, 800, 480, 85, 3, 25, 0, 81.5f},
        {"NIOSH, 100 % over 8 hours", NIOSH, 0, "A", "", false, 100, 480, 85, 3, 27, 0, 75},
        {"NIOSH earmuff, A on channel B", NIOSH, 1, "Z", "A", true, 400, 240, 85, 3, 27, 0, 79},
        // Not computable.
        {"two spreads", OSHA, 0, "A", "", false, 200, 480, 90, 5, 29, 1, std::nullopt},
        {"one spread", NIOSH, 0, "A", "", false, 200, 480, 90, 5, 29, 3, std::nullopt},
        {"no A or C channel", OSHA, 0, "Z", "C", false, 200, 480, 90, 5, 29, 0, std::nullopt},
        {"no dose", OSHA, 0, "A", "", false, 0, 480, 90, 5, 29, 0, std::nullopt},
        {"negative dose", NIOSH, 1, "A", "", false, -5, 480, 85, 3, 29, 0, std::nullopt},
        {"no measured time", OSHA, 0, "A", "", false, 200, 0, 90, 5, 29, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        nrrLog(log, c.a, c.b, c.channelB, c.dose, c.minutes, c.criterion, c.exchange);
        clsHP hp;
        hp.Tipe = c.tipe;
        hp.NRR = c.nrr;
        clsOptions options;
        options.HPDCalc = c.rules;
        options.HPDCalcMethod = QStringLiteral("NRR");
        expectLevel(APL_PAR_ENL(hp, log, options, c.code), c.expected, 1e-3f);
        // The automatic choice comes to the same for a protector without octaves.
        options.HPDCalcMethod = QStringLiteral("Auto");
        expectLevel(APL_PAR_ENL(hp, log, options, c.code), c.expected, 1e-3f);
    }
}

// The 8-hour average the rating is taken off is that of the time kept: a range
// left out is no silence. Eight hours at 90 dBA with the last four left out
// (50 % over the 4 hours kept) are 90 dBA under every exchange rate, so OSHA
// with NRR 29 gives 90 - (29 - 7) / 2 = 79; the same day with nothing left out
// keeps its figure.
TEST_F(ProtectedLevelNrrTest, ARangeLeftOutIsNoSilence)
{
    struct Case {
        const char *what;
        QStringList cuts;
        bool included;
        float dose;   // over the hours kept
        float expected;
    };
    const Case cases[] = {
        {"last four hours left out", {QStringLiteral("5~8")}, false, 50, 79},
        {"only the first four hours kept", {QStringLiteral("1~4")}, true, 50, 79},
        {"first two and last two left out", {QStringLiteral("1~2"), QStringLiteral("7~8")}, false, 50, 79},
        {"nothing left out", {}, false, 100, 79},
    };
    for (const Case &c : cases) {
        for (const qint16 exchange : {3, 4, 5}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", exchange rate " << exchange);
            clsLog log;
            nrrLog(log, "A", "", false, c.dose, 480, 90, exchange, 8, 3600);
            log.LogIntervals.CutIntervals = c.cuts;
            log.LogIntervals.IntervalsToBeIncluded = c.included;
            clsHP hp;
            hp.NRR = 29;
            clsOptions options;
            options.HPDCalc = OSHA;
            options.HPDCalcMethod = QStringLiteral("NRR");
            EXPECT_NEAR(APL_PAR_ENL(hp, log, options, 0).value_or(NAN), c.expected, 1e-3);
            EXPECT_NEAR(log.TWA8CumA(), 90.0f, 1e-3) << "the log's own 8-hour TWA agrees";
        }
    }
}

// NIOSH derating needs the protector's type; OSHA does not.
TEST_F(ProtectedLevelNrrTest, UnknownProtectorType)
{
    clsLog log;
    nrrLog(log, "A", "", false, 200, 480, 90, 5);
    clsHP hp;
    hp.Tipe = 7;
    hp.NRR = 29;
    clsOptions options;
    options.HPDCalcMethod = QStringLiteral("NRR");
    options.HPDCalc = NIOSH;
    EXPECT_THROW(APL_PAR_ENL(hp, log, options, 0), AppError);
    options.HPDCalc = OSHA;
    EXPECT_NEAR(APL_PAR_ENL(hp, log, options, 0).value_or(NAN), 84.0f, 1e-3);
}

// No method for this protector and log: not computable, whatever the code.
TEST_F(ProtectedLevelTest, NoMethod)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    setWeightings(log, "A", "", false);
    setInUse(log.LeqCumA(0), 95);
    setInUse(log.DoseMTCumA(), 100);
    clsHP hp;
    hp.NRR = 29;
    hp.SNR = 30;
    clsOptions options;   // UK rules, automatic choice: SNR needs a C channel
    for (qint32 code : {0, 1, 2, 3})
        EXPECT_EQ(APL_PAR_ENL(hp, log, options, code), std::nullopt) << "code " << code;
}

// A level of 0 dB or below, -1 dB among them, is a level as any other, by
// every single-number method: only what cannot be worked out is none.
TEST_F(ProtectedLevelNrrTest, LevelsOfZeroAndBelowAreLevels)
{
    struct Case {
        const char *method;
        float rating;   // SNR, M (with H = M + 4, L = M - 4) or NRR
        float expected;
    };
    // SNR: LCeq 30 dB. HML: LAeq 30 dB and LCeq 32 dB, so PNR = M. NRR: a TWA
    // of 95 dBA (200 % over 8 hours at 90 dB, 5 dB) less half the C-weighted rating.
    const Case cases[] = {
        {"SNR", 30, 0},   {"SNR", 30.5f, -0.5f}, {"SNR", 31, -1},   {"SNR", 31.05f, -1.05f}, {"SNR", 70, -40},
        {"HML", 30, 0},   {"HML", 31, -1},       {"HML", 70, -40},  {"NRR", 190, 0},         {"NRR", 192, -1},
        {"NRR", 270, -40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.rating));
        const QString method = QString::fromLatin1(c.method);
        clsLog log;
        clsHP hp;
        clsOptions options;
        options.HPDCalcMethod = method;
        if (method == QLatin1String("NRR")) {
            nrrLog(log, "C", "", false, 200, 480, 90, 5);
            options.HPDCalc = OSHA;
            hp.NRR = c.rating;
        } else {
            log.setMode(clsLog::modeBroadband());
            setWeightings(log, "A", "C", true);
            setInUse(log.LeqCumA(0), 30);
            setInUse(log.LeqCumB, method == QLatin1String("HML") ? 32 : 30);
            hp.SNR = c.rating;
            hp.High = c.rating + 4;
            hp.Medium = c.rating;
            hp.Low = c.rating - 4;
        }
        expectLevel(APL_PAR_ENL(hp, log, options, 0), c.expected, 1e-3f);
    }
}

} // namespace
