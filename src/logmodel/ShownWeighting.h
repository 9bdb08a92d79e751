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
// It is a value of its own, made from the log once for a drawing, and may be
// read on any thread.

#include "BandShifts.h"
#include "LogInterval.h"

#include <QString>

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
            return EnergySumOfBands(mLast, [this, &held](int b) { return Band(b, held(b)); });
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

private:
    int mLast = 0;
    BandShifts mShifts;
};
