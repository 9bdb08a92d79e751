// What the protector comparison and the noise-rating view draw: octave levels
// (A-weighted or unweighted without touching the log), the comparison spectra and levels,
// the single-number inputs, the rating colours, and the noise-rating level.

#include <gtest/gtest.h>

#include "FakeShell.h"
#include "QtPrinters.h"
#include "basCaptions.h"
#include "basHPDComparison.h"
#include "basNoiseRatingBands.h"
#include "basNumbers.h"
#include "basProtectedLevel.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

class ComparisonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        gStrDecimalSep = QStringLiteral(".");
    }
    void TearDown() override { ResetBranding(); }

    // A full-octave log with the ten octaves 31.5 Hz to 16 kHz; the 16 Hz band
    // is loud enough to show if anything read it.
    static void octaveLog(clsLog &log, const std::vector<float> &levels, const char *weighting = "Z")
    {
        log.setMode(clsLog::modeFullOctave());
        log.setFreqWeightA(QString::fromLatin1(weighting));
        log.LeqCumA(1).setValue(150);
        for (std::size_t i = 0; i < levels.size(); ++i)
            log.LeqCumA(int(i) + 2).setValue(levels[i]);
    }

    static clsHP protector(const std::vector<float> &means, float sd)
    {
        clsHP hp;
        for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
            hp.setMean(k, means[std::size_t(k - 1)]);
            hp.setSD(k, sd);
        }
        return hp;
    }

    static QString level(double v) { return FormatPattern(v, QStringLiteral("##0.0")); }
    static QString level(std::optional<float> v) { return v ? level(double(*v)) : QStringLiteral("none"); }

    FakeShell shell;
};

const std::vector<float> kQuietLevels = {70, 75, 80, 85, 88, 90, 89, 86, 80, 70};
const std::vector<float> kQuietMeans = {15, 18, 22, 28, 32, 35, 40, 38};
const std::vector<float> kLoudLevels = {95, 100, 105, 108, 110, 112, 110, 106, 100, 90};
const std::vector<float> kLoudMeans = {0, 10, 12, 15, 20, 22, 25, 105};

const RatingColour kGreen{0, 255, 0}, kOrange{255, 165, 0}, kRed{255, 0, 0}, kBlack{0, 0, 0};

// ---------------------------------------------------------------------------
// Octave comparison

TEST_F(ComparisonTest, OctaveSpectraAndLevelsPerCode)
{
    struct Case {
        const char *name;
        const std::vector<float> *levels, *means;
        float sd;
        qint32 code;
        const char *unprotected, *protectedLevel;
        RatingColour colour;
        bool exceeds;
    };
    const Case cases[] = {
        // Z-weighted logs: the protection comes off the A-weighted bands; the
        // unprotected level stays the unweighted one.
        {"quiet, none", &kQuietLevels, &kQuietMeans, 3, 0, "95.3", "62.6", kRed, false},
        {"quiet, two spreads", &kQuietLevels, &kQuietMeans, 3, 1, "95.3", "68.6", kOrange, false},
        {"quiet, 4 dB", &kQuietLevels, &kQuietMeans, 3, 2, "95.3", "66.6", kOrange, false},
        {"quiet, one spread", &kQuietLevels, &kQuietMeans, 3, 3, "95.3", "65.6", kOrange, false},
        {"loud, none", &kLoudLevels, &kLoudMeans, 2, 0, "117.1", "96.7", kRed, true},
        {"loud, two spreads", &kLoudLevels, &kLoudMeans, 2, 1, "117.1", "100.7", kRed, true},
        {"loud, 4 dB", &kLoudLevels, &kLoudMeans, 2, 2, "117.1", "100.7", kRed, true},
        {"loud, one spread", &kLoudLevels, &kLoudMeans, 2, 3, "117.1", "98.7", kRed, true},
    };
    clsOptions options;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        octaveLog(log, *c.levels);
        const clsHP hp = protector(*c.means, c.sd);
        const OctaveComparison cmp = CompareOctaves(log, hp, options, c.code);
        EXPECT_EQ(level(cmp.Unprotected), QLatin1String(c.unprotected));
        EXPECT_EQ(level(cmp.Protected), QLatin1String(c.protectedLevel));
        EXPECT_EQ(ProtectedLevelColour(cmp.Protected), c.colour);
        EXPECT_EQ(ExceedsLimitValue(cmp.Protected), c.exceeds);
        // The protector list's level (APL_PAR_ENL) is the same number.
        EXPECT_EQ(APL_PAR_ENL(hp, log, options, c.code), cmp.Protected);
    }
}

// The protector list's level and the comparison chart's are one number whatever
// the log's weighting: both sum the A-weighted octaves, and neither changes the log.
TEST_F(ComparisonTest, ListAndChartAgreeOnWeightedLogs)
{
    for (qint16 mode : {clsLog::modeFullOctave(), clsLog::modeThirdOctave()}) {
        for (const char *weighting : {"A", "C", "Z", ""}) {
            for (qint32 code : {0, 1, 2, 3}) {
                SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + " weighting '" + weighting + "' code "
                             + std::to_string(code));
                clsLog log;
                log.setMode(mode);
                log.setFreqWeightA(QString::fromLatin1(weighting));
                for (int i = 1; i <= log.LastBand(); ++i)
                    log.LeqCumA(i).setValue(60.0f + float(i % 7) * 4.1f);
                const clsHP hp = protector(kQuietMeans, 3);
                clsOptions options;
                const std::optional<float> listed = APL_PAR_ENL(hp, log, options, code);
                EXPECT_TRUE(listed);
                EXPECT_EQ(listed, CompareOctaves(log, hp, options, code).Protected);
                EXPECT_EQ(listed, OctaveProtectedLevel(LogOctaveLevelsA(log), hp, false, code));
                EXPECT_EQ(log.FreqWeightA(), QString::fromLatin1(weighting));
            }
        }
    }
    // An A-weighted log is summed on its own bands exactly; a Z-weighted log with
    // the same band values is not.
    const clsHP hp = protector(kQuietMeans, 3);
    clsOptions options;
    clsLog inA;
    octaveLog(inA, kQuietLevels, "A");
    EXPECT_EQ(APL_PAR_ENL(hp, inA, options, 0), OctaveProtectedLevel(LogOctaveLevels(inA), hp, false, 0));
    clsLog inZ;
    octaveLog(inZ, kQuietLevels, "Z");
    EXPECT_NE(level(APL_PAR_ENL(hp, inZ, options, 0)),
              level(OctaveProtectedLevel(LogOctaveLevels(inZ), hp, false, 0)));
}

TEST_F(ComparisonTest, OctaveRowsSkipBandsWithoutMeanAndClampAtZero)
{
    clsOptions options;
    {
        clsLog log;
        octaveLog(log, kQuietLevels);
        const OctaveComparison none = CompareOctaves(log, protector(kQuietMeans, 3), options, 0);
        const OctaveComparison plus4 = CompareOctaves(log, protector(kQuietMeans, 3), options, 2);
        const OctaveComparison twoSd = CompareOctaves(log, protector(kQuietMeans, 3), options, 1);
        const QStringList labels = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};
        // The Z log's bands A-weighted, and those less the mean attenuation.
        const QStringList without = {"48.8", "63.9", "76.4", "84.8", "90.0", "90.2", "87.0", "78.9"};
        const QStringList with = {"33.8", "45.9", "54.4", "56.8", "58.0", "55.2", "47.0", "40.9"};
        ASSERT_EQ(none.Rows.size(), 8u);
        ASSERT_EQ(plus4.Rows.size(), 8u);
        for (std::size_t r = 0; r < 8; ++r) {
            SCOPED_TRACE(labels[int(r)].toStdString());
            EXPECT_EQ(none.Rows[r].Label, labels[int(r)]);
            EXPECT_EQ(none.Rows[r].Band, qint16(r + 1));
            EXPECT_EQ(level(none.Rows[r].Without), without[int(r)]);
            EXPECT_EQ(level(none.Rows[r].With), with[int(r)]);
            // The 4 dB belong to the overall level only; the spreads lower each band.
            EXPECT_FLOAT_EQ(plus4.Rows[r].With, none.Rows[r].With);
            EXPECT_NEAR(twoSd.Rows[r].With, none.Rows[r].With + 6, 1e-4);
        }
    }
    {
        clsLog log;
        octaveLog(log, kLoudLevels);
        const OctaveComparison cmp = CompareOctaves(log, protector(kLoudMeans, 2), options, 0);
        ASSERT_EQ(cmp.Rows.size(), 7u);
        EXPECT_EQ(cmp.Rows.front().Label, QStringLiteral("125Hz"));
        EXPECT_EQ(cmp.Rows.back().Label, QStringLiteral("8kHz"));
        // 98.9 dB(A) less 105 dB of attenuation: no bar, but the sum took -6.1 dB.
        EXPECT_EQ(level(cmp.Rows.back().Without), QStringLiteral("98.9"));
        EXPECT_FLOAT_EQ(cmp.Rows.back().With, 0.0f);
    }
    {
        // No mean anywhere: no rows, and the level of an empty sum.
        clsLog log;
        octaveLog(log, kQuietLevels);
        const clsHP hp = protector({0, 0, 0, 0, 0, 0, 0, 0}, 3);
        EXPECT_TRUE(CompareOctaves(log, hp, options, 0).Rows.empty());
        EXPECT_EQ(CompareOctaves(log, hp, options, 0).Protected, std::optional<float>(0.0f));
        EXPECT_EQ(CompareOctaves(log, hp, options, 2).Protected, std::optional<float>(4.0f));
        EXPECT_EQ(ProtectedLevelColour(0.0f), kRed);
    }
}

// Under the US rules the comparison reads the set the method was chosen on.
TEST_F(ComparisonTest, UsRulesCompareTheUsSet)
{
    clsLog log;
    octaveLog(log, kQuietLevels);
    clsHP hp;
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp.setMeanUS(k, kQuietMeans[std::size_t(k - 1)]);
        hp.setSDUS(k, 3);
    }
    hp.setMean(1, 99);   // a standard set that would show if it were read
    clsOptions options;
    options.HPDCalc = clsOptions::eHPDModeUSOSHA;
    const OctaveComparison cmp = CompareOctaves(log, hp, options, 0);
    ASSERT_EQ(cmp.Rows.size(), 8u);
    EXPECT_EQ(level(cmp.Rows[0].With), QStringLiteral("33.8"));
    EXPECT_EQ(level(cmp.Protected), QStringLiteral("62.6"));
    EXPECT_EQ(APL_PAR_ENL(hp, log, options, 0), cmp.Protected);
}

// ---------------------------------------------------------------------------
// Octave levels

// A log's A-weighted and unweighted levels are exactly those it shows its bands
// in when shown in A or Z, while the log keeps its weighting and values.
TEST_F(ComparisonTest, ConvertedLevelsLeaveTheLogAlone)
{
    for (qint16 mode : {clsLog::modeFullOctave(), clsLog::modeThirdOctave()}) {
        for (const char *weighting : {"A", "C", "Z", ""}) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(mode) + " weighting '" + weighting + "'");
            clsLog log;
            log.setMode(mode);
            log.setFreqWeightA(QString::fromLatin1(weighting));
            for (int i = 1; i <= log.LastBand(); ++i)
                log.LeqCumA(i).setValue(40.3f + 1.7f * float(i));
            log.LeqCumA(5).setValue(0);   // no value: stays 0, as the conversion leaves it
            std::vector<float> before;
            for (int i = 0; i <= log.LastBand(); ++i)
                before.push_back(log.LeqCumA(i).CalcValue());

            const std::pair<const char *, OctaveLevels> converted[] = {{"Z", LogOctaveLevelsZ(log)},
                                                                      {"A", LogOctaveLevelsA(log)}};

            EXPECT_EQ(log.FreqWeightA(), QString::fromLatin1(weighting));
            for (int i = 0; i <= log.LastBand(); ++i) {
                const float now = log.LeqCumA(i).CalcValue();
                EXPECT_EQ(std::memcmp(&before[std::size_t(i)], &now, sizeof(float)), 0) << "band " << i;
            }

            for (const auto &[target, levels] : converted) {
                clsLog copy;
                copy.setMode(mode);
                copy.setFreqWeightA(QString::fromLatin1(weighting));
                for (int i = 1; i <= log.LastBand(); ++i)
                    copy.LeqCumA(i).setValue(log.LeqCumA(i).CalcValue());
                copy.ShowFreqWeightA(QString::fromLatin1(target));
                const OctaveLevels expected = LogOctaveLevels(copy);
                for (std::size_t i = 1; i <= 10; ++i)
                    EXPECT_EQ(levels[i], expected[i]) << target << " octave " << i;
            }
            EXPECT_TRUE(shell.messages.isEmpty());
        }
    }
}

TEST_F(ComparisonTest, ThirdsSumIntoTheirOctave)
{
    clsLog log;
    log.setMode(clsLog::modeThirdOctave());
    log.setFreqWeightA(QStringLiteral("Z"));
    log.LeqCumA(QStringLiteral("100")).setValue(80);
    log.LeqCumA(QStringLiteral("125")).setValue(82);
    log.LeqCumA(QStringLiteral("160")).setValue(81);
    // 125 Hz is octave 3 (31.5, 63, 125).
    EXPECT_EQ(level(LogOctaveLevels(log)[3]), QStringLiteral("85.8"));
    EXPECT_EQ(level(LogOctaveLevelsZ(log)[3]), QStringLiteral("85.8"));
    EXPECT_EQ(level(SumOfThirds(80, 82, 81)), QStringLiteral("85.8"));
    // Each third is A-weighted before the sum: 60.9, 65.9 and 67.6 dB(A).
    EXPECT_EQ(level(LogOctaveLevelsA(log)[3]), QStringLiteral("70.4"));

    // A third that reads 0 was not measured: it adds nothing, and three of
    // them make an octave of 0, in any weighting.
    EXPECT_EQ(level(SumOfThirds(80, 0, 0)), QStringLiteral("80.0"));
    EXPECT_EQ(SumOfThirds(0, 0, 0), 0.0f);
    for (const OctaveLevels &levels : {LogOctaveLevels(log), LogOctaveLevelsZ(log), LogOctaveLevelsA(log)})
        EXPECT_EQ(levels[4], 0.0f) << "250 Hz was not measured";

    clsLog broadband;
    broadband.setMode(clsLog::modeBroadband());
    broadband.LeqCumA(0).setValue(90);
    for (std::size_t i = 1; i <= 10; ++i)
        EXPECT_EQ(LogOctaveLevelsZ(broadband)[i], 0.0f);
}

// ---------------------------------------------------------------------------
// Single-number ratings

TEST_F(ComparisonTest, SingleNumberInputs)
{
    clsOptions options;
    {
        // HML: LAeq 95 on A, LCeq 98 on B: LC - LA = 3, PNR = 25 - 5 / 8 = 24.375.
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.setFreqWeightA(QStringLiteral("A"));
        log.setFreqWeightB(QStringLiteral("C"));
        log.IsChannelBOn = true;
        log.LeqCumA(0).setValue(95);
        log.LeqCumB.setValue(98);
        clsHP hp;
        hp.High = 30;
        hp.Medium = 25;
        hp.Low = 20;
        const SingleNumberComparison c = CompareBySingleNumber(log, hp, options, 0);
        EXPECT_EQ(c.Method, QStringLiteral("HML"));
        EXPECT_FLOAT_EQ(c.LeqA, 95);
        EXPECT_FLOAT_EQ(c.LeqC, 98);
        EXPECT_FLOAT_EQ(c.High, 30);
        EXPECT_FLOAT_EQ(c.Medium, 25);
        EXPECT_FLOAT_EQ(c.Low, 20);
        EXPECT_EQ(c.LevelBars(), (std::vector<float>{95, 98}));
        EXPECT_FLOAT_EQ(c.Protected.value_or(NAN), 70.625f);
        EXPECT_TRUE(c.Calculable());
        EXPECT_EQ(ProtectedLevelColour(c.Protected), kGreen);

        // A spread correction has no meaning for HML: not calculable, and then
        // neither coloured nor a warning.
        const SingleNumberComparison spread = CompareBySingleNumber(log, hp, options, 1);
        EXPECT_FALSE(spread.Calculable());
        EXPECT_EQ(ProtectedLevelColour(spread.Protected), kBlack);
        EXPECT_FALSE(ExceedsLimitValue(spread.Protected));
    }
    {
        // SNR on a C-weighted channel A.
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.setFreqWeightA(QStringLiteral("C"));
        log.LeqCumA(0).setValue(100);
        clsHP hp;
        hp.SNR = 30;
        const SingleNumberComparison c = CompareBySingleNumber(log, hp, options, 2);
        EXPECT_EQ(c.Method, QStringLiteral("SNR"));
        EXPECT_EQ(c.LevelBars(), (std::vector<float>{100}));
        EXPECT_FLOAT_EQ(c.SNR, 30);
        EXPECT_FLOAT_EQ(c.Protected.value_or(NAN), 74);
    }
    {
        // NRR: the bar is the NRR channel's Leq, with its weighting and dose.
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.setFreqWeightA(QStringLiteral("C"));
        log.LeqCumA(0).setValue(93.5f);
        log.DoseMTCumA().setValue(150);
        clsHP hp;
        hp.NRR = 27;
        options.HPDCalc = clsOptions::eHPDModeUSOSHA;
        const SingleNumberComparison c = CompareBySingleNumber(log, hp, options, 0);
        EXPECT_EQ(c.Method, QStringLiteral("NRR"));
        EXPECT_EQ(c.NRRWeighting, QStringLiteral("C"));
        EXPECT_EQ(c.LevelBars(), (std::vector<float>{93.5f}));
        EXPECT_FLOAT_EQ(c.DoseNRR, 150);
        EXPECT_FLOAT_EQ(c.NRR, 27);
        EXPECT_FLOAT_EQ(c.TWA8, log.TWA8CumA());
    }
    {
        // No method: nothing to draw but the (uncomputable) result.
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.setFreqWeightA(QStringLiteral("A"));
        clsHP hp;
        hp.SNR = 30;
        options.HPDCalc = clsOptions::eHPDModeEUHSE;
        const SingleNumberComparison c = CompareBySingleNumber(log, hp, options, 0);
        EXPECT_TRUE(c.Method.isEmpty());
        EXPECT_TRUE(c.LevelBars().empty());
        EXPECT_FALSE(c.Calculable());
    }
}

TEST_F(ComparisonTest, RatingColourBoundaries)
{
    struct Case {
        std::optional<float> level;
        RatingColour colour;
        bool exceeds;
    };
    // None rates nothing; every level, 0 dB and below too, is rated.
    const Case cases[] = {
        {64.9f, kRed, false},  {65, kOrange, false},   {69.9f, kOrange, false}, {70, kGreen, false},
        {75, kGreen, false},   {75.1f, kOrange, false}, {80, kOrange, false},    {80.1f, kRed, false},
        {87, kRed, false},     {87.04f, kRed, true},    {std::nullopt, kBlack, false}, {0, kRed, false},
        {-0.5f, kRed, false},  {-1, kRed, false},       {-1.05f, kRed, false},   {-40, kRed, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ProtectedLevelColour(c.level), c.colour) << qPrintable(level(c.level));
        EXPECT_EQ(ExceedsLimitValue(c.level), c.exceeds) << qPrintable(level(c.level));
    }
}

// ---------------------------------------------------------------------------
// Noise rating

TEST_F(ComparisonTest, NoiseRatingOfAnOctaveSpectrum)
{
    clsLog log;
    log.setMode(clsLog::modeFullOctave());
    const std::vector<float> levels = {60, 80, 50, 45, 40, 38, 36, 33, 30};   // 31.5 Hz to 8 kHz
    log.LeqCumA(1).setValue(140);                 // 16 Hz and 16 kHz carry no curves
    log.LeqCumA(11).setValue(140);
    for (std::size_t i = 0; i < levels.size(); ++i)
        log.LeqCumA(int(i) + 2).setValue(levels[i]);

    const NoiseRatingSpectrum nr = BuildNoiseRatingSpectrum(log);
    EXPECT_EQ(nr.Level, 57);
    EXPECT_NEAR(nr.HighestBandRating, 56.46f, 0.005f);   // (80 - 35.4) / 0.79 at 63 Hz
    const QStringList labels = {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k"};
    ASSERT_EQ(nr.Bands.size(), 9u);
    for (std::size_t r = 0; r < nr.Bands.size(); ++r) {
        const clsNoiseRating &band = *nr.Bands[r];
        SCOPED_TRACE(band.Frequency().toStdString());
        EXPECT_EQ(band.Frequency(), labels[int(r)]);
        ASSERT_EQ(band.Levels.count(), 26);
        for (int c = 1; c <= 25; ++c)
            EXPECT_EQ(band.Levels.item(c)->NoiseRatingLevel, qint16(5 * (c - 1)));
        EXPECT_EQ(band.Levels.item(26)->NoiseRatingLevel, 0);
        EXPECT_EQ(band.Levels.item(26)->Parent, nullptr);
        EXPECT_FLOAT_EQ(band.Levels.item(26)->SoundLevel(), levels[r]);
    }
    // NR 50 is the eleventh curve.
    EXPECT_NEAR(nr.Bands[1]->Levels.item(11)->SoundLevel(), 74.9f, 1e-4);
    EXPECT_NEAR(nr.Bands[4]->Levels.item(11)->SoundLevel(), 53.5f, 1e-4);
}

// A third-octave log is rated on full octaves: a flat spectrum of thirds
// rates as the octaves they add up to, not about 5 dB low.
TEST_F(ComparisonTest, NoiseRatingSumsThirds)
{
    clsLog thirds;
    thirds.setMode(clsLog::modeThirdOctave());
    for (int i = 1; i <= thirds.LastBand(); ++i)
        thirds.LeqCumA(i).setValue(40);
    clsLog octaves;
    octaves.setMode(clsLog::modeFullOctave());
    for (int i = 1; i <= octaves.LastBand(); ++i)
        octaves.LeqCumA(i).setValue(SumOfThirds(40, 40, 40));

    const NoiseRatingSpectrum a = BuildNoiseRatingSpectrum(thirds);
    const NoiseRatingSpectrum b = BuildNoiseRatingSpectrum(octaves);
    ASSERT_EQ(a.Bands.size(), 9u);
    for (std::size_t r = 0; r < 9; ++r) {
        EXPECT_EQ(a.Bands[r]->Frequency(), b.Bands[r]->Frequency());
        EXPECT_NEAR(a.Bands[r]->Levels.item(26)->SoundLevel(), 44.77f, 0.01f);
    }
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.Level, 52);   // 44.77 dB at 8 kHz: (44.77 + 8) / 1.03 = 51.2

    // An octave whose three thirds were not measured (all 0) reads 0, not 4.8 dB.
    for (const char *third : {"25", "31.5", "40"})
        thirds.LeqCumA(QString::fromLatin1(third)).setValue(0);
    const NoiseRatingSpectrum gap = BuildNoiseRatingSpectrum(thirds);
    ASSERT_EQ(gap.Bands.size(), 9u);
    EXPECT_EQ(gap.Bands[0]->Frequency(), QStringLiteral("31.5"));
    EXPECT_EQ(gap.Bands[0]->Levels.item(26)->SoundLevel(), 0.0f);
    EXPECT_FALSE(gap.Bands[0]->Levels.item(26)->HasLevel()) << "no point drawn";
    EXPECT_NEAR(gap.Bands[1]->Levels.item(26)->SoundLevel(), 44.77f, 0.01f);

    // No octave with a level (every interval left out): no point, no rating,
    // rather than the rating 8 of 0 dB at 8 kHz.
    for (int b = 1; b <= thirds.LastBand(); ++b)
        thirds.LeqCumA(b).setValue(0);
    const NoiseRatingSpectrum nothing = BuildNoiseRatingSpectrum(thirds);
    ASSERT_EQ(nothing.Bands.size(), 9u);
    for (const auto &band : nothing.Bands)
        EXPECT_FALSE(band->Levels.item(26)->HasLevel()) << band->Frequency().toStdString();
    EXPECT_EQ(nothing.Level, std::nullopt);

    clsLog broadband;
    broadband.setMode(clsLog::modeBroadband());
    broadband.LeqCumA(0).setValue(90);
    const NoiseRatingSpectrum none = BuildNoiseRatingSpectrum(broadband);
    EXPECT_TRUE(none.Bands.empty());
    EXPECT_EQ(none.Level, std::nullopt);
}

// The curves are levels of unweighted octave bands: a log shown in A or C is
// rated on its bands converted to Z, on the side; one shown in Z, or in no
// known weighting, on its bands as shown.
TEST_F(ComparisonTest, NoiseRatingIsOnUnweightedBands)
{
    struct Case {
        const char *weighting;
        std::vector<float> levels;   // 31.5 Hz to 8 kHz
        qint32 level;
        float first;                 // the level drawn at 31.5 Hz
        const char *convertedFrom;
        const char *shown = "";      // the weighting the bands are shown in, when another
    };
    const std::vector<float> quiet = {40, 52, 60, 64, 66, 65, 62, 58, 50};
    const std::vector<float> rumble = {100, 52, 60, 64, 66, 65, 62, 58, 50};
    const Case cases[] = {
        // Z: 79.4, 78.2, 76.1, 72.6, 69.2, 65, 60.8, 57, 51.1 dB; 125 Hz rates 66.1.
        {"A", quiet, 67, 79.4f, "A"},
        {"Z", quiet, 65, 40, ""},
        {"", quiet, 65, 40, ""},
        // 31.5 Hz: 103 dB unweighted rates (103 - 55.4) / 0.681 = 69.9.
        {"C", rumble, 70, 103, "C"},
        {"Z", rumble, 66, 100, ""},
        // Shown in another weighting: rated on the same unweighted bands.
        {"A", quiet, 67, 79.4f, "", "Z"},
        {"Z", quiet, 65, 40, "A", "A"},
        {"C", rumble, 70, 103, "A", "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("weighting ") + c.weighting + " shown in " + c.shown);
        clsLog log;
        log.setMode(clsLog::modeFullOctave());
        log.setFreqWeightA(QString::fromLatin1(c.weighting));
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            log.LeqCumA(int(i) + 2).setValue(c.levels[i]);
        if (*c.shown)
            log.ShowFreqWeightA(QString::fromLatin1(c.shown));
        const NoiseRatingSpectrum nr = BuildNoiseRatingSpectrum(log);
        EXPECT_EQ(nr.Level, c.level);
        EXPECT_EQ(nr.ConvertedFrom, QString::fromLatin1(c.convertedFrom));
        ASSERT_EQ(nr.Bands.size(), 9u);
        EXPECT_NEAR(nr.Bands[0]->Levels.item(26)->SoundLevel(), c.first, 1e-4);
        // The log keeps its weighting and its bands.
        EXPECT_EQ(log.MeasuredFreqWeightA(), QString::fromLatin1(c.weighting));
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ(log.LeqCumA(int(i) + 2).CalcValue(), c.levels[i]);
    }
}

TEST_F(ComparisonTest, NoiseRatingLevelRoundsUp)
{
    const std::pair<float, qint32> cases[] = {{35.2f, 36}, {35.5f, 36}, {35.7f, 36}, {36.0f, 36},
                                              {0.0f, 0},   {7.77f, 8},  {42.3f, 43}};
    for (const auto &[highest, expected] : cases)
        EXPECT_EQ(NoiseRatingLevelOf(highest), expected) << highest;

    // Every band below the NR 0 curve: level 0.
    clsLog log;
    log.setMode(clsLog::modeFullOctave());
    for (int i = 1; i <= log.LastBand(); ++i)
        log.LeqCumA(i).setValue(-20);
    EXPECT_EQ(BuildNoiseRatingSpectrum(log).Level, 0);
}

} // namespace
