#pragma once
// Noise-rating curves. The curve numbered NR has the level a + b × NR in an
// octave band, with the band's intercept a and slope b taken from a fixed table.

#include "KeyedCollection.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class clsNoiseRatingLevel;

class clsNoiseRating {
public:
    // The curve points of this band (one per curve number, and the measured level).
    KeyedCollection<std::shared_ptr<clsNoiseRatingLevel>> Levels;
    float Multiplier = 0;       // slope b
    float ConstantNumber = 0;   // intercept a, dB

    QString Frequency() const { return mFrequency; }
    // Stores the band label and takes the band's coefficients; a label that is not
    // an octave band of the table (exact text) gives 0 and 0.
    void setFrequency(const QString &NewValue);

private:
    QString mFrequency;
};

class clsNoiseRatingLevel {
public:
    // The band whose coefficients give the level; empty for a measured level.
    // Not owned: the band owns its levels.
    const clsNoiseRating *Parent = nullptr;
    qint16 NoiseRatingLevel = 0;

    // With a band: the curve's level in it; without: the level last stored.
    float SoundLevel() const;
    // Whether the point has a level: a curve's always; a measured one not
    // where its band has none (held as 0), which is no point on the chart.
    bool HasLevel() const { return Parent || mSoundLevel != 0; }
    void setSoundLevel(float level) { mSoundLevel = level; }

private:
    float mSoundLevel = 0;
};
