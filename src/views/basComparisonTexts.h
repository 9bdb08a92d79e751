#pragma once
// The texts of the protector comparison and noise-rating charts, worked out
// without a window: the name the protected level goes by under a protector
// rule, the level's text, the comparison's footnote and axis titles, and the
// noise-rating footnote.

#include <QString>
#include <optional>
#include <QtGlobal>

class clsLog;
struct SingleNumberComparison;

// "APL" (UK rule), "PAR" (OSHA), "ENL" (NIOSH); "" for any other rule value.
QString ProtectedLevelName(qint16 hpdCalc);
// The level as "##0.0 dB"; empty for a level that could not be computed (none),
// as the protector list shows it.
QString ProtectedLevelText(std::optional<float> level);
// "LAeq", "LCeq", "LZeq" from the Leq caption template and a weighting letter.
QString WeightedLeqCaption(const QString &letter);

// The footnote of the octave comparison, four lines each ended by CR LF: the
// unweighted Leq (captioned LZeq) and the octave type, the weightings (frequency
// "A", the spectra's, whatever the log was measured in; the log's time
// weighting), when the log was recorded, and the correction applied.
QString OctaveComparisonFootnote(const clsLog &log, double unprotected, qint32 iCorrectionFactor);
// The correction line of that footnote; "" for a code that is none of 0 to 3.
QString CorrectionFootnoteLine(qint32 iCorrectionFactor);
// The octave comparison's X-axis title, with the protected level and, above
// 87 dB, the warning.
QString OctaveComparisonAxisTitle(const QString &resultName, std::optional<float> level);
// The single-number comparison's X-axis title: the method and its inputs, the
// protected level and, above 87 dB, the warning; "" when no method fits.
QString SingleNumberAxisTitle(const SingleNumberComparison &comparison, const QString &resultName);

// "Noise Rating Level = 57" followed by four blanks, no number where there is
// no level; for bands rated after a conversion from a weighting, then "Octave
// bands converted from A to Z weighting" with four blanks.
QString NoiseRatingFootnote(std::optional<qint32> level, const QString &convertedFrom = QString());
