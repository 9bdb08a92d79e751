#pragma once
// A log's octave spectrum against the noise-rating curves: the curve points of
// every octave centre from 31.5 Hz to 8 kHz that the log has, its measured level
// there, and the log's noise-rating level.

#include "clsNoiseRating.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

class clsLog;

struct NoiseRatingSpectrum {
    // One band per octave centre with curves, in band order. Each holds 26
    // points: the curves NR 0, 5, ..., 120 (with the band as parent), then the
    // measured level (no parent, NoiseRatingLevel 0).
    std::vector<std::shared_ptr<clsNoiseRating>> Bands;
    float HighestBandRating = 0;   // the largest band rating, never below 0
    // The smallest whole number not below it; none where no band has a level
    // (every interval left out, no measurement): no rating of nothing.
    std::optional<qint32> Level;
    QString ConvertedFrom;         // "A" or "C": the weighting the bands were converted
                                   // from to be rated; empty when rated as held
};

// A full-octave log uses its octave bands; a third-octave log the energy sum of
// the three thirds of each octave, as the protector comparison does. The curves
// are levels of unweighted bands: a log shown in "A" or "C" is rated on its
// bands converted to Z (LogOctaveLevelsZ, the log itself unchanged), any other
// on its bands as shown. A band without a level (held as 0) has no measured
// point and no rating; a log none of whose bands has one has no level. A
// broadband log gives no bands and no level.
NoiseRatingSpectrum BuildNoiseRatingSpectrum(const clsLog &objLog);

// The curve number through a level in a band: (level - a) / b; none for a
// level of none.
std::optional<float> BandNoiseRating(const clsNoiseRating &band, float level);
// The noise-rating level of the highest band rating: the smallest whole number
// not below it (35.2 and 35.7 give 36, 36.0 gives 36).
qint32 NoiseRatingLevelOf(float highestBandRating);
