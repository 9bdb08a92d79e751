// Re-expressing channel A's band levels in another frequency weighting.

#include "clsLog.h"

#include "ShellServices.h"
#include "basAcoustics.h"
#include "basSoftwareByFirm.h"
#include "basShared.h"
#include "basStrings.h"

#include <array>
#include <cmath>
#include <utility>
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

namespace {

void shiftIfPresent(clsValue &v, float delta)
{
    if (v.CalcValue() != 0)
        v.setCalcValue(v.CalcValue() + delta);
}

} // namespace

void clsLog::AdjustFreqWeight(const QString &NewValue, bool bAdjustIntervals)
{
    const QString target = NormaliseFreqWeight(NewValue);
    if (target.isEmpty())
        return;
    const int last = objLogShared->LastBand();
    if (last == 0) {
        // A broadband level cannot be re-weighted: keep the weighting it was measured in.
        ShowMessage(LoadResStringEx(8601), MsgExclamation, gStrAppTitle);
        return;
    }
    const QString old = mFreqWeightA;
    if (target == old)
        return;
    // What is made of no bands (the peak, the overall Ln values) stays in the
    // weighting it was measured in, which the log remembers until its bands are
    // back in it. So do the overall values measured: a recalculation puts the
    // sums of the converted bands in their place, and they come back with the
    // bands.
    const bool leaving = !mMeasuredFreqWeightA;
    const bool returning = !leaving && *mMeasuredFreqWeightA == target;
    const QString exposureWeighting = ExposureFreqWeightA();
    if (leaving) {
        mMeasuredFreqWeightA = old;
        mMeasuredLeqA.Copy(LeqCumA(0));
        mMeasuredLminA.Copy(LminCumA(0));
        mMeasuredLmaxA.Copy(LmaxCumA(0));
    } else if (returning) {
        // A log converted by a version that kept no level measured worked its
        // dose and exposure out from the converted level: they are worked out
        // again in the weighting measured.
        if (mMeasuredLeqA.CalcValue() == 0)
            mExposureWeightingChanged = true;
        mMeasuredFreqWeightA.reset();
        LeqCumA(0).Copy(mMeasuredLeqA);
        LminCumA(0).Copy(mMeasuredLminA);
        LmaxCumA(0).Copy(mMeasuredLmaxA);
        for (clsValue *kept : {&mMeasuredLeqA, &mMeasuredLminA, &mMeasuredLmaxA})
            kept->setValue(0);
    }
    mFreqWeightA = target;
    if (ExposureFreqWeightA() != exposureWeighting)
        mExposureWeightingChanged = true;

    // Each band comes out of the old weighting, then goes into the new one.
    std::vector<std::array<float, 2>> deltas(std::size_t(last) + 1);
    for (int i = 1; i <= last; ++i) {
        const QString label = eStr(qint16(i));
        deltas[std::size_t(i)] = {FreqWeightToZ(old, label), -FreqWeightToZ(target, label)};
    }
    if (bAdjustIntervals) {
        for (qint32 k = 1; k <= LogIntervals.Count(); ++k) {
            // The measured values as the record holds them, not through the
            // interval object's 32-bit values.
            if (leaving && !std::as_const(LogIntervals).Record(k).NotLoaded)
                LogIntervals.Record(k).KeepMeasuredOverallA();
            clsLogInterval item = LogIntervals.Item(k);
            for (int i = 1; i <= last; ++i)
                for (const float delta : deltas[std::size_t(i)]) {
                    shiftIfPresent(item.LeqA(i), delta);
                    shiftIfPresent(item.LminA(i), delta);
                    shiftIfPresent(item.LmaxA(i), delta);
                    for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
                        shiftIfPresent(item.LnA(n, i), delta);
                }
            LogIntervals.Commit(item, k);
            if (returning)
                LogIntervals.Record(k).RestoreMeasuredOverallA();
        }
    }
    for (int i = 1; i <= last; ++i)
        for (const float delta : deltas[std::size_t(i)]) {
            shiftIfPresent(LeqCumA(i), delta);
            shiftIfPresent(LminCumA(i), delta);
            shiftIfPresent(LmaxCumA(i), delta);
            // A cumulative Ln of 0 is no value either: shifting it would make one up.
            for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
                if (mLnNumberA[std::size_t(n - 1)] != 0)
                    shiftIfPresent(LnCumA(n, i), delta);
        }
}

bool clsLog::exposureFromMeasured() const
{
    return mMeasuredFreqWeightA && mFreqWeightA != QLatin1String("A");
}

QString clsLog::ExposureFreqWeightA() const
{
    return exposureFromMeasured() ? *mMeasuredFreqWeightA : mFreqWeightA;
}

float clsLog::ExposureLeqA() const
{
    // A log converted before the level measured was kept (a file of an older
    // version) has none but its overall one.
    if (exposureFromMeasured() && mMeasuredLeqA.CalcValue() != 0)
        return mMeasuredLeqA.CalcValue();
    return LeqCumA(0).CalcValue();
}

float clsLog::MeasuredLeqA() const
{
    if (!mMeasuredFreqWeightA)
        return LeqCumA(0).CalcValue();
    if (mMeasuredLeqA.CalcValue() != 0)
        return mMeasuredLeqA.CalcValue();
    // Kept by no version before: the bands taken back into the weighting
    // measured and summed. A band of 0 was not measured and adds nothing.
    const int last = objLogShared ? objLogShared->LastBand() : 0;
    double energy = 0;
    for (int i = 1; i <= last; ++i)
        if (const float v = LeqCumAIn(i, *mMeasuredFreqWeightA); v != 0)
            energy += LevelToEnergy(double(v));
    return energy > 0 ? float(EnergyToLevel(energy)) : LeqCumA(0).CalcValue();
}

float clsLog::LeqCumAIn(int band, const QString &weighting) const
{
    float v = LeqCumA(band).CalcValue();
    if (weighting == mFreqWeightA)
        return v;
    // A level of 0 is no measurement: it stays 0, as AdjustFreqWeight leaves it.
    const QString label = eStr(qint16(band));
    for (const float delta : {FreqWeightToZ(mFreqWeightA, label), -FreqWeightToZ(weighting, label)})
        if (v != 0)
            v += delta;
    return v;
}
