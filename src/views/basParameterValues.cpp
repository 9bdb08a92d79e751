#include "basParameterValues.h"

#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsLogOptions.h"

namespace {

using P = clsLogOptions;

bool isLn(qint16 parameter) { return parameter >= P::eLn1 && parameter <= P::eLn10; }
qint16 lnPosition(qint16 parameter) { return qint16(parameter - P::eLn1 + 1); }

clsValue overloadValue(bool overloaded)
{
    clsValue v;
    v.setValue(overloaded ? -1.0f : 0.0f);
    return v;
}

ParameterValue held(clsValue &v) { return ParameterValue(&v); }

// An interval's level as the log shows it (ShownIntervalLevel): its own
// object while it shows it as it holds it, else the value shown instead (in
// the weighting shown), or none where the weighting shown has none of a level
// it holds: a gap in a chart and an empty cell in a copy. An interval's held
// 0 stays a 0, as its cell in the intervals table shows it.
ParameterValue asShown(clsValue &value, const clsValue &shown)
{
    if (shown.CalcValue() == value.CalcValue())
        return held(value);
    return shown.CalcValue() == 0 ? ParameterValue() : ParameterValue(shown);
}

// A figure of the whole log as the log shows it (clsLog::ShownLeqCumA,
// ShownLnCumA and the like; channel B's as held): none where it shows none, a
// figure held as 0 (not worked out: a zoom not recalculated, every interval
// left out, no level) as much as one the weighting shown has none of. None is
// a gap in a chart and an empty cell in a copy, never a point or a bar at 0.
ParameterValue wholeLog(clsValue &value, const clsValue &shown)
{
    return shown.CalcValue() == 0 ? ParameterValue() : asShown(value, shown);
}
ParameterValue wholeLog(clsValue &value)
{
    return wholeLog(value, value);
}

ParameterValue cumulativeA(clsLog &log, qint16 parameter, int band)
{
    switch (parameter) {
    case P::eLeq: return wholeLog(log.LeqCumA(band), log.ShownLeqCumA(band));
    case P::eLmin: return wholeLog(log.LminCumA(band), log.ShownLminCumA(band));
    case P::eLmax: return wholeLog(log.LmaxCumA(band), log.ShownLmaxCumA(band));
    case P::ePeak: return wholeLog(log.PeakCumA());
    case P::eLepdET: return wholeLog(log.LepdETCumA(), log.ShownLepdETCumA());
    case P::eLepdMT: return wholeLog(log.LepdMTCumA(), log.ShownLepdMTCumA());
    case P::eDoseET: return wholeLog(log.DoseETCumA(), log.ShownDoseETCumA());
    case P::eDoseMT: return wholeLog(log.DoseMTCumA(), log.ShownDoseMTCumA());
    case P::eDoseHour: return wholeLog(log.DoseHourA(), log.ShownDoseHourA());
    case P::eLtm3: return wholeLog(log.Ltm3CumA(), log.ShownLtm3CumA());
    case P::eLtm5: return wholeLog(log.Ltm5CumA(), log.ShownLtm5CumA());
    case P::eLe_Sel: return wholeLog(log.SELCumA(), log.ShownSELCumA());
    case P::ePa2Hr: return wholeLog(log.Pa2hCumA(), log.ShownPa2hCumA());
    case P::eOverload: return ParameterValue(overloadValue(log.IsLoggingOverLoaded));
    case P::eLAvg: return wholeLog(log.mObjLAvgCumA, log.ShownLAvgCumA());
    case P::eTWA: return wholeLog(log.mObjTWACumA, log.ShownTWACumA());
    default:
        if (isLn(parameter)) {
            const qint16 n = lnPosition(parameter);
            return wholeLog(log.LnCumA(n, band), log.ShownLnCumA(n, band));
        }
        return {};
    }
}

ParameterValue cumulativeB(clsLog &log, qint16 parameter)
{
    switch (parameter) {
    case P::eLeq: return wholeLog(log.LeqCumB);
    case P::eLmin: return wholeLog(log.LminCumB);
    case P::eLmax: return wholeLog(log.LmaxCumB);
    case P::ePeak: return wholeLog(log.PeakCumB);
    case P::eLepdET: return wholeLog(log.LepdETCumB);
    case P::eLepdMT: return wholeLog(log.LepdMTCumB);
    case P::eDoseET: return wholeLog(log.DoseETCumB);
    case P::eDoseMT: return wholeLog(log.DoseMTCumB);
    case P::eDoseHour: return wholeLog(log.DoseHourB);
    case P::eLe_Sel: return wholeLog(log.SELCumB);
    case P::ePa2Hr: return wholeLog(log.Pa2hCumB);
    case P::eOverload: return ParameterValue(overloadValue(log.IsLoggingOverLoaded));
    default: return {};
    }
}

// An interval's exposure figure as the log shows it (ShownIntervalExposure):
// its own object while it shows its own, else the figure of its level shown,
// none where that level has none.
ParameterValue intervalExposure(clsValue &value, const clsLogInterval &item, const ShownWeighting &shown,
                                qint16 parameter)
{
    if (!shown.ShowsExposureOfLevel())
        return held(value);
    const clsValue figure = ShownIntervalExposure(item, shown, parameter);
    return figure.CalcValue() == 0 ? ParameterValue() : ParameterValue(figure);
}

// Which figure of an interval's exposure a parameter is.
float IntervalExposure::*exposureFigure(qint16 parameter)
{
    switch (parameter) {
    case P::eLepdET: return &IntervalExposure::lepd;
    case P::eDoseET: return &IntervalExposure::dose;
    case P::eLe_Sel: return &IntervalExposure::sel;
    default: return &IntervalExposure::pa2h;
    }
}

ParameterValue intervalA(clsLogInterval &item, const ShownWeighting &shown, qint16 parameter, int band)
{
    switch (parameter) {
    case P::eLeq: return asShown(item.LeqA(band), ShownIntervalLevel(item, shown, parameter, band));
    case P::eLmin: return asShown(item.LminA(band), ShownIntervalLevel(item, shown, parameter, band));
    case P::eLmax: return asShown(item.LmaxA(band), ShownIntervalLevel(item, shown, parameter, band));
    case P::ePeak: return held(item.PeakA);
    case P::eLepdET: return intervalExposure(item.LepdA, item, shown, parameter);
    case P::eDoseET: return intervalExposure(item.DoseA, item, shown, parameter);
    case P::eLtm3: return held(item.Ltm3A);
    case P::eLtm5: return held(item.Ltm5A);
    case P::eLe_Sel: return intervalExposure(item.SELA, item, shown, parameter);
    case P::ePa2Hr: return intervalExposure(item.Pa2hA, item, shown, parameter);
    case P::eOverload: return ParameterValue(overloadValue(item.OverloadedA));
    default:
        if (isLn(parameter))
            return asShown(item.LnA(lnPosition(parameter), band), ShownIntervalLevel(item, shown, parameter, band));
        return {};
    }
}

ParameterValue intervalB(clsLogInterval &item, qint16 parameter)
{
    switch (parameter) {
    case P::eLeq: return held(item.LeqB);
    case P::eLmin: return held(item.LminB);
    case P::eLmax: return held(item.LmaxB);
    case P::ePeak: return held(item.PeakB);
    case P::eLepdET: return held(item.LepdB);
    case P::eDoseET: return held(item.DoseB);
    case P::eLe_Sel: return held(item.SELB);
    case P::ePa2Hr: return held(item.Pa2hB);
    case P::eOverload: return ParameterValue(overloadValue(item.OverloadedB));
    default: return {};
    }
}

bool takesBand(qint16 parameter)
{
    return parameter == P::eLeq || parameter == P::eLmin || parameter == P::eLmax || isLn(parameter);
}

clsValue recordValue(double inUse, double asRead)
{
    clsValue v;
    v.setValue(float(asRead));
    v.setCalcValue(float(inUse));
    return v;
}

// A record's level as shown (`shown`, of the level `held`): none, a gap in a
// chart and an empty cell, where the weighting shown has none of a level the
// record holds, never a 0.
std::optional<clsValue> recordLevel(double shown, double held, double asRead)
{
    if (float(shown) == 0 && float(held) != 0)
        return std::nullopt;
    return recordValue(shown, asRead);
}

// A record's exposure figure as the log shows it: of its level shown where the
// log shows its exposure figures so (none where that level has none), else
// its own.
std::optional<clsValue> recordExposure(const LogInterval &r, const ShownWeighting &shown, qint16 parameter,
                                       double inUse, double asRead)
{
    const std::optional<IntervalExposure> e = shown.ExposureShown(r);
    if (!e)
        return recordValue(inUse, asRead);
    const float figure = (*e).*exposureFigure(parameter);
    return figure == 0 ? std::nullopt : std::optional<clsValue>(recordValue(figure, asRead));
}

} // namespace

clsValue ShownIntervalExposure(const clsLogInterval &interval, const ShownWeighting &shown, qint16 parameter)
{
    const clsValue &own = parameter == P::eLepdET ? interval.LepdA
                        : parameter == P::eDoseET ? interval.DoseA
                        : parameter == P::eLe_Sel ? interval.SELA
                                                  : interval.Pa2hA;
    clsValue v = own;
    if (const std::optional<IntervalExposure> e =
            shown.ExposureShown(ShownIntervalLevel(interval, shown, P::eLeq, 0).CalcValue()))
        v.setCalcValue((*e).*exposureFigure(parameter));
    return v;
}

clsValue ShownIntervalLevel(const clsLogInterval &interval, const ShownWeighting &shown, qint16 parameter,
                            int band)
{
    using Level = const clsValue &(clsLogInterval::*)(const BandKey &) const;
    const auto shownOf = [&interval, &shown, band](Level value, bool summed) {
        clsValue v = (interval.*value)(band);
        const auto held = [&interval, value](int b) { return (interval.*value)(b).CalcValue(); };
        v.setCalcValue(summed ? shown.Level(band, held) : shown.Extreme(band, held));
        return v;
    };
    switch (parameter) {
    case P::eLeq: return shownOf(&clsLogInterval::LeqA, true);
    case P::eLmin: return shownOf(&clsLogInterval::LminA, false);
    case P::eLmax: return shownOf(&clsLogInterval::LmaxA, false);
    default: {
        const qint16 n = lnPosition(parameter);
        clsValue v = interval.LnA(n, band);
        v.setCalcValue(shown.Ln(band, [&interval, n](int b) { return interval.LnA(n, b).CalcValue(); }));
        return v;
    }
    }
}

int ParameterBandIndex(const clsLog &log, const QString &band)
{
    return band.isEmpty() ? 0 : log.e(band);
}

ParameterValue GetParameterValue(clsLog &log, clsLogInterval *interval, qint16 channel, qint16 parameter,
                                 const QString &band)
{
    // An interval not loaded has no values: a gap, never a 0.
    if ((channel != 1 && channel != 2) || (interval && interval->NotLoaded))
        return {};
    if (channel == 2)
        return interval ? intervalB(*interval, parameter) : cumulativeB(log, parameter);

    // Only the band-resolved values read the band; a band the source has no value
    // for is a gap like any other missing value.
    int index = 0;
    if (takesBand(parameter)) {
        index = ParameterBandIndex(log, band);
        const int last = interval ? interval->LastBand() : log.LastBand();
        if (index < 0 || index > last)
            return {};
    }
    return interval ? intervalA(*interval, log.ShownWeightingA(), parameter, index)
                    : cumulativeA(log, parameter, index);
}

std::optional<clsValue> GetParameterValue(const LogInterval &r, qint16 channel, qint16 parameter, int bandIndex,
                                          const ShownWeighting &shown)
{
    // An interval not loaded has no values: a gap, never a 0.
    if (r.NotLoaded)
        return std::nullopt;
    if (channel == 2) {
        switch (parameter) {
        case P::eLeq: return recordValue(r.LeqB, r.LeqBv);
        case P::eLmin: return recordValue(r.LminB, r.LminBv);
        case P::eLmax: return recordValue(r.LmaxB, r.LmaxBv);
        case P::ePeak: return recordValue(r.PeakB, r.PeakBv);
        case P::eLepdET: return recordValue(r.LepdB, r.LepdBv);
        case P::eDoseET: return recordValue(r.DoseB, r.DoseBv);
        case P::eLe_Sel: return recordValue(r.SELB, r.SELBv);
        case P::ePa2Hr: return recordValue(r.Pa2hB, r.Pa2hBv);
        case P::eOverload: return overloadValue(r.OverloadedB);
        default: return std::nullopt;
        }
    }
    if (channel != 1)
        return std::nullopt;
    if (takesBand(parameter) && (bandIndex < 0 || bandIndex >= BandValues::MaxBands))
        return std::nullopt;
    switch (parameter) {
    case P::eLeq: return recordLevel(shown.Leq(r, bandIndex), r.mObjLeqA[bandIndex], r.mObjLeqAv[bandIndex]);
    case P::eLmin: return recordLevel(shown.Lmin(r, bandIndex), r.mObjLminA[bandIndex], r.mObjLminAv[bandIndex]);
    case P::eLmax: return recordLevel(shown.Lmax(r, bandIndex), r.mObjLmaxA[bandIndex], r.mObjLmaxAv[bandIndex]);
    case P::ePeak: return recordValue(r.PeakA, r.PeakAv);
    case P::eLepdET: return recordExposure(r, shown, parameter, r.LepdA, r.LepdAv);
    case P::eDoseET: return recordExposure(r, shown, parameter, r.DoseA, r.DoseAv);
    case P::eLtm3: return recordValue(r.Ltm3A, r.Ltm3Av);
    case P::eLtm5: return recordValue(r.Ltm5A, r.Ltm5Av);
    case P::eLe_Sel: return recordExposure(r, shown, parameter, r.SELA, r.SELAv);
    case P::ePa2Hr: return recordExposure(r, shown, parameter, r.Pa2hA, r.Pa2hAv);
    case P::eOverload: return overloadValue(r.OverloadedA);
    default:
        if (isLn(parameter)) {
            const int n = lnPosition(parameter);
            return recordLevel(shown.Ln(r, n, bandIndex), r.mObjLnA(bandIndex, n), r.mObjLnAv(bandIndex, n));
        }
        return std::nullopt;
    }
}
