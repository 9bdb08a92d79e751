/*
 * Rates a log's octave levels against the noise-rating curves. BuildNoiseRatingSpectrum makes one
 * clsNoiseRating per octave, holding its curve points and its measured point, and keeps the
 * highest rating from BandNoiseRating, rounded up by NoiseRatingLevelOf.
 */
#include "basNoiseRatingBands.h"

#include "basProtectedLevel.h"
#include "clsLog.h"

#include <algorithm>
#include <cmath>

std::optional<float> BandNoiseRating(const clsNoiseRating &band, float level)
{
    // A level of 0 is no level and gives none, rather than a rating below every curve.
    if (level == 0)
        return std::nullopt;
    return (level - band.ConstantNumber) / band.Multiplier;
}

qint32 NoiseRatingLevelOf(float highestBandRating)
{
    return qint32(std::ceil(double(highestBandRating)));
}

NoiseRatingSpectrum BuildNoiseRatingSpectrum(const clsLog &objLog)
{
    NoiseRatingSpectrum result;
    if (!objLog.IsOctaveLog())
        return result;
    const bool thirds = objLog.Mode() == clsLog::modeThirdOctave();
    const QString weighting = objLog.FreqWeightA();
    if (weighting == QLatin1String("A") || weighting == QLatin1String("C"))
        result.ConvertedFrom = weighting;
    const OctaveLevels levels = result.ConvertedFrom.isEmpty() ? LogOctaveLevels(objLog) : LogOctaveLevelsZ(objLog);
    for (int i = 1; i <= 10; ++i) {
        // The octave's label: its own band, or the middle one of its thirds.
        const QString label = objLog.eStr(qint16(thirds ? 3 * i + 2 : i + 1));
        auto band = std::make_shared<clsNoiseRating>();
        band->setFrequency(label);
        // A band whose Multiplier stays 0 after setFrequency has no curve and is left out, since
        // BandNoiseRating divides by it.
        if (band->Multiplier == 0)
            continue;
        for (qint16 nr = 0; nr <= 120; nr += 5) {
            auto point = std::make_shared<clsNoiseRatingLevel>();
            point->Parent = band.get();
            point->NoiseRatingLevel = nr;
            band->Levels.add(point);
        }
        const float level = levels[std::size_t(i)];
        auto measured = std::make_shared<clsNoiseRatingLevel>();
        measured->setSoundLevel(level);
        band->Levels.add(measured);
        if (const std::optional<float> rating = BandNoiseRating(*band, level)) {
            result.HighestBandRating = std::max(result.HighestBandRating, *rating);
            // Level is set only once a band rates; for example, a highest rating of 35.2 gives 36.
            result.Level = NoiseRatingLevelOf(result.HighestBandRating);
        }
        result.Bands.push_back(band);
    }
    return result;
}
