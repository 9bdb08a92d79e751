#pragma once
// The level that reaches the ear of a worker wearing a hearing protector during
// a measured log, by the rating method the log allows for the protector, and the
// octave levels and octave-band sum that the protector views share with it.

#include <QtGlobal>
#include <array>
#include <optional>

class clsHP;
class clsLog;
class clsOptions;

// Correction codes: 0 none; 1 octave attenuation less two standard deviations;
// 2 four decibels added (octave, HML and SNR methods); 3 octave attenuation less
// one standard deviation. Answers none where the level cannot be computed, as
// where the log has no level the method works from (every interval left out:
// nothing to protect from, not a level of 0 dB less the protection); every
// number it answers is a level, -1 dB and below too. The
// octave-band method takes the assumed protection off the log's A-weighted
// octave levels (LogOctaveLevelsA) and sums what is left, so it answers an
// A-weighted level whatever weighting the log was measured in, and the protector
// list and the comparison chart agree.
std::optional<float> APL_PAR_ENL(const clsHP &objHP, const clsLog &objLog, const clsOptions &objOptions,
                                 qint32 iCorrectionFactor);

// A log's octave levels of channel A, in the weighting its bands are shown in:
// index 1 to 10 are the octaves 31.5 Hz to 16 kHz (index i has the centre
// 31.5 x 2^(i-1) Hz); index 0 is unused. A third-octave log gives each octave
// as the energy sum of its three thirds; a broadband log gives zeros.
using OctaveLevels = std::array<float, 11>;
OctaveLevels LogOctaveLevels(const clsLog &log);
// The same levels unweighted (Z) or A-weighted: each band (each third before
// summing) is moved out of the weighting measured into that one
// (clsLog::LeqCumAIn); a log measured in it gives its own levels. The log
// itself is not changed, so showing a comparison never alters a file's values.
OctaveLevels LogOctaveLevelsZ(const clsLog &log);
OctaveLevels LogOctaveLevelsA(const clsLog &log);
// The log's A-weighted overall level, as the protector list shows it beside the
// protected levels: the Leq of its A-weighted channel (LeqFreqWA); without one,
// an octave log's worked out from its bands as the octave comparison works, the
// energy sum of its A-weighted octave levels (LogOctaveLevelsA); none for a log
// with neither (or whose level reads 0, no measurement).
std::optional<float> LogLevelA(const clsLog &log);
// Whether the log holds a level a protector could lower: an overall or band
// level of channel A, or channel B's. None is held where every interval is left
// out or nothing was measured; no method and no correction factor then gives a
// protected level.
bool HasLevelToProtectFrom(const clsLog &log);
// The energy sum of three third-octave levels, as one octave level. A third that
// reads 0 was not measured and adds nothing; three of them make an octave of 0.
float SumOfThirds(float lower, float centre, float upper);

// The attenuation assumed in protector band k (1 to 8, 63 Hz to 8 kHz): the mean
// less one (code 3) or two (code 1) standard deviations, from the US set when asked.
double AssumedProtection(const clsHP &objHP, qint16 k, bool usSet, qint32 iCorrectionFactor);
// The octave-band method's protected level from octave levels: the energy sum
// over the protector bands with a mean attenuation of the level less the assumed
// protection (an octave without a level adds nothing), plus 4 dB with code 2;
// 0 dB (4 dB) when the protector has no mean in any band; none when no octave
// has a level, or none of a band the protector has a mean for (nothing to
// protect from).
std::optional<float> OctaveProtectedLevel(const OctaveLevels &levels, const clsHP &objHP, bool usSet,
                                          qint32 iCorrectionFactor);
