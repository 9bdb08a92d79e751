/*
 * Checks the noise-rating curve: a clsNoiseRating set to a frequency label gets a Multiplier and a
 * ConstantNumber, and a clsNoiseRatingLevel whose Parent points at it turns an NR number into a
 * sound level. For "63" at NR 0 the expected level is 35.4, that band's ConstantNumber. Labels
 * outside the known set, such as "1K", "16" or "1000", give a level of 0 at NR 50.
 */
#include "clsNoiseRating.h"

#include <gtest/gtest.h>

TEST(NoiseRating, CurveLevelsPerBand)
{
    struct Case { const char *band; qint16 nr; float level; } cases[] = {
        {"1k", 35, 35.0f}, {"31.5", 20, 69.02f}, {"8k", 0, -8.0f}, {"63", 0, 35.4f}, {"125", 10, 30.7f},
        {"250", 50, 58.5f}, {"500", 50, 53.5f}, {"2k", 100, 98.0f}, {"4k", 60, 55.4f},
        {"16k", 50, 0.0f}, {"1K", 50, 0.0f}, {"16", 50, 0.0f}, {"40", 50, 0.0f}, {"1000", 50, 0.0f},
    };
    for (const Case &c : cases) {
        auto band = std::make_shared<clsNoiseRating>();
        band->setFrequency(QLatin1String(c.band));
        clsNoiseRatingLevel level;
        level.Parent = band.get();
        level.NoiseRatingLevel = c.nr;
        EXPECT_NEAR(level.SoundLevel(), c.level, 1e-4) << c.band << " NR " << c.nr;
        EXPECT_EQ(band->Frequency(), QLatin1String(c.band));
    }
}

TEST(NoiseRating, ChangingTheBandResetsTheCoefficients)
{
    clsNoiseRating band;
    band.setFrequency(QStringLiteral("63"));
    EXPECT_FLOAT_EQ(band.Multiplier, 0.79f);
    EXPECT_FLOAT_EQ(band.ConstantNumber, 35.4f);
    band.setFrequency(QStringLiteral("40"));
    EXPECT_EQ(band.Multiplier, 0.0f);
    EXPECT_EQ(band.ConstantNumber, 0.0f);
}

TEST(NoiseRating, MeasuredLevelOnlyWithoutABand)
{
    clsNoiseRating band;
    band.setFrequency(QStringLiteral("1k"));
    clsNoiseRatingLevel level;
    level.NoiseRatingLevel = 40;
    level.setSoundLevel(72.5f);
    EXPECT_EQ(level.SoundLevel(), 72.5f);
    // Once Parent is set the curve gives the level, and the stored 72.5 is no longer returned.
    level.Parent = &band;
    EXPECT_EQ(level.SoundLevel(), 40.0f);
}
