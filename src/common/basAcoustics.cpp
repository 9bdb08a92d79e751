/*
 * Works out noise dose, equivalent level, daily exposure, sound exposure level and Pa²h from one
 * another, each as a 32-bit float with 0 standing for none. Two dose rules sit side by side:
 * DoseFromLeq and LeqFromDose scale by ExchangeFactor, while the interval pair uses
 * InstrumentFactor, which puts 10 in place of it under a 3 dB rate. ExposureOfIntervalLevel turns
 * an interval's seconds into hours once and passes those hours to each formula.
 */
#include "basAcoustics.h"

#include "basNumbers.h"
#include "basShared.h"
#include "clsTime.h"

#include <cmath>

qint16 DoseExchangeRate(qint16 exchange)
{
    return exchange == 0 ? qint16(3) : exchange;
}

float ExchangeFactor(qint16 exchange)
{
    // With a 3 dB rate this is 3 / 0.30103, about 9.966, so each 3 dB above the criterion doubles
    // the dose.
    return float(double(DoseExchangeRate(exchange)) / std::log10(2.0));
}

bool DoseCriterion(qint16 criterion)
{
    return criterion != 0;
}

float DoseFromLeq(float leq, qint16 criterion, qint16 exchange, float hours)
{
    const float q = ExchangeFactor(exchange);
    if (leq == 0 || !DoseCriterion(criterion) || q == 0.0f)
        return 0;
    // Example: level 88, criterion 85, rate 3 and 8 hours give an exponent of about 0.301, which
    // doubles 12.5 × 8 = 100 to 200 %.
    const float exponent = float((double(leq) - double(criterion)) / double(q));
    return float(12.5 * double(hours) * std::pow(10.0, double(exponent)));
}

float LeqFromDose(double dosePercent, qint16 criterion, qint16 exchange, double hours)
{
    const float q = ExchangeFactor(exchange);
    if (!(dosePercent > 0) || !(hours > 0) || !DoseCriterion(criterion) || q == 0.0f)
        return 0;
    // Inverse example: 200 % over 8 hours is log10 2 × 9.966 = 3 dB above the criterion, so 88
    // against 85.
    const double r = double(criterion) + double(q) * std::log10(dosePercent / (12.5 * hours));
    return std::isfinite(r) ? float(r) : 0.0f;
}

namespace {

// The factor of an instrument's dose rule: 10 under 3 dB (energy), else q.
double InstrumentFactor(qint16 exchange)
{
    return DoseExchangeRate(exchange) == 3 ? 10.0 : double(ExchangeFactor(exchange));
}

} // namespace

float LoggingIntervalHours(qint32 seconds)
{
    // Example: 3725 s splits into 62 min 5 s, then into 1 h 2 min; the seconds become minutes, so
    // the part is about 2.083.
    qint32 s = seconds, m = 0, h = 0;
    if (s >= 60) {
        m = s / 60;
        s %= 60;
    }
    if (m >= 60) {
        h = m / 60;
        m %= 60;
    }
    const float part = float(double(s) / 60.0 + double(m));
    return HoursFromParts(h, part);
}

float LeqFromIntervalDose(double dosePercent, qint16 criterion, qint16 exchange, double hours)
{
    if (dosePercent == 0 || hours == 0 || !DoseCriterion(criterion))
        return 0;
    // The factor 10 differs slightly from 9.966: 200 % over 8 hours under 3 dB gives 85 + 3.01,
    // not 88.
    const double r = InstrumentFactor(exchange) * Log10(dosePercent / 100.0 * 8.0 / hours) + double(criterion);
    return (r < 0 || !std::isfinite(r)) ? 0.0f : float(r);
}

float IntervalDoseFromLeq(double leq, qint16 criterion, qint16 exchange, double hours)
{
    if (leq == 0 || !(hours > 0) || !DoseCriterion(criterion))
        return 0;
    const double d = 100.0 * hours / 8.0 * std::pow(10.0, (leq - double(criterion)) / InstrumentFactor(exchange));
    return std::isfinite(d) ? float(d) : 0.0f;
}

float DailyExposureOfLeq(float leq, double hours)
{
    if (leq == 0 || hours == 0)
        return 0;
    return float(10.0 * Log10(hours / 8.0) + double(leq));
}

float LepdFromLeq(float leq, float hours)
{
    const float r = DailyExposureOfLeq(leq, double(hours));
    return r < 0 ? 0.0f : r;
}

float SelFromLeq(float leq, double seconds)
{
    if (leq == 0)
        return 0;
    return float(double(leq) + 10.0 * Log10(seconds));
}

float Pa2hFromLeq(float leq, float hours)
{
    if (leq == 0)
        return 0;
    const float energy = float(std::pow(10.0, double(leq) / 10.0));
    return float(double(4E-10f) * double(hours) * double(energy));
}

IntervalExposure ExposureOfIntervalLevel(float leq, qint16 criterion, qint16 exchange, qint32 seconds)
{
    IntervalExposure e;
    if (leq == 0)
        return e;
    // Each figure is stored rounded as a file would hold it; a non-finite result becomes 0 (none).
    const auto held = [](float v) { return std::isfinite(v) ? AsFileHolds(v) : 0.0f; };
    const float hours = LoggingIntervalHours(seconds);
    e.dose = held(DoseFromLeq(leq, criterion, exchange, hours));
    e.pa2h = held(Pa2hFromLeq(leq, hours));
    e.sel = held(SelFromLeq(leq, double(seconds)));
    // An interval of no seconds gets no LEP,d and keeps 0.
    if (seconds != 0)
        e.lepd = held(LepdFromLeq(leq, hours));
    return e;
}

float TwaFromDose(float dosePercent, qint16 criterion, qint16 exchange)
{
    if (!(dosePercent > 0) || !DoseCriterion(criterion))
        return 0;
    // Example: 200 % under 3 dB gives 3 / ln 2 × ln 2 = 3 above the criterion.
    return float(double(DoseExchangeRate(exchange)) / std::log(2.0) * std::log(double(dosePercent) / 100.0)
                 + double(criterion));
}

double LevelToEnergy(double level)
{
    // 10^(L/10) as an exponential: the same value to the last bits or so, at
    // about half the cost of pow in the per-band energy sums.
    constexpr double kLn10Over10 = 0.23025850929940457;
    // The constant is ln 10 divided by 10.
    return std::exp(level * kLn10Over10);
}

double EnergyToLevel(double energy)
{
    return 10.0 * Log10(energy);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
namespace {
// The target attribute lets this one function use the AVX instruction without building the rest of
// the file for AVX.
__attribute__((target("avx"))) void zeroUpper()
{
    __builtin_ia32_vzeroupper();
}
} // namespace

void ClearUpperVectorState()
{
    // The static local checks the processor once per process; the instruction runs only where the
    // check finds AVX.
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        zeroUpper();
}
#else
void ClearUpperVectorState() {}
#endif
