#include "basProtectedLevel.h"

#include "basAcoustics.h"
#include "basShared.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The log's channel-A octave levels re-expressed in `target` ("A" or "Z"), or
// in the weighting the log is shown in when `target` is empty. Each band (each
// third, before the thirds are summed) is moved out of the weighting measured,
// then into the target. The log itself never changes.
OctaveLevels octaveLevels(const clsLog &log, const QString &target)
{
    OctaveLevels L{};
    const QString weighting = target.isEmpty() ? log.FreqWeightA() : target;
    auto level = [&](int band) { return log.LeqCumAIn(band, weighting); };
    if (log.Mode() == clsLog::modeFullOctave()) {
        for (int i = 1; i <= 10; ++i)
            L[std::size_t(i)] = level(i + 1);
    } else if (log.Mode() == clsLog::modeThirdOctave()) {
        for (int i = 1; i <= 10; ++i)
            L[std::size_t(i)] = SumOfThirds(level(3 * i + 1), level(3 * i + 2), level(3 * i + 3));
    }
    return L;
}

} // namespace

OctaveLevels LogOctaveLevels(const clsLog &log)
{
    return octaveLevels(log, QString());
}

OctaveLevels LogOctaveLevelsZ(const clsLog &log)
{
    return octaveLevels(log, QStringLiteral("Z"));
}

OctaveLevels LogOctaveLevelsA(const clsLog &log)
{
    return octaveLevels(log, QStringLiteral("A"));
}

std::optional<float> LogLevelA(const clsLog &log)
{
    const float measured = log.LeqFreqWA();
    if (measured != 0)
        return measured;
    if (!log.IsOctaveLog())
        return std::nullopt;
    // An octave of 0 was not measured and adds nothing.
    double energy = 0;
    const OctaveLevels levels = LogOctaveLevelsA(log);
    for (std::size_t i = 1; i < levels.size(); ++i)
        if (levels[i] != 0)
            energy += LevelToEnergy(double(levels[i]));
    if (!(energy > 0))
        return std::nullopt;
    return float(EnergyToLevel(energy));
}

bool HasLevelToProtectFrom(const clsLog &log)
{
    if (log.IsChannelBOn && log.LeqCumB.CalcValue() != 0)
        return true;
    for (int band = 0; band <= log.LastBand(); ++band)
        if (log.LeqCumA(band).CalcValue() != 0)
            return true;
    return false;
}

float SumOfThirds(float lower, float centre, float upper)
{
    // A third that reads 0 was not measured: it adds nothing, and an octave
    // of three such thirds reads 0 too rather than 10 lg 3.
    double energy = 0;
    for (const float v : {lower, centre, upper})
        if (v != 0)
            energy += std::pow(10.0, double(v) / 10.0);
    return energy > 0 ? float(10.0 * Log10(energy)) : 0.0f;
}

double AssumedProtection(const clsHP &objHP, qint16 k, bool usSet, qint32 iCorrectionFactor)
{
    const double m = iCorrectionFactor == 1 ? 2.0 : iCorrectionFactor == 3 ? 1.0 : 0.0;
    const float mean = usSet ? objHP.MeanUS(k) : objHP.Mean(k);
    const float sd = usSet ? objHP.SDUS(k) : objHP.SD(k);
    return double(mean) - m * double(sd);
}

namespace {

bool hasAnyMean(const clsHP &objHP, bool usSet)
{
    for (qint16 k = 1; k <= clsHP::BandCount; ++k)
        if ((usSet ? objHP.MeanUS(k) : objHP.Mean(k)) != 0)
            return true;
    return false;
}

} // namespace

std::optional<float> OctaveProtectedLevel(const OctaveLevels &levels, const clsHP &objHP, bool usSet,
                                          qint32 iCorrectionFactor)
{
    if (std::all_of(levels.begin(), levels.end(), [](float level) { return level == 0; }))
        return std::nullopt;
    double sum = 0;
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        const float mean = usSet ? objHP.MeanUS(k) : objHP.Mean(k);
        const float level = levels[std::size_t(k + 1)];
        // An octave without a level adds nothing, not the energy of 0 dB.
        if (mean == 0 || level == 0)
            continue;
        const double apv = AssumedProtection(objHP, k, usSet, iCorrectionFactor);
        sum += std::pow(10.0, (double(level) - apv) / 10.0);
    }
    // Levels only in octaves the protector has no mean for: nothing the
    // protector is rated against reaches the ear, and no level is worked out
    // (a protector without any mean draws its comparison at 0 dB still).
    if (!(sum > 0) && hasAnyMean(objHP, usSet))
        return std::nullopt;
    double p = 10.0 * Log10(sum);
    if (iCorrectionFactor == 2)
        p += 4;
    return float(p);
}

namespace {

std::optional<float> hmlMethod(const clsHP &hp, const clsLog &log, qint32 code)
{
    if (log.LeqFreqWA() == 0 || log.LeqFreqWC() == 0)
        return std::nullopt;
    const double d = double(log.HMLCMinusA());
    const double H = hp.High, M = hp.Medium, Lo = hp.Low;
    const float pnr = float(d <= 2 ? M - (H - M) / 4.0 * (d - 2) : M - (M - Lo) / 8.0 * (d - 2));
    float level = float(double(log.LeqFreqWA()) - double(pnr));
    if (code == 2)
        level += 4;
    return level;
}

std::optional<float> snrMethod(const clsHP &hp, const clsLog &log, qint32 code)
{
    // The C-weighted level measured: channel A's as measured, whatever weighting
    // its bands are shown in, else channel B's.
    if (!log.IsSNRCalculateable() || log.LeqFreqWC() == 0)
        return std::nullopt;
    float level = float(double(log.LeqFreqWC()) - double(hp.SNR));
    if (code == 2)
        level += 4;
    return level;
}

std::optional<float> nrrMethod(const clsHP &hp, const clsLog &log, const clsOptions &options)
{
    // OSHA halves the labelled rating; NIOSH derates earmuffs by 25 % and
    // earplugs by 50 %.
    double f = 0.5;
    if (options.HPDCalc != clsOptions::eHPDModeUSOSHA)
        f = hp.GetTipeStr() == QLatin1String("Earmuff") ? 0.75 : 0.5;
    const QString w = log.FreqW_NRR();
    if (w.isEmpty())
        return std::nullopt;
    const double dose = double(log.DoseMT_NRR());
    const double c = w == QLatin1String("C") ? 0.0 : 7.0;
    // The 8-hour average of the time kept: its dose over the length kept, so a
    // range left out does not count as silence.
    const double hours = double(log.LogLengthKept(QStringLiteral("h")));
    // Without a dose or a measured time there is no average to protect from.
    if (!(dose > 0) || !(hours > 0))
        return std::nullopt;
    const float dose8 = float(dose * 8.0 / hours);
    const float twa = TwaFromDose(dose8, log.Criterion, log.Exchange);
    // No average under no criterion (none, held as 0): no level to take the
    // rating from.
    if (twa == 0)
        return std::nullopt;
    return float(double(twa) - (double(hp.NRR) - c) * f);
}

} // namespace

std::optional<float> APL_PAR_ENL(const clsHP &objHP, const clsLog &objLog, const clsOptions &objOptions,
                                 qint32 iCorrectionFactor)
{
    const QString method = objLog.HPDCalcMethodToUse(objOptions, objHP);
    if ((iCorrectionFactor == 1 || iCorrectionFactor == 3) && method != QLatin1String("Octave"))
        return std::nullopt;
    if (method == QLatin1String("Octave"))
        // The protected level is an A-weighted level: the assumed protection comes
        // off each A-weighted octave band, as the comparison chart draws them. Under
        // the US rules the method is chosen on the US octave set, so the sum reads
        // it too.
        return OctaveProtectedLevel(LogOctaveLevelsA(objLog), objHP, objOptions.IsUSHPDMode(), iCorrectionFactor);
    if (method == QLatin1String("HML"))
        return hmlMethod(objHP, objLog, iCorrectionFactor);
    if (method == QLatin1String("SNR"))
        return snrMethod(objHP, objLog, iCorrectionFactor);
    if (method == QLatin1String("NRR"))
        return nrrMethod(objHP, objLog, objOptions);
    return std::nullopt;
}
