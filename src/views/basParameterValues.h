#pragma once
// The one mapping from a display parameter (eLeq ... eTWA), a channel and a band
// to the value a log or one of its intervals holds, so that every chart and table
// can loop over parameter numbers.
//
// A parameter that has no value for the source and channel (an Ln value of
// channel B, the measured-time dose of an interval, a channel other than 1 or 2, a
// parameter outside 1 to 26, a band value of a source whose bands are not made
// yet) gives no value: the caller shows a gap, never an error. Nor has a figure
// of the whole log that it shows as none (held as 0: not worked out, no level):
// a whole log's figure is never a point or a bar at 0. An interval's held 0 is
// a value, as its cell in the intervals table shows it.

#include "LogInterval.h"
#include "ShownWeighting.h"
#include "clsValue.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class clsLog;
class clsLogInterval;

// The result of GetParameterValue on a log or an interval object: either the
// value object the source holds (so a change of its value in use changes the
// log), a value of its own (the overload flag, made anew on every call), or none.
class ParameterValue {
public:
    ParameterValue() = default;
    explicit ParameterValue(clsValue *held) : mHeld(held) {}
    explicit ParameterValue(const clsValue &own) : mOwn(own) {}

    bool HasValue() const { return mHeld || mOwn; }
    explicit operator bool() const { return HasValue(); }
    // Whether the value is the source's own object rather than one made for the call.
    bool IsHeld() const { return mHeld != nullptr; }

    clsValue &operator*() { return mHeld ? *mHeld : *mOwn; }
    const clsValue &operator*() const { return mHeld ? *mHeld : *mOwn; }
    clsValue *operator->() { return &**this; }
    const clsValue *operator->() const { return &**this; }

private:
    clsValue *mHeld = nullptr;
    std::optional<clsValue> mOwn;
};

// The value of `parameter` for `channel` (1 = A, 2 = B): the log's cumulative
// value when `interval` is null, else the interval's, as the log shows it
// (channel A's levels in the weighting its bands are shown in). `band` is a band label of
// the log ("1k", "31.5"; empty for the overall value) and is read only for the
// band-resolved values of channel A (Leq, Lmin, Lmax, Ln); a text that is no band
// label of the log's mode reads the overall value, as the log's band tables do.
// An interval not loaded has no value at all.
ParameterValue GetParameterValue(clsLog &log, clsLogInterval *interval, qint16 channel, qint16 parameter,
                                 const QString &band);

// An interval's channel-A Leq, Lmin, Lmax or Ln (`parameter`) at a band (0 to
// the interval's last band) as its log shows it: in the weighting `shown`
// (clsLog::ShownWeightingA), the interval's own value otherwise.
clsValue ShownIntervalLevel(const clsLogInterval &interval, const ShownWeighting &shown, qint16 parameter,
                            int band);

// An interval's channel-A LEP,d, dose, LE or Pa²h (`parameter`) as its log
// shows it: while the log shows its exposure figures of its levels in A
// (ShownWeighting::ExposureShown), the figure of the interval's level shown in
// A (0: none); otherwise the interval's own.
clsValue ShownIntervalExposure(const clsLogInterval &interval, const ShownWeighting &shown, qint16 parameter);

// The band index of a band label as GetParameterValue reads it (empty: 0).
int ParameterBandIndex(const clsLog &log, const QString &band);

// The same value read straight from a stored interval record, without building
// an interval object: what tables and charts of many intervals call for every
// cell. `bandIndex` comes from ParameterBandIndex, and `shown` from the log
// (clsLog::ShownWeightingA), each worked out once per drawing. The answer is
// a value of its own (the value in use as shown, and the value as read).
std::optional<clsValue> GetParameterValue(const LogInterval &record, qint16 channel, qint16 parameter,
                                          int bandIndex, const ShownWeighting &shown);
