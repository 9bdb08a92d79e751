/*
 * Works out what the hearing-protector comparison draws from a log, a protector and the options.
 * It produces the per-octave bars with and without protection and the overall levels, the
 * single-number inputs with their protected level, and the colour and limit warning a protected
 * level is rated with.
 */
#include "basHPDComparison.h"

#include "AppError.h"
#include "basShared.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <cmath>

OctaveComparison CompareOctaves(const clsLog &objLog, const clsHP &objHP, const clsOptions &objOptions,
                                qint32 iCorrectionFactor)
{
    OctaveComparison result;
    result.Levels = LogOctaveLevelsA(objLog);
    const bool usSet = objOptions.IsUSHPDMode();
    // Protector band k sits in octave slot k + 1 of Levels, so band 1 reads slot 2.
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        const float mean = usSet ? objHP.MeanUS(k) : objHP.Mean(k);
        // A band with a zero mean gets no row, so Rows can skip bands.
        if (mean == 0)
            continue;
        OctaveComparisonRow row;
        row.Band = k;
        row.Label = clsHP::BandLabel(k);
        row.Without = result.Levels[std::size_t(k + 1)];
        // Code 2's 4 dB belongs to the overall level, not to the bars.
        const double with = double(row.Without) - AssumedProtection(objHP, k, usSet, iCorrectionFactor);
        // For example, 80 dB without protection less 25 dB of assumed protection gives 55; a
        // result below 0 is held as 0.
        row.With = with < 0 ? 0.0f : float(with);
        result.Rows.push_back(row);
    }
    const OctaveLevels unweighted = LogOctaveLevelsZ(objLog);
    // An octave of 0 was not measured and adds nothing; none measured, no level.
    double energy = 0;
    for (std::size_t i = 1; i <= 10; ++i)
        if (unweighted[i] != 0)
            energy += std::pow(10.0, double(unweighted[i]) / 10.0);
    // For example, two octaves at 80 dB give 10 lg(2·10^8), about 83.0 dB; no measured octave
    // gives 0.
    result.Unprotected = energy > 0 ? 10.0 * Log10(energy) : 0.0;
    result.Protected = OctaveProtectedLevel(result.Levels, objHP, usSet, iCorrectionFactor);
    return result;
}

std::vector<float> SingleNumberComparison::LevelBars() const
{
    // The method is matched exactly, so any other method, such as "Octave", draws no level bars.
    if (Method == QLatin1String("HML"))
        return {LeqA, LeqC};
    if (Method == QLatin1String("SNR"))
        return {LeqC};
    if (Method == QLatin1String("NRR"))
        return {LeqNRR};
    return {};
}

SingleNumberComparison CompareBySingleNumber(const clsLog &objLog, const clsHP &objHP, const clsOptions &objOptions,
                                             qint32 iCorrectionFactor)
{
    SingleNumberComparison c;
    c.Method = objLog.HPDCalcMethodToUse(objOptions, objHP);
    c.LeqA = objLog.LeqFreqWA();
    c.LeqC = objLog.LeqFreqWC();
    c.High = objHP.High;
    c.Medium = objHP.Medium;
    c.Low = objHP.Low;
    c.SNR = objHP.SNR;
    c.NRR = objHP.NRR;
    c.NRRWeighting = objLog.FreqW_NRR();
    c.LeqNRR = objLog.Leq_NRR();
    c.DoseNRR = objLog.DoseMT_NRR();
    c.TWA8 = objLog.TWA8CumA();
    // Any other exception is not caught here and passes to the caller.
    try {
        c.Protected = APL_PAR_ENL(objHP, objLog, objOptions, iCorrectionFactor);
    } catch (const AppError &) {
        // A protector of a type the rule cannot derate: not calculable, as the
        // protector list shows it.
        c.Protected = std::nullopt;
    }
    return c;
}

RatingColour ProtectedLevelColour(std::optional<float> level)
{
    if (!level)
        return {0, 0, 0};
    // The boundaries 70, 75 and 80 dB are included in the range on their side: 80 is orange, 80.1
    // is red, and 64.9 is red.
    if (*level >= 70 && *level <= 75)
        return {0, 255, 0};
    if ((*level >= 65 && *level < 70) || (*level > 75 && *level <= 80))
        return {255, 165, 0};
    return {255, 0, 0};
}

bool ExceedsLimitValue(std::optional<float> level)
{
    // A level of exactly 87 does not warn.
    return level && *level > 87;
}
