#include "clsNoiseRating.h"

namespace {

struct Coefficients {
    const char *band;
    float b;
    float a;
};

// The octave bands that carry noise-rating curves. At 500 Hz the slope is the
// curve family's 0.974; the 250 Hz value there would misrate spectra led by 500 Hz.
const Coefficients kTable[] = {
    {"31.5", 0.681f, 55.4f}, {"63", 0.79f, 35.4f}, {"125", 0.87f, 22.0f},
    {"250", 0.93f, 12.0f},   {"500", 0.974f, 4.8f}, {"1k", 1.0f, 0.0f},
    {"2k", 1.015f, -3.5f},   {"4k", 1.025f, -6.1f}, {"8k", 1.03f, -8.0f},
};

} // namespace

void clsNoiseRating::setFrequency(const QString &NewValue)
{
    mFrequency = NewValue;
    Multiplier = 0;
    ConstantNumber = 0;
    for (const Coefficients &c : kTable) {
        if (NewValue == QLatin1String(c.band)) {
            Multiplier = c.b;
            ConstantNumber = c.a;
            break;
        }
    }
}

float clsNoiseRatingLevel::SoundLevel() const
{
    if (!Parent)
        return mSoundLevel;
    return float(double(NoiseRatingLevel) * double(Parent->Multiplier) + double(Parent->ConstantNumber));
}
