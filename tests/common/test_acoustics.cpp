#include "basAcoustics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Dose against a criterion level and an exchange rate

TEST(AcousticDose, PublishedDoseExamples)
{
    struct Case {
        float leq;
        qint16 criterion, exchange;
        float hours;
        float dose;
        const char *what;
    };
    const Case cases[] = {
        // Exchange rate 5 against criterion 90 (the US occupational method):
        // 90 dBA for 8 h and 95 dBA for 4 h are each the full daily dose.
        {90, 90, 5, 8, 100, "90 dBA, 8 h, 90/5"},
        {95, 90, 5, 4, 100, "95 dBA, 4 h, 90/5"},
        {100, 90, 5, 2, 100, "100 dBA, 2 h, 90/5"},
        {95, 90, 5, 8, 200, "95 dBA, 8 h, 90/5"},
        {85, 90, 5, 8, 50, "85 dBA, 8 h, 90/5"},
        {80, 90, 5, 8, 25, "80 dBA, 8 h, 90/5"},
        // Equal energy, exchange rate 3.
        {90, 90, 3, 8, 100, "90 dB, 8 h, 90/3"},
        {93, 90, 3, 8, 200, "93 dB, 8 h, 90/3"},
        {85, 85, 3, 8, 100, "85 dB, 8 h, 85/3"},
        {88, 85, 3, 4, 100, "88 dB, 4 h, 85/3"},
        {82, 85, 3, 16, 100, "82 dB, 16 h, 85/3"},
        // 12.5 % per hour at the criterion.
        {90, 90, 3, 1, 12.5f, "one hour at the criterion"},
        // Exchange rate 4.
        {94, 90, 4, 8, 200, "94 dB, 8 h, 90/4"},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DoseFromLeq(c.leq, c.criterion, c.exchange, c.hours), c.dose, c.dose * 1e-4) << c.what;
}

TEST(AcousticDose, NoDoseWithoutTimeAndTheEnergyRuleWithoutAnExchangeRate)
{
    EXPECT_EQ(DoseFromLeq(95, 90, 3, 0), 0.0f);
    // An exchange rate of 0 (none recorded) is the energy rule, in every formula.
    EXPECT_EQ(ExchangeFactor(0), ExchangeFactor(3));
    EXPECT_EQ(DoseFromLeq(95, 90, 0, 8), DoseFromLeq(95, 90, 3, 8));
    EXPECT_EQ(LeqFromDose(200, 90, 0, 8), LeqFromDose(200, 90, 3, 8));
    EXPECT_EQ(TwaFromDose(200, 90, 0), TwaFromDose(200, 90, 3));
    EXPECT_EQ(LeqFromIntervalDose(2, 85, 0, 1.0 / 6), LeqFromIntervalDose(2, 85, 3, 1.0 / 6));
}

// A figure not worked out is held as 0 (none): every formula gives none for a
// level or a dose of none, and no dose (nor a level of a dose, nor a TWA)
// under a criterion of 0, which older files that record none read as; so no
// caller has to test for it. A low level is no level of none.
TEST(AcousticNone, AFigureOfNoneIsNone)
{
    for (const float hours : {2.0f, 8.0f, 10.0f, 12.0f}) {
        SCOPED_TRACE(testing::Message() << hours << " h");
        EXPECT_EQ(LepdFromLeq(0, hours), 0.0f);
        EXPECT_EQ(DailyExposureOfLeq(0, double(hours)), 0.0f);
        EXPECT_EQ(Pa2hFromLeq(0, hours), 0.0f);
        EXPECT_EQ(SelFromLeq(0, double(hours) * 3600), 0.0f);
        EXPECT_EQ(DoseFromLeq(0, 85, 3, hours), 0.0f);
        EXPECT_EQ(IntervalDoseFromLeq(0, 85, 3, double(hours)), 0.0f);
        EXPECT_EQ(DoseFromLeq(90, 0, 3, hours), 0.0f) << "under no criterion";
        EXPECT_EQ(DoseFromLeq(90, 0, 0, hours), 0.0f) << "under no criterion nor exchange rate";
        EXPECT_EQ(IntervalDoseFromLeq(90, 0, 0, double(hours)), 0.0f);
        EXPECT_EQ(LeqFromDose(100, 0, 3, double(hours)), 0.0f);
        EXPECT_EQ(LeqFromIntervalDose(100, 0, 0, double(hours)), 0.0f);
    }
    EXPECT_EQ(TwaFromDose(0, 90, 5), 0.0f);
    EXPECT_EQ(TwaFromDose(100, 0, 5), 0.0f);
    const IntervalExposure none = ExposureOfIntervalLevel(0, 85, 3, 60);
    EXPECT_EQ(none.dose + none.lepd + none.sel + none.pa2h, 0.0f);
    // The row of a calculator: a daily exposure below 0 stays one.
    EXPECT_NEAR(DailyExposureOfLeq(2, 1), -7.03f, 0.005f);
    EXPECT_EQ(DailyExposureOfLeq(90, 0), 0.0f) << "no time";
    // A quiet level has its figures.
    EXPECT_GT(DoseFromLeq(10, 90, 3, 8), 0.0f);
    EXPECT_GT(Pa2hFromLeq(10, 8), 0.0f);
    EXPECT_NEAR(SelFromLeq(10, 60), 27.78f, 0.005f);
}

TEST(AcousticDose, ExchangeFactorIsExchangeOverLog2)
{
    EXPECT_NEAR(ExchangeFactor(3), 9.965784f, 1e-5f);
    EXPECT_NEAR(ExchangeFactor(5), 16.609640f, 1e-5f);
    // The factor is held as a 32-bit float.
    const float q = ExchangeFactor(3);
    EXPECT_EQ(q, float(3.0 / std::log10(2.0)));
}

// ---------------------------------------------------------------------------
// Time-weighted average

TEST(AcousticTwa, PublishedTwaFromDose)
{
    struct Case {
        float dose;
        qint16 criterion, exchange;
        float twa;
    };
    const Case cases[] = {
        // Exchange rate 5: 50 % ↔ 85, 100 % ↔ 90, 200 % ↔ 95, 400 % ↔ 100, 25 % ↔ 80.
        {100, 90, 5, 90}, {50, 90, 5, 85}, {200, 90, 5, 95}, {400, 90, 5, 100}, {25, 90, 5, 80},
        // Exchange rate 3.
        {100, 90, 3, 90}, {200, 90, 3, 93}, {50, 85, 3, 82},
        // 100 % is exactly the criterion level whatever the exchange rate.
        {100, 85, 4, 85},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(TwaFromDose(c.dose, c.criterion, c.exchange), c.twa, 1e-4f)
            << c.dose << " % at " << c.criterion << "/" << c.exchange;
}

TEST(AcousticTwa, TwaOfAnEightHourDoseGivesTheLevelBack)
{
    for (qint16 exchange : {3, 4, 5}) {
        for (float leq : {70.0f, 85.0f, 90.0f, 101.5f}) {
            const float dose = DoseFromLeq(leq, 90, exchange, 8);
            EXPECT_NEAR(TwaFromDose(dose, 90, exchange), leq, 1e-3f) << leq << " dB, exchange " << exchange;
        }
    }
}

// ---------------------------------------------------------------------------
// LEP,d (daily personal exposure, 8 h reference)

TEST(AcousticLepd, PublishedDailyExposureExamples)
{
    struct Case {
        float leq, hours, lepd;
    };
    const Case cases[] = {
        {85, 2, 78.98f},     // 85 dB over 2 h is 79 dB over a working day
        {85, 8, 85.0f},
        {90, 8, 90.0f},
        {94, 1, 84.97f},
        {82, 16, 85.01f},
        {100, 0.5f, 87.96f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(LepdFromLeq(c.leq, c.hours), c.lepd, 0.005f) << c.leq << " dB over " << c.hours << " h";
}

TEST(AcousticLepd, NeverBelowZero)
{
    EXPECT_EQ(LepdFromLeq(0, 4), 0.0f);
    EXPECT_EQ(LepdFromLeq(2, 1), 0.0f);   // 2 - 9.03
    EXPECT_GT(LepdFromLeq(10, 1), 0.0f);  // 10 - 9.03
}

// ---------------------------------------------------------------------------
// Sound exposure level and sound exposure

TEST(AcousticSel, LevelPlusTenLogSeconds)
{
    EXPECT_NEAR(SelFromLeq(90, 3600), 125.563f, 0.001f);
    EXPECT_NEAR(SelFromLeq(90, 28800), 134.594f, 0.001f);
    EXPECT_NEAR(SelFromLeq(80, 10), 90.0f, 1e-4f);
    EXPECT_EQ(SelFromLeq(90, 1), 90.0f);
    // No duration: the logarithm of 0 counts as 0.
    EXPECT_EQ(SelFromLeq(90, 0), 90.0f);
}

TEST(AcousticPa2h, PublishedExposureExamples)
{
    struct Case {
        float leq, hours, pa2h;
    };
    const Case cases[] = {
        {85, 8, 1.012f},   // about 1 Pa²h for 85 dB(A) over a working day
        {80, 8, 0.320f},
        {90, 8, 3.2f},
        {100, 1, 4.0f},
        {90, 4, 1.6f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(Pa2hFromLeq(c.leq, c.hours), c.pa2h, c.pa2h * 1e-3f) << c.leq << " dB over " << c.hours << " h";
    EXPECT_EQ(Pa2hFromLeq(90, 0), 0.0f);
}

TEST(AcousticPa2h, UsesThirtyTwoBitIntermediates)
{
    // 10^(L/10) and 4E-10 are 32-bit floats before they are multiplied.
    const float leq = 87.3f;
    const float energy = float(std::pow(10.0, double(leq) / 10.0));
    const float expected = float(double(4E-10f) * 3.0 * double(energy));
    EXPECT_EQ(Pa2hFromLeq(leq, 3), expected);
}

// ---------------------------------------------------------------------------
// Energy sums

TEST(AcousticEnergy, LevelsAddByEnergy)
{
    EXPECT_NEAR(EnergyToLevel(LevelToEnergy(90) * 2), 93.0103, 1e-4);
    EXPECT_NEAR(EnergyToLevel(LevelToEnergy(60) * 33), 75.1851, 1e-4);
    EXPECT_NEAR(EnergyToLevel(LevelToEnergy(80) + LevelToEnergy(70)), 80.4139, 1e-4);
    for (double level : {0.0, 35.5, 94.0, 140.0})
        EXPECT_NEAR(EnergyToLevel(LevelToEnergy(level)), level, 1e-9);
}

TEST(AcousticEnergy, NoEnergyIsZeroDecibels)
{
    EXPECT_EQ(EnergyToLevel(0), 0.0);
    EXPECT_EQ(EnergyToLevel(-5), 0.0);
    EXPECT_FALSE(std::isnan(EnergyToLevel(-5)));
}
