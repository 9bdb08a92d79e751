#pragma once
// What the hearing-protector comparison draws, worked out without any window:
// the octave spectra with and without the protector, the single-number ratings'
// inputs (HML, SNR, NRR), and the colour a protected level is rated in. The
// comparison tab and the protector dialog both take their levels from here and
// from APL_PAR_ENL, so they cannot disagree.

#include "basProtectedLevel.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class clsHP;
class clsLog;
class clsOptions;

// One protector band with a mean attenuation, as a pair of bars.
struct OctaveComparisonRow {
    qint16 Band = 0;      // protector band 1 to 8 (63 Hz to 8 kHz)
    QString Label;        // "63Hz" ... "8kHz"
    float Without = 0;    // the log's A-weighted octave level
    float With = 0;       // that level less the assumed protection; 0 when below 0
};

struct OctaveComparison {
    std::vector<OctaveComparisonRow> Rows;   // band order, only bands with a mean
    OctaveLevels Levels{};                   // the log's A-weighted octave levels
    double Unprotected = 0;                  // energy sum of all ten unweighted (Z) octaves
    std::optional<float> Protected;          // OctaveProtectedLevel of Levels
};

// The octave-band comparison of a log and a protector under a correction code
// (the standard set under the UK rules, the US set under the US rules, as
// APL_PAR_ENL chooses). Both spectra are in dB(A), so the bars with the
// protector add up to the protected level; the unprotected overall level stays
// the unweighted one. The bars never include the 4 dB of code 2; the protected
// level does. The log is not changed.
OctaveComparison CompareOctaves(const clsLog &objLog, const clsHP &objHP, const clsOptions &objOptions,
                                qint32 iCorrectionFactor);

// The inputs and result of a comparison by a single-number rating.
struct SingleNumberComparison {
    QString Method;          // "HML", "SNR", "NRR", or empty when no method fits
    float LeqA = 0;          // the A-weighted channel's Leq (LeqFreqWA)
    float LeqC = 0;          // the C-weighted channel's Leq (LeqFreqWC)
    float High = 0, Medium = 0, Low = 0, SNR = 0, NRR = 0;   // the protector's ratings
    QString NRRWeighting;    // FreqW_NRR: "A" or "C"
    float LeqNRR = 0;        // Leq_NRR
    float DoseNRR = 0;       // DoseMT_NRR, percent over the measured time
    float TWA8 = 0;          // TWA8CumA; 0 when there is none
    std::optional<float> Protected;   // APL_PAR_ENL; none when it cannot be computed (also
                                      // for a protector type the rule cannot derate)

    bool Calculable() const { return Protected.has_value(); }
    // The log's levels drawn before the protected level: LAeq and LCeq for HML,
    // LCeq for SNR, the NRR channel's Leq for NRR; none without a method.
    std::vector<float> LevelBars() const;
};

SingleNumberComparison CompareBySingleNumber(const clsLog &objLog, const clsHP &objHP, const clsOptions &objOptions,
                                             qint32 iCorrectionFactor);

// The rating colour of a protected level: green from 70 to 75 dB, orange from 65
// to below 70 and above 75 to 80, red below 65 and above 80. A level that cannot
// be computed (none) is black: it rates nothing.
struct RatingColour {
    int Red = 0, Green = 0, Blue = 0;
    bool operator==(const RatingColour &) const = default;
};
RatingColour ProtectedLevelColour(std::optional<float> level);
// Above 87 dB (before rounding) the comparison warns; never for none.
bool ExceedsLimitValue(std::optional<float> level);
