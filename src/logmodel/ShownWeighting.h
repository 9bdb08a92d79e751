#pragma once
// Channel A's band levels, the log's and its intervals', are held as measured,
// in the weighting they were measured in. They may be shown in another: a
// ShownWeighting turns a level held into the level shown. A band goes through
// the per-band correction out of the weighting measured and into the one
// shown; the overall Leq of the bands shown is the energy sum of those bands;
// an overall Lmin, Lmax or Ln, which no sum of band values stands for (the
// whole's minimum is no sum of the bands' minima), has none. Shown as
// measured, every level is the one held.
//
// An interval's exposure figures (its dose, LEP,d, LE and Pa²h) are A-weighted,
// as the whole log's are: while the bands of a log measured in another
// weighting are shown in A, they are those of the interval's level shown in A,
// under the log's rule over its logging interval; otherwise the interval's own
// (its meter's, where it holds them).
//
// It is a value of its own, made from the log once for a drawing, and may be
// read on any thread.

#include "BandShifts.h"
#include "LogInterval.h"

#include <QString>
#include <optional>

class clsLogShared;

class ShownWeighting {
public:
    // Levels shown as they are held.
    ShownWeighting() = default;
    // Levels held in `measured`, shown in `shown`, for the bands of a mode.
    ShownWeighting(const QString &measured, const QString &shown, const clsLogShared &shared);

    // Whether levels shown differ from those held.
    bool Converts() const { return !mShifts.empty(); }
    // What each band takes to be shown (empty when nothing is moved).
    const BandShifts &Shifts() const { return mShifts; }

    // A level of band 1 to the last band as shown; 0 (no level) stays 0.
    float Band(int band, float held) const
    {
        return Converts() && band >= 1 && band <= mLast ? ShiftedBand(held, mShifts[std::size_t(band)]) : held;
    }
    // A Leq at band 0 (the overall value) to the last band as shown; `held(b)`
    // gives the level held at band b.
    template <typename Held>
    float Level(int band, Held held) const
    {
        if (!Converts())
            return held(band);
        if (band == 0)
            return ShiftedEnergySum(mShifts, held);
        return Band(band, held(band));
    }
    // An Lmin, Lmax or Ln at band 0 to the last band as shown: the overall one
    // is none while the bands are shown in another weighting.
    template <typename Held>
    float Ln(int band, Held held) const
    {
        if (!Converts())
            return held(band);
        return band == 0 ? 0.0f : Band(band, held(band));
    }
    template <typename Held>
    float Extreme(int band, Held held) const
    {
        return Ln(band, held);
    }

    // The same for an interval's record.
    float Leq(const LogInterval &r, int band) const { return Level(band, [&r](int b) { return float(r.mObjLeqA[b]); }); }
    float Lmin(const LogInterval &r, int band) const
    {
        return Extreme(band, [&r](int b) { return float(r.mObjLminA[b]); });
    }
    float Lmax(const LogInterval &r, int band) const
    {
        return Extreme(band, [&r](int b) { return float(r.mObjLmaxA[b]); });
    }
    float Ln(const LogInterval &r, int position, int band) const
    {
        return Ln(band, [&r, position](int b) { return float(r.mObjLnA(b, position)); });
    }

    // An interval's exposure figures are those of its level shown (in A), under
    // this criterion and exchange rate over a logging interval of so many seconds.
    void ShowExposureOfLevelShown(qint16 criterion, qint16 exchange, qint32 intervalSeconds)
    {
        mExposure = ExposureRule{criterion, exchange, intervalSeconds};
    }
    // Whether an interval's exposure figures are those of its level shown.
    bool ShowsExposureOfLevel() const { return mExposure.has_value(); }
    // An interval's exposure figures at its overall level shown (Leq(r, 0)),
    // where they are those of that level; none where they are the interval's own.
    std::optional<IntervalExposure> ExposureShown(float levelShown) const
    {
        if (!mExposure)
            return std::nullopt;
        return ExposureOfIntervalLevel(levelShown, mExposure->criterion, mExposure->exchange, mExposure->seconds);
    }
    std::optional<IntervalExposure> ExposureShown(const LogInterval &r) const
    {
        return mExposure ? ExposureShown(Leq(r, 0)) : std::nullopt;
    }

private:
    struct ExposureRule {
        qint16 criterion = 0;
        qint16 exchange = 0;
        qint32 seconds = 0;
    };
    int mLast = 0;
    BandShifts mShifts;
    std::optional<ExposureRule> mExposure;
};
