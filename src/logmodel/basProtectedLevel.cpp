#include "basProtectedLevel.h"

#include "basAcoustics.h"
#include "basShared.h"
#include "clsHP.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <array>
#include <cmath>

namespace {

// The log's octave levels 1 to 10 (31.5 Hz to 16 kHz) from channel A's bands.
std::array<float, 11> octaveLevels(const clsLog &log)
{
    std::array<float, 11> L{};
    if (log.Mode() == clsLog::modeFullOctave()) {
        for (int i = 1; i <= 10; ++i)
            L[std::size_t(i)] = log.LeqCumA(i + 1).CalcValue();
    } else if (log.Mode() == clsLog::modeThirdOctave()) {
        for (int i = 1; i <= 10; ++i) {
            double energy = 0;
            for (int j = 1; j <= 3; ++j)
                energy += std::pow(10.0, double(log.LeqCumA(3 * i + j).CalcValue()) / 10.0);
            L[std::size_t(i)] = float(10.0 * Log10(energy));
        }
    }
    return L;
}

float octaveMethod(const clsHP &hp, const clsLog &log, bool usSet, qint32 code)
{
    const std::array<float, 11> L = octaveLevels(log);
    const double m = code == 1 ? 2.0 : code == 3 ? 1.0 : 0.0;
    double sum = 0;
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        const float mean = usSet ? hp.MeanUS(k) : hp.Mean(k);
        if (mean == 0)
            continue;
        const float sd = usSet ? hp.SDUS(k) : hp.SD(k);
        const double apv = double(mean) - m * double(sd);
        sum += std::pow(10.0, (double(L[std::size_t(k + 1)]) - apv) / 10.0);
    }
    double p = 10.0 * Log10(sum);
    if (code == 2)
        p += 4;
    return float(p);
}

float hmlMethod(const clsHP &hp, const clsLog &log, qint32 code)
{
    const double d = double(log.HMLCMinusA());
    const double H = hp.High, M = hp.Medium, Lo = hp.Low;
    const float pnr = float(d <= 2 ? M - (H - M) / 4.0 * (d - 2) : M - (M - Lo) / 8.0 * (d - 2));
    float level = float(double(log.LeqFreqWA()) - double(pnr));
    if (code == 2)
        level += 4;
    return level;
}

float snrMethod(const clsHP &hp, const clsLog &log, qint32 code)
{
    float level;
    if (log.FreqWeightA() == QLatin1String("C"))
        level = float(double(log.LeqCumA(0).CalcValue()) - double(hp.SNR));
    else if (log.IsChannelBOn && log.FreqWeightB() == QLatin1String("C"))
        level = float(double(log.LeqCumB.CalcValue()) - double(hp.SNR));
    else
        return -1;
    if (code == 2)
        level += 4;
    return level;
}

float nrrMethod(const clsHP &hp, const clsLog &log, const clsOptions &options)
{
    // OSHA halves the labelled rating; NIOSH derates earmuffs by 25 % and
    // earplugs by 50 %.
    double f = 0.5;
    if (options.HPDCalc != clsOptions::eHPDModeUSOSHA)
        f = hp.GetTipeStr() == QLatin1String("Earmuff") ? 0.75 : 0.5;
    const QString w = log.FreqW_NRR();
    if (w.isEmpty())
        return -1;
    const double dose = double(log.DoseMT_NRR());
    const double c = w == QLatin1String("C") ? 0.0 : 7.0;
    const double hours = double(log.getTime(QStringLiteral("h"), true, true));
    // Without a dose or a measured time there is no average to protect from.
    if (!(dose > 0) || !(hours > 0))
        return -1;
    const float dose8 = float(dose * 8.0 / hours);
    const float twa = TwaFromDose(dose8, log.Criterion, log.Exchange);
    return float(double(twa) - (double(hp.NRR) - c) * f);
}

} // namespace

float APL_PAR_ENL(const clsHP &objHP, const clsLog &objLog, const clsOptions &objOptions, qint32 iCorrectionFactor)
{
    const QString method = objLog.HPDCalcMethodToUse(objOptions, objHP);
    if ((iCorrectionFactor == 1 || iCorrectionFactor == 3) && method != QLatin1String("Octave"))
        return -1;
    if (method == QLatin1String("Octave"))
        // Under the US rules the method is chosen on the US octave set, so the sum reads it too.
        return octaveMethod(objHP, objLog, objOptions.IsUSHPDMode(), iCorrectionFactor);
    if (method == QLatin1String("HML"))
        return hmlMethod(objHP, objLog, iCorrectionFactor);
    if (method == QLatin1String("SNR"))
        return snrMethod(objHP, objLog, iCorrectionFactor);
    if (method == QLatin1String("NRR"))
        return nrrMethod(objHP, objLog, objOptions);
    return -1;
}
