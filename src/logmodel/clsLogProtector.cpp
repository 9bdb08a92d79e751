// What a hearing-protector comparison needs of a log.

#include "clsLog.h"

namespace {

// Exact, case-sensitive match, so a lower-case "a" or "c" weighting does not count.
bool isAorC(const QString &w)
{
    return w == QLatin1String("A") || w == QLatin1String("C");
}

} // namespace

// Needs both channels, one A-weighted and the other C-weighted, in either order; channel B alone
// is read from mFreqWeightB and only counts while it is on.
bool clsLog::IsHMLCalculateable() const
{
    const QString a = MeasuredFreqWeightA();
    return IsChannelBOn
        && ((a == QLatin1String("A") && mFreqWeightB == QLatin1String("C"))
            || (a == QLatin1String("C") && mFreqWeightB == QLatin1String("A")));
}

// True when either channel holds a C-weighted level: channel A as measured, or channel B while it
// is on.
bool clsLog::IsSNRCalculateable() const
{
    return MeasuredFreqWeightA() == QLatin1String("C") || (IsChannelBOn && mFreqWeightB == QLatin1String("C"));
}

bool clsLog::IsNRRCalculateable() const
{
    // Either channel weighted A or C is enough, so a single-channel log in A qualifies.
    return isAorC(MeasuredFreqWeightA()) || (IsChannelBOn && isAorC(mFreqWeightB));
}

// An empty string means no method fits. On Auto the first method both the log and the protector
// support wins, in the order tested. A named method is returned only when both support it. Any
// other mode or method name gives empty.
QString clsLog::HPDCalcMethodToUse(const clsOptions &objOptions, const clsHP &objHP) const
{
    const QString method = objOptions.HPDCalcMethod;
    const bool automatic = method == QLatin1String("Auto");
    if (objOptions.HPDCalc == clsOptions::eHPDModeEUHSE) {
        if (automatic) {
            if (IsOctaveLog() && objHP.HasOctaves())
                return QStringLiteral("Octave");
            if (IsHMLCalculateable() && objHP.HasHML())
                return QStringLiteral("HML");
            if (IsSNRCalculateable() && objHP.HasSNR())
                return QStringLiteral("SNR");
            return QString();
        }
        if (method == QLatin1String("HML"))
            return IsHMLCalculateable() && objHP.HasHML() ? QStringLiteral("HML") : QString();
        if (method == QLatin1String("SNR"))
            return IsSNRCalculateable() && objHP.HasSNR() ? QStringLiteral("SNR") : QString();
        return QString();
    }
    if (objOptions.HPDCalc == clsOptions::eHPDModeUSOSHA || objOptions.HPDCalc == clsOptions::eHPDModeUSNIOSH) {
        if (automatic) {
            if (IsOctaveLog() && objHP.HasOctavesUS())
                return QStringLiteral("Octave");
            if (IsNRRCalculateable() && objHP.HasNRR())
                return QStringLiteral("NRR");
            return QString();
        }
        if (method == QLatin1String("NRR"))
            return IsNRRCalculateable() && objHP.HasNRR() ? QStringLiteral("NRR") : QString();
        return QString();
    }
    return QString();
}

// The sign depends on which channel is A-weighted. For example, A measured in A at 85 and B in C
// at 90 gives 90 - 85 = 5.
float clsLog::HMLCMinusA() const
{
    if (!IsHMLCalculateable())
        return 0;
    const double a = double(LeqCumA(0).CalcValue());
    const double b = double(LeqCumB.CalcValue());
    return float(MeasuredFreqWeightA() == QLatin1String("A") ? b - a : a - b);
}

// Channel A is preferred when both channels could supply the weighting; 0 means no A-weighted
// level exists.
float clsLog::LeqFreqWA() const
{
    if (MeasuredFreqWeightA() == QLatin1String("A"))
        return LeqCumA(0).CalcValue();
    if (IsChannelBOn && mFreqWeightB == QLatin1String("A"))
        return LeqCumB.CalcValue();
    return 0;
}

float clsLog::LeqFreqWC() const
{
    if (MeasuredFreqWeightA() == QLatin1String("C"))
        return LeqCumA(0).CalcValue();
    if (IsChannelBOn && mFreqWeightB == QLatin1String("C"))
        return LeqCumB.CalcValue();
    return 0;
}

// The NRR channel is channel A whenever it was measured in A or C.
QString clsLog::FreqW_NRR() const
{
    const QString a = MeasuredFreqWeightA();
    if (isAorC(a))
        return a;
    if (IsChannelBOn && isAorC(mFreqWeightB))
        return mFreqWeightB;
    return QString();
}

// Picks the channel by the same test as FreqW_NRR, so the dose matches the weighting it reports.
float clsLog::DoseET_NRR() const
{
    if (isAorC(MeasuredFreqWeightA()))
        return mDoseETCumA.CalcValue();
    if (IsChannelBOn && isAorC(mFreqWeightB))
        return DoseETCumB.CalcValue();
    return 0;
}

float clsLog::DoseMT_NRR() const
{
    if (isAorC(MeasuredFreqWeightA()))
        return mDoseMTCumA.CalcValue();
    if (IsChannelBOn && isAorC(mFreqWeightB))
        return DoseMTCumB.CalcValue();
    return 0;
}

// Returns 0 when neither channel is weighted A or C, as IsNRRCalculateable reports.
float clsLog::Leq_NRR() const
{
    if (isAorC(MeasuredFreqWeightA()))
        return LeqCumA(0).CalcValue();
    if (IsChannelBOn && isAorC(mFreqWeightB))
        return LeqCumB.CalcValue();
    return 0;
}
