// Which display parameters a log can offer, from what it holds.

#include "clsLog.h"

#include <algorithm>
#include <functional>

namespace {

using P = clsLogOptions::Parameter;

// Calls value for each band from 0 to last and stops at the first nonzero one; with last below 0
// no band is read and the answer is false.
bool anyBand(int last, const std::function<float(int)> &value)
{
    for (int b = 0; b <= last; ++b)
        if (value(b) != 0)
            return true;
    return false;
}

} // namespace

// For each channel (1 is A, 2 is B) and each parameter key, works out whether the cumulative chart
// (kind 1) and the interval chart (kind 2) offer it. The options template must allow it, and the
// log must hold a nonzero value for it, within the rules for the meter and the test location.
// LoadThreadFinished calls it once every load range has answered, so the stored cumulative values
// and intervals are the loaded ones.
void clsLog::SetPlottableValues()
{
    const clsLogOptions &templ = Options().objLogOptions();
    const bool brevan = IsBrevanMeter();
    const QString location = TestLocationType();
    // Both of these are false for any meter that is not a Brevan one, so for such a meter the test
    // location rules out no parameter.
    const bool atWork = brevan && location == NoiseAtWorkLocation();
    const bool environment = brevan && location == EnvironmentLocation();
    const int last = objLogShared->LastBand();

    // The first intervals that loaded, at most 10, which the interval chart's
    // rules look at: an interval missing (not loaded yet, or left out by a
    // range that could not be read) holds no values, and taken for one it hid
    // every level of the log. With none loaded, one empty interval stands for
    // them, so what needs no value of theirs is offered as before.
    constexpr std::size_t examined = 10;
    std::vector<clsLogInterval> intervals;
    // The snapshot is walked part by part, and part.first + i is the interval number of a part's
    // record i. A part with no records array is a stretch not in memory; inside a part, records
    // flagged NotLoaded are skipped too.
    const RecordSnapshot records = LogIntervals.Share();
    for (const RecordSnapshot::Part &part : records.parts()) {
        if (!part.records)
            continue;   // a stretch still to load, or that could not be loaded
        // For example, parts holding 6 loaded records and then 8 give the 6 and then the first 4
        // of the 8; the break below stops the walk at 10.
        for (qint32 i = 0; i < part.size && intervals.size() < examined; ++i)
            if (!(*part.records)[std::size_t(i)].NotLoaded)
                intervals.push_back(LogIntervals.Item(part.first + i));
        if (intervals.size() == examined)
            break;
    }
    // There are records counted but none loaded, so interval 1, which holds no values, stands in
    // as the single empty interval.
    if (intervals.empty() && LogIntervals.Count() != 0)
        intervals.push_back(LogIntervals.Item(1));

    for (qint16 chn = 1; chn <= 2; ++chn) {
        const bool a = chn == 1;
        // Keys past the named cases reach the default branch, which turns key - eLn1 + 1 into an
        // Ln number, so eLn1 becomes Ln 1.
        for (qint16 key = 1; key <= clsLogOptions::ParameterCount(); ++key) {
            // Cumulative chart.
            bool cumulative = false;
            if (templ.Plottable(chn, 1, key)) {
                switch (key) {
                case P::eLeq:
                    cumulative = a ? anyBand(last, [this](int b) { return LeqCumA(b).CalcValue(); })
                                   : LeqCumB.CalcValue() != 0;
                    break;
                case P::eLmin:
                    cumulative = !brevan && (a ? anyBand(last, [this](int b) { return LminCumA(b).CalcValue(); })
                                               : LminCumB.CalcValue() != 0);
                    break;
                case P::eLmax:
                    cumulative = !atWork && (a ? anyBand(last, [this](int b) { return LmaxCumA(b).CalcValue(); })
                                               : LmaxCumB.CalcValue() != 0);
                    break;
                case P::ePeak:
                    cumulative = (a ? mPeakCumA : PeakCumB).CalcValue() != 0;
                    break;
                case P::eLepdET:
                    cumulative = !environment && (a ? mLepdETCumA : LepdETCumB).CalcValue() != 0;
                    break;
                case P::eLepdMT:
                    cumulative = !environment && (a ? mLepdMTCumA : LepdMTCumB).CalcValue() != 0;
                    break;
                // The dose parameters need no stored value. Channel A offers them unless the log
                // is an environment one or a zoomed Brevan one. Channel B also needs channel B on
                // and a meter that is not a Brevan one.
                case P::eDoseET:
                case P::eDoseMT:
                case P::eDoseHour:
                    cumulative = !(brevan && IsZoomed) && !environment && (a || (IsChannelBOn && !brevan));
                    break;
                case P::eLtm3:
                    cumulative = a && !brevan && mLtm3CumA.CalcValue() != 0;
                    break;
                case P::eLtm5:
                    cumulative = a && !brevan && mLtm5CumA.CalcValue() != 0;
                    break;
                case P::eLe_Sel:
                    cumulative = !atWork && (a ? mSELCumA : SELCumB).CalcValue() != 0;
                    break;
                case P::ePa2Hr:
                    cumulative = !(brevan && IsZoomed) && !environment
                        && (a || (Pa2hCumB.CalcValue() != 0 && IsChannelBOn && !brevan));
                    break;
                // Overload is offered on the cumulative chart whenever the template allows it,
                // whatever the log holds.
                case P::eOverload:
                    cumulative = true;
                    break;
                case P::eLAvg:
                    cumulative = !atWork && mObjLAvgCumA.CalcValue() != 0;
                    break;
                case P::eTWA:
                    cumulative = !atWork && mObjTWACumA.CalcValue() != 0;
                    break;
                default:   // Ln 1 to 10
                    cumulative = !atWork && IsLnCumulativeValid(chn, qint16(key - P::eLn1 + 1));
                    break;
                }
            }
            objLogOptions.setPlottable(chn, 1, key, cumulative);
            // Only a parameter taken away is unplotted here; one that is offered keeps its plotted
            // flag as it was. Interval chart flags are never unplotted by this method.
            if (!cumulative)
                objLogOptions.setIsPlotted(chn, 1, key, false);

            // Interval chart: the first intervals decide.
            bool interval = false;
            // A log with no intervals offers nothing on the interval chart, whatever the template
            // allows.
            if (LogIntervals.Count() != 0 && templ.Plottable(chn, 2, key)) {
                for (const clsLogInterval &item : intervals) {
                    bool hit = false;
                    switch (key) {
                    case P::eLeq:
                        hit = a ? anyBand(last, [&item](int b) { return item.LeqA(b).CalcValue(); })
                                : item.LeqB.CalcValue() != 0;
                        break;
                    case P::eLmin:
                        hit = !brevan && (a ? anyBand(last, [&item](int b) { return item.LminA(b).CalcValue(); })
                                            : item.LminB.CalcValue() != 0);
                        break;
                    case P::eLmax:
                        hit = !atWork && (a ? anyBand(last, [&item](int b) { return item.LmaxA(b).CalcValue(); })
                                            : item.LmaxB.CalcValue() != 0);
                        break;
                    case P::ePeak:
                        hit = (a ? item.PeakA : item.PeakB).CalcValue() != 0;
                        break;
                    case P::eLepdET:
                        hit = a ? !environment && item.LepdA.CalcValue() != 0
                                : !brevan && item.LepdB.CalcValue() != 0;
                        break;
                    // LEP,d(MT), dose over the measured time and dose per hour are never offered
                    // on the interval chart.
                    case P::eLepdMT:
                    case P::eDoseMT:
                    case P::eDoseHour:
                        hit = false;
                        break;
                    case P::eDoseET:
                        hit = !brevan && (a || IsChannelBOn);
                        break;
                    case P::eLtm3:
                        hit = a && !brevan && item.Ltm3A.CalcValue() != 0;
                        break;
                    case P::eLtm5:
                        hit = a && !brevan && item.Ltm5A.CalcValue() != 0;
                        break;
                    case P::eLe_Sel:
                        hit = !atWork && (a ? item.SELA : item.SELB).CalcValue() != 0;
                        break;
                    case P::ePa2Hr:
                        hit = !brevan && (a ? item.Pa2hA : item.Pa2hB).CalcValue() != 0;
                        break;
                    case P::eOverload:
                        // This depends on FirmwareVersion alone, so every interval examined gives
                        // the same answer.
                        hit = FirmwareVersion > 1.0f;
                        break;
                    case P::eLAvg:
                    case P::eTWA:
                        hit = true;
                        break;
                    default:   // Ln 1 to 10
                        hit = !atWork && IsLnValid(chn, qint16(key - P::eLn1 + 1));
                        break;
                    }
                    // The first examined interval that gives the parameter is enough, and the
                    // intervals after it are not looked at. If none gives it, the parameter is not
                    // offered.
                    if (hit) {
                        interval = true;
                        break;
                    }
                }
            }
            objLogOptions.setPlottable(chn, 2, key, interval);
        }
    }
}
