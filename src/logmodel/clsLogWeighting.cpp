// Channel A's band levels shown in another frequency weighting than measured.

#include "clsLog.h"

#include "ShellServices.h"
#include "basAcoustics.h"
#include "basNumbers.h"
#include "basSoftwareByFirm.h"
#include "basShared.h"
#include "basStrings.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// What to add to a level weighted A or C to get the unweighted (Z) level, per
// nominal third-octave band from 12.5 Hz to 20 kHz: minus the standard A and C
// weighting curves, to one decimal as they are tabulated.
struct Correction {
    const char *band;
    float a;
    float c;
};
const std::array<Correction, 33> kCorrections = {{
    {"12.5", 63.4f, 11.2f}, {"16", 56.7f, 8.5f},   {"20", 50.5f, 6.2f},   {"25", 44.7f, 4.4f},
    {"31.5", 39.4f, 3.0f},  {"40", 34.6f, 2.0f},   {"50", 30.2f, 1.3f},   {"63", 26.2f, 0.8f},
    {"80", 22.5f, 0.5f},    {"100", 19.1f, 0.3f},  {"125", 16.1f, 0.2f},  {"160", 13.4f, 0.1f},
    {"200", 10.9f, 0.0f},   {"250", 8.6f, 0.0f},   {"315", 6.6f, 0.0f},   {"400", 4.8f, 0.0f},
    {"500", 3.2f, 0.0f},    {"630", 1.9f, 0.0f},   {"800", 0.8f, 0.0f},   {"1k", 0.0f, 0.0f},
    {"1.25k", -0.6f, 0.0f}, {"1.6k", -1.0f, 0.1f}, {"2k", -1.2f, 0.2f},   {"2.5k", -1.3f, 0.3f},
    {"3.15k", -1.2f, 0.5f}, {"4k", -1.0f, 0.8f},   {"5k", -0.5f, 1.3f},   {"6.3k", 0.1f, 2.0f},
    {"8k", 1.1f, 3.0f},     {"10k", 2.5f, 4.4f},   {"12.5k", 4.3f, 6.2f}, {"16k", 6.6f, 8.5f},
    {"20k", 9.3f, 11.2f},
}};

} // namespace

float FreqWeightToZ(const QString &weighting, const QString &band)
{
    for (const Correction &c : kCorrections) {
        if (band == QLatin1String(c.band)) {
            if (weighting == QLatin1String("A"))
                return c.a;
            if (weighting == QLatin1String("C"))
                return c.c;
            return 0;
        }
    }
    return 0;
}

bool clsLog::ShowFreqWeightA(const QString &weighting)
{
    const QString target = NormaliseFreqWeight(weighting);
    if (target.isEmpty())
        return false;
    if (objLogShared->LastBand() == 0) {
        // A broadband level has no bands to show in another weighting.
        ShowMessage(LoadResStringEx(8601), MsgExclamation, gStrAppTitle);
        return false;
    }
    const QString shown = target == mFreqWeightA ? QString() : target;
    if (shown == mShownFreqWeightA)
        return false;
    mShownFreqWeightA = shown;
    askForExchangeLevelInA();
    emit LogValuesChanged();
    return true;
}

ShownWeighting clsLog::ShownWeightingA() const
{
    ShownWeighting weighting(mFreqWeightA, FreqWeightA(), *objLogShared);
    if (ExposureFromShownA())
        weighting.ShowExposureOfLevelShown(Criterion, Exchange, Interval);
    return weighting;
}

bool clsLog::energyRule() const
{
    return DoseExchangeRate(Exchange) == 3;
}

BandShifts clsLog::shiftsForDosesInA() const
{
    if (energyRule() || mFreqWeightA == QLatin1String("A"))
        return {};
    return ShownWeighting(mFreqWeightA, QStringLiteral("A"), *objLogShared).Shifts();
}

void clsLog::askForExchangeLevelInA()
{
    if (!ExposureFromShownA() || energyRule() || mExchangeLeqA.inARate == Exchange)
        return;
    // Intervals missing leave no level to work out; a log without intervals is
    // one level throughout (see ShownDoseLevelA). A pass asked for or running
    // works the level out with the rest.
    if (IntervalsIncomplete || (LogIntervals.Count() == 0 && !IntervalsToCome()) || mRecalc != Recalculation::Idle)
        return;
    RecalcAsk levels;
    levels.mode = 2;
    levels.open = true;
    levels.levelsInA = true;
    ask(levels);
}

void clsLog::takeExchangeLevelInA(const CumulativeResults &cumulative)
{
    if (!cumulative.ExchangeLevelInAWorkedOut)
        return;
    mExchangeLeqA.inA = cumulative.ExchangeLeqAInA;
    mExchangeLeqA.inARate = Exchange;
}

clsValue clsLog::shownLevel(const std::vector<clsValue> &values, const BandKey &varKey, bool summed) const
{
    const int b = bandIndex(varKey);
    clsValue shown = values[std::size_t(b)];
    if (IsFreqWeightAConverted()) {
        const ShownWeighting weighting = ShownWeightingA();
        const auto held = [&values](int i) { return values[std::size_t(i)].CalcValue(); };
        shown.setCalcValue(summed ? weighting.Level(b, held) : weighting.Extreme(b, held));
    }
    return shown;
}

float clsLog::LeqCumAIn(int band, const QString &weighting) const
{
    const float v = LeqCumA(band).CalcValue();
    if (weighting == mFreqWeightA)
        return v;
    const QString label = eStr(qint16(band));
    return ShiftedBand(v, {FreqWeightToZ(mFreqWeightA, label), -FreqWeightToZ(weighting, label)});
}

void clsLog::takeBandsBack(const QString &convertedTo, const std::array<std::optional<float>, 3> &kept)
{
    const int last = objLogShared->LastBand();
    const ShownWeighting back(convertedTo, mFreqWeightA, *objLogShared);
    if (!back.Converts())
        return;
    mBandsToTakeBack = back.Shifts();
    const bool anyKept = kept[0] || kept[1] || kept[2];
    std::vector<clsValue> *stores[] = {&mLeqCumA, &mLminCumA, &mLmaxCumA};
    for (int k = 0; k < 3; ++k) {
        std::vector<clsValue> &store = *stores[k];
        for (int b = 1; b <= last; ++b)
            store[std::size_t(b)].setValue(back.Band(b, store[std::size_t(b)].CalcValue()));
        clsValue &overall = store[0];
        if (anyKept)
            overall.setValue(kept[std::size_t(k)].value_or(0.0f));
        else if (overall.CalcValue() != 0)
            overall.setValue(EnergySumOfBands(last, [&store](int b) { return store[std::size_t(b)].CalcValue(); }));
    }
    // A band's Ln moved with its band; the overall Ln never did.
    for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
        for (int b = 1; b <= last && mLnNumberA[std::size_t(n - 1)] != 0; ++b) {
            clsValue &v = LnCumA(n, b);
            v.setValue(back.Band(b, v.CalcValue()));
        }
}

bool clsLog::ExposureFromShownA() const
{
    return IsFreqWeightAConverted() && FreqWeightA() == QLatin1String("A");
}

float clsLog::ExposureLeqA() const
{
    return ExposureFromShownA() ? ShownLeqCumA(0).CalcValue() : LeqCumA(0).CalcValue();
}

float clsLog::ShownDoseLevelA() const
{
    if (!ExposureFromShownA())
        return DoseLevel(true);
    // Under an exchange rate of 3 dB the level is the Leq of the bands shown,
    // as it is for a log without intervals, one level throughout. Under
    // another, the exchange-rate average of the intervals' own levels in A, as
    // the last pass worked it out from their bands: none where an interval has
    // no bands, or until it is worked out (a shift of the whole log's average
    // by its A less its measured level would be exact only if every interval
    // had the same spectrum).
    if (energyRule() || (LogIntervals.Count() == 0 && !IntervalsToCome()))
        return ShownLeqCumA(0).CalcValue();
    return mExchangeLeqA.inARate == Exchange ? mExchangeLeqA.inA : 0.0f;
}

clsLog::Exposure clsLog::exposureOfShownA() const
{
    // Each figure is none for a level of none (basAcoustics): no level the
    // doses are of, no dose and no TWA (the exposures of the energy Leq stand).
    Exposure e;
    const float leq = ShownLeqCumA(0).CalcValue();
    const auto held = [](float v) { return std::isfinite(v) ? AsFileHolds(v) : 0.0f; };
    const float level = ShownDoseLevelA();
    const float et = objLogOptions.ExposureTime;
    const std::optional<float> hours = measuredTime("h");
    const std::optional<float> seconds = measuredTime("s");
    if (hours && *hours > 0) {
        e.doseMT = held(DoseFromLeq(level, Criterion, Exchange, *hours));
        e.doseHour = held(float(double(e.doseMT) / double(*hours)));
        e.lepdMT = held(LepdFromLeq(leq, *hours));
    }
    if (et > 0) {
        e.lepdET = held(LepdFromLeq(leq, et));
        e.doseET = hours && *hours > 0 ? held(float(double(e.doseMT) * double(et) / double(*hours)))
                                       : held(DoseFromLeq(level, Criterion, Exchange, et));
    }
    if (seconds && *seconds > 0)
        e.sel = held(SelFromLeq(leq, double(*seconds)));
    // Hand-held meters state their exposure over the exposure time.
    if (IsTaveraMeter() ? et > 0 : hours && *hours > 0)
        e.pa2h = held(Pa2hFromLeq(leq, IsTaveraMeter() ? et : *hours));
    e.twa = held(TwaFromDose(e.doseET, Criterion, Exchange));
    return e;
}

clsValue clsLog::shownExposure(const clsValue &held, float Exposure::*figure) const
{
    clsValue shown = held;
    if (ExposureFromShownA())
        shown.setCalcValue(exposureOfShownA().*figure);
    return shown;
}

float clsLog::ShownTWA8CumA() const
{
    if (!ExposureFromShownA())
        return TWA8CumA();
    const float dose = exposureOfShownA().doseMT;
    const float hours = LogLengthKept(QStringLiteral("h"));
    if (!(hours > 0))
        return 0;
    return TwaFromDose(float(8.0 / double(hours) * double(dose)), Criterion, Exchange);
}
