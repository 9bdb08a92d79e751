// Recalculation of a log's cumulative values.

#include "clsLog.h"

#include "AppError.h"
#include "ShellServices.h"
#include "basAcoustics.h"
#include "basNumbers.h"
#include "basShared.h"
#include "basShownText.h"
#include "basStrings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A value worked out that no number a level holds (an overflowed dose) is no
// value, as a data file holding it reads back: never one shown or kept that a
// save cannot write. One that is kept as a file holds it, so what is worked
// out from it is the same once the file is saved and opened again.
float worked(float v)
{
    return std::isfinite(v) ? AsFileHolds(v) : 0.0f;
}

} // namespace

std::optional<float> clsLog::measuredTime(const char *unit) const
{
    // One rule, whether the intervals are in yet or not: the time the
    // instrument measured where it gave one, else the intervals by the logging
    // interval, else (no intervals) the header's start to end. A time that
    // nothing tells is not known, never a known 0: the values the log holds (a
    // meter's own) stay then. A known 0 (every interval left out) is one.
    if (MeasurementTimeFromInstrument == 0) {
        if (IntervalsHeld() != 0) {
            if (Interval <= 0)
                return std::nullopt;
        } else {
            try {
                if (headerSeconds() == 0)
                    return std::nullopt;
            } catch (const AppError &) {
                return std::nullopt;
            }
        }
    }
    try {
        return getTime(QLatin1String(unit), false, true);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

float clsLog::DoseLevel(bool bChannelA) const
{
    const float leq = bChannelA ? LeqCumA(0).CalcValue() : LeqCumB.CalcValue();
    // A log without an exchange rate (an old dose meter's) takes its dose from
    // its intervals' doses, as the meter counted them, not from its Leq.
    if (Exchange == 3 || (LogIntervals.Count() == 0 && !IntervalsToCome()))
        return leq;
    if (mExchangeLeqRate == Exchange) {
        const float level = bChannelA ? mExchangeLeqA.held : mExchangeLeqB;
        return level != 0 ? level : leq;
    }
    // Not worked out from the intervals yet (a log read from a file, its
    // intervals perhaps still to load): the dose it holds over the measured time
    // is theirs, and the level is the one that gives it.
    const float dose = bChannelA ? mDoseMTCumA.CalcValue() : DoseMTCumB.CalcValue();
    const std::optional<float> hours = measuredTime("h");
    const float level = hours ? LeqFromDose(double(dose), Criterion, Exchange, double(*hours)) : 0.0f;
    return level != 0 ? level : leq;
}

float clsLog::CalcDose(bool bChannelA, bool bExposureTime) const
{
    const clsValue &target = bChannelA ? (bExposureTime ? mDoseETCumA : mDoseMTCumA)
                                       : (bExposureTime ? DoseETCumB : DoseMTCumB);
    if (!mWorking.force && target.CalcValue() != 0)
        return std::max(target.CalcValue(), 0.0f);
    const float leq = DoseLevel(bChannelA);
    const std::optional<float> measured = measuredTime("h");
    if (!bExposureTime) {
        // No measured time known: the dose the log holds (a meter's own) stays.
        if (!measured)
            return target.CalcValue();
        return DoseFromLeq(leq, Criterion, Exchange, *measured);
    }
    // The dose over the exposure time is the dose over the measured time the log
    // holds, spread over the exposure time: one sum, whatever the exchange rate
    // (a dose the log holds that is no formula's of its level, an instrument's,
    // stays in proportion too).
    const float hours = objLogOptions.ExposureTime;
    if (measured && *measured > 0) {
        const clsValue &held = bChannelA ? mDoseMTCumA : DoseMTCumB;
        if (held.CalcValue() > 0)
            return float(double(held.CalcValue()) * double(hours) / double(*measured));
    }
    if (measured && *measured > 0)
        return float(double(DoseFromLeq(leq, Criterion, Exchange, *measured)) * double(hours) / double(*measured));
    return DoseFromLeq(leq, Criterion, Exchange, hours);
}

float clsLog::CalcDoseHour(bool bChannelA) const
{
    const clsValue &target = bChannelA ? mDoseHourA : DoseHourB;
    if (!mWorking.force && target.CalcValue() != 0)
        return target.CalcValue();
    const float dose = bChannelA ? mDoseMTCumA.CalcValue() : DoseMTCumB.CalcValue();
    const std::optional<float> hours = measuredTime("h");
    if (!hours)
        return target.CalcValue();
    return *hours == 0 ? 0.0f : float(double(dose) / double(*hours));
}

float clsLog::CalcLeqFromLepd(bool bChannelA) const
{
    const clsValue &target = bChannelA ? LeqCumA(0) : LeqCumB;
    if (!mWorking.force && target.CalcValue() != 0)
        return std::max(target.CalcValue(), 0.0f);
    // The exposure over the measured time: that of the intervals as the last
    // recalculation added it up, or the meter's own; files of older versions
    // hold it as the LEP,d over the exposure time only.
    float lepd = bChannelA ? mLepdMTCumA.CalcValue() : LepdMTCumB.CalcValue();
    if (lepd == 0)
        lepd = bChannelA ? mLepdETCumA.CalcValue() : LepdETCumB.CalcValue();
    const std::optional<float> hours = measuredTime("h");
    // Every interval left out: no time measured, no level over it.
    if (hours && *hours == 0)
        return 0;
    // No exposure, no level: 0 less the measured time's share is no level either.
    if (!hours || *hours == 0 || lepd == 0)
        return target.CalcValue();
    const double r = double(lepd) - 10.0 * Log10(double(*hours) / 8.0);
    return r < 0 ? 0.0f : float(r);
}

float clsLog::CalcLepd(bool bChannelA, bool bExposureTime) const
{
    const clsValue &target = bChannelA ? (bExposureTime ? mLepdETCumA : mLepdMTCumA)
                                       : (bExposureTime ? LepdETCumB : LepdMTCumB);
    if (!mWorking.force && target.CalcValue() != 0)
        return std::max(target.CalcValue(), 0.0f);
    const float leq = bChannelA ? LeqCumA(0).CalcValue() : LeqCumB.CalcValue();
    const std::optional<float> hours = bExposureTime ? std::optional<float>(objLogOptions.ExposureTime)
                                                     : measuredTime("h");
    if (!hours || (bExposureTime && *hours == 0))
        return target.CalcValue();
    // Every interval left out: no time measured, no exposure over it.
    return LepdFromLeq(leq, *hours);
}

float clsLog::CalcPa2h(bool bChannelA) const
{
    const clsValue &target = bChannelA ? mPa2hCumA : Pa2hCumB;
    if (!mWorking.force && target.CalcValue() != 0)
        return target.CalcValue();
    const float leq = bChannelA ? LeqCumA(0).CalcValue() : LeqCumB.CalcValue();
    // Hand-held meters state their exposure over the exposure time.
    const std::optional<float> hours = IsTaveraMeter() ? std::optional<float>(objLogOptions.ExposureTime)
                                                       : measuredTime("h");
    if (!hours || (IsTaveraMeter() && *hours == 0))
        return target.CalcValue();
    return Pa2hFromLeq(leq, *hours);
}

float clsLog::CalcSEL(bool bChannelA) const
{
    const clsValue &target = bChannelA ? mSELCumA : SELCumB;
    if (!mWorking.force && target.CalcValue() != 0)
        return target.CalcValue();
    const float leq = bChannelA ? LeqCumA(0).CalcValue() : LeqCumB.CalcValue();
    const std::optional<float> seconds = measuredTime("s");
    if (!seconds)
        return target.CalcValue();
    if (*seconds == 0)
        return 0;
    return SelFromLeq(leq, double(*seconds));
}

float clsLog::CalcTWACumA() const
{
    const QString weighting = MeasuredFreqWeightA();
    if (weighting != QLatin1String("A") && weighting != QLatin1String("C"))
        return 0;
    return TwaFromDose(mDoseETCumA.CalcValue(), Criterion, Exchange);
}

float clsLog::TWA8CumA() const
{
    const QString weighting = MeasuredFreqWeightA();
    if (weighting != QLatin1String("A") && weighting != QLatin1String("C"))
        return 0;
    const float dose = mDoseMTCumA.CalcValue();
    // No dose, no average, and no length to ask for: a log whose end is not
    // known has none that a time can hold.
    if (!(dose > 0))
        return 0;
    // The dose is that of the time kept: spread over the length kept, not over a
    // length that counts the ranges left out as silence.
    const float hours = LogLengthKept(QStringLiteral("h"));
    if (!(hours > 0))
        return 0;
    const float dose8 = float(8.0 / double(hours) * double(dose));
    return TwaFromDose(dose8, Criterion, Exchange);
}

bool clsLog::Warn() const
{
    // Counted from its file while they are still to load: a data file's log is
    // asked about as it opens, as a log of any other format is.
    const qint32 count = IntervalsHeld();
    switch (Mode()) {
    case 0: return count > 1000;
    case 1: return count > 500;
    case 2: return count > 300;
    default: return false;
    }
}

qint16 clsLog::CumulativeFrqsToRecalc() const
{
    const qint16 last = objLogShared->LastBand();
    if (mWorking.force)
        return last;
    if (mSELCumA.CalcValue() == 0 || mLepdETCumA.CalcValue() == 0 || mDoseETCumA.CalcValue() == 0
        || mPeakCumA.CalcValue() == 0)
        return last;
    for (int i = last; i >= 0; --i)
        if (LeqCumA(i).CalcValue() == 0 || LminCumA(i).CalcValue() == 0 || LmaxCumA(i).CalcValue() == 0)
            return last;
    if (IsChannelBOn) {
        for (const clsValue *v : {&SELCumB, &LepdETCumB, &DoseETCumB, &PeakCumB, &LeqCumB, &LminCumB, &LmaxCumB})
            if (v->CalcValue() == 0)
                return 0;
    }
    return -1;
}

void clsLog::RecalcValues(qint32 iCalcMode, RecalcReason reason)
{
    // What the request means is decided now, from what the log is now: never
    // when it comes to run.
    RecalcAsk request;
    request.mode = iCalcMode;
    // Modes 0, 3 and 4 are forced (every value worked out afresh), 1 and 2 are
    // not; any other mode is as forced as the request before it.
    if (iCalcMode == 0 || iCalcMode == 3 || iCalcMode == 4)
        mBlnForce = true;
    else if (iCalcMode == 1 || iCalcMode == 2)
        mBlnForce = false;
    request.force = mBlnForce;
    request.open = reason == RecalcReason::Open;
    if (mFiguresRead && choicesAreTheReadings()) {
        if (reason == RecalcReason::Choice) {
            // The log given the choices it was read with again shows the
            // figures read, not figures worked out afresh in their place.
            giveBackFiguresRead();
            // Opened without a recalculation, its figures read have no level
            // of its intervals in A for the doses shown in A.
            askForExchangeLevelInA();
            return;
        }
        // The figures of the log as read worked out afresh: from now on they
        // are worked out whatever the choices.
        mFiguresRead.reset();
    }
    ask(request);
}

void clsLog::ask(const RecalcAsk &request)
{
    // Intervals that could not be loaded have no values: worked out without them,
    // the log's values would be those of part of it. It keeps the values it has,
    // and the user is told.
    if (request.mode != 0 && IntervalsIncomplete && LogIntervals.Count() != 0) {
        mAsked.clear();
        if (!RecalcThread)
            mRecalc = Recalculation::Idle;
        SetStatusPanel(QStringLiteral("Error"),
                       ReplaceIfPresent(LoadResStringEx(19126), QStringLiteral("^"), ShownName(Name)));
        EnableMenusAndButtons(-1);
        return;
    }
    if (request.mode == 0) {
        // A new exposure time works on the cumulative values alone: at once,
        // and again on the values of every pass still to answer.
        WorkOutExposureTimeValues();
        if (mRecalc == Recalculation::Idle)
            mWorking = request;
        else if (mAsked.empty() || mAsked.back().mode != 0)
            mAsked.push_back(request);
        emit LogValuesChanged();
        return;
    }
    // While the intervals are still to come, a recalculation now would work
    // without them, or from the records not loaded in their place, and its
    // records would then replace the ranges loaded meanwhile: it waits for the
    // last range, so that a log opened shows what it showed when it was saved.
    if (IntervalsToCome()) {
        mAsked.push_back(request);
        mRecalc = Recalculation::WaitingForIntervals;
        EnableMenusAndButtons(-1);
        return;
    }
    workOut(request);
}

void clsLog::workOut(const RecalcAsk &request)
{
    if (LogIntervals.Count() != 0) {
        // A pass running is for choices the log no longer has: this one takes
        // its place (the requests waiting after it stay).
        startBackgroundRecalc(request);
        return;
    }
    mWorking = request;
    if (request.mode == 1) {
        runNextAsked();
        return;
    }
    // Without intervals the overall values come from the bands: an energy sum of
    // the non-zero bands, for Lmin and Lmax as for Leq, where the log has none.
    // Otherwise the values measured stay: an energy sum of the bands' maxima (or
    // minima) is no maximum (or minimum) of the whole.
    const int last = objLogShared->LastBand();
    std::vector<clsValue> *stores[] = {&mLeqCumA, &mLminCumA, &mLmaxCumA};
    for (std::vector<clsValue> *store : stores) {
        clsValue &overall = band(*store, 0);
        if (overall.CalcValue() != 0)
            continue;
        if (const float sum = EnergySumOfBands(last, [this, store](int i) { return band(*store, i).CalcValue(); });
            sum != 0)
            overall.setCalcValue(worked(sum));
    }
    completeRecalcProcess();
    // Worked out at once, as a pass answers: one the user asked for changed
    // what the file holds; the open's did not.
    if (!request.open)
        MarkEdited();
    runNextAsked();
    emit LogValuesChanged();
}

void clsLog::runNextAsked()
{
    // Records of a range that failed are not loaded: recalculating would put
    // values worked out from them in place of the log's own.
    if (IntervalsIncomplete && LogIntervals.Count() != 0) {
        mAsked.clear();
        mRecalc = Recalculation::Idle;
        EnableMenusAndButtons(-1);
        return;
    }
    const auto pass = std::find_if(mAsked.begin(), mAsked.end(), [](const RecalcAsk &r) { return r.mode != 0; });
    if (pass == mAsked.end()) {
        // Only new exposure times left: applied to the values the passes brought.
        if (!mAsked.empty()) {
            mWorking = mAsked.back();
            WorkOutExposureTimeValues();
        }
        mAsked.clear();
        mRecalc = Recalculation::Idle;
        return;
    }
    const RecalcAsk next = *pass;
    // A new exposure time before the pass is in the values it works out.
    mAsked.erase(mAsked.begin(), pass + 1);
    // Handlers run from the event loop: a failure here is reported, never
    // thrown (a worker that cannot be made has said so in the status bar).
    try {
        workOut(next);
    } catch (const AppError &) {
        mAsked.clear();
        mRecalc = Recalculation::Idle;
    }
}

// A new exposure time asked beside the open's pass was worked out at once when
// it was given: it leaves nothing of the user's to wait for.
bool clsLog::WaitsOnlyForTheOpensRecalculation() const
{
    if (mRecalc != Recalculation::WaitingForIntervals)
        return false;
    const auto exposureTime = [](const RecalcAsk &r) { return r.mode == 0; };
    const auto pass = std::find_if_not(mAsked.begin(), mAsked.end(), exposureTime);
    return pass != mAsked.end() && pass->open && std::all_of(pass + 1, mAsked.end(), exposureTime);
}

bool clsLog::OnlyTheOpensRecalculation() const
{
    const auto exposureTime = [](const RecalcAsk &r) { return r.mode == 0; };
    return WaitsOnlyForTheOpensRecalculation()
        || (mRecalc == Recalculation::Running && mWorking.open
            && std::all_of(mAsked.begin(), mAsked.end(), exposureTime));
}

void clsLog::WorkOutExposureTimeValues()
{
    // No time kept, no exposure over any time: nothing to spread.
    if (everyIntervalLeftOut())
        return;
    const RecalcAsk working = std::exchange(mWorking, RecalcAsk{0, true, false});
    mLepdETCumA.setCalcValue(worked(CalcLepd(true, true)));
    mDoseETCumA.setCalcValue(meterOrWorked(keepsMeterDoseET(), meterDoseET(), worked(CalcDose(true, true))));
    if (IsBrevanMeter()) {
        LepdETCumB.setCalcValue(0);
        DoseETCumB.setCalcValue(0);
    } else {
        LepdETCumB.setCalcValue(worked(CalcLepd(false, true)));
        DoseETCumB.setCalcValue(worked(CalcDose(false, true)));
    }
    // Everything else reckoned over the exposure time follows it: the TWA
    // of the new dose, and the hand-held meters' Pa²h.
    if (IsTaveraMeter()) {
        mPa2hCumA.setCalcValue(worked(CalcPa2h(true)));
        if (IsChannelBOn)
            Pa2hCumB.setCalcValue(worked(CalcPa2h(false)));
    }
    mObjTWACumA.setCalcValue(worked(CalcTWACumA()));
    // A pass running keeps its own request.
    if (mRecalc == Recalculation::Running)
        mWorking = working;
}

void clsLog::startBackgroundRecalc(const RecalcAsk &ask)
{
    mWorking = ask;
    mRecalc = Recalculation::Running;
    EnableMenusAndButtons(-1);
    RecalcRequest request;
    request.iCumulativeFrqs = CumulativeFrqsToRecalc();
    IntervalWorkerPtr worker;
    try {
        worker = CreateIntervalWorker();
    } catch (const AppError &e) {
        // Without a worker nothing will ever answer: the log is idle again, so
        // the commands come back, and says why.
        RecalcThread.reset();
        ++mRecalcJob;
        mAsked.clear();
        mRecalc = Recalculation::Idle;
        EnableMenusAndButtons(-1);
        SetStatusPanel(QStringLiteral("Error"), ThreadErrorText(qint32(e.number()), e.description(), 0));
        throw;
    }
    // Releasing a worker still running cancels its job.
    RecalcThread = std::move(worker);
    IntervalWorker *w = RecalcThread.get();
    // Only the newest recalculation's answer reaches the log. Its number tells it
    // apart: an answer already on its way when its worker was let go must not pass
    // for that of a later worker made at the same address.
    const quint64 job = ++mRecalcJob;
    connect(w, &IntervalWorker::ThreadRecalcResults, this,
            [this, job](const IntervalRecords &records, const CumulativeResults &cumulative) {
                if (job == mRecalcJob && RecalcThread)
                    RecalcThreadResults(records, cumulative);
            });
    connect(w, &IntervalWorker::ThreadError, this,
            [this, job](qint32 number, const QString &description, qint16 line) {
                if (job == mRecalcJob && RecalcThread)
                    RecalcThreadError(number, description, line);
            });
    // The records go to the worker shared, not copied: the store copies a run
    // before writing into it while the worker still reads it.
    request.PrevLogIntervals = LogIntervals.Share();
    mRecalcGeneration = LogIntervals.Generation();
    request.iCalcMode = qint16(ask.mode);
    request.iMode = Mode();
    request.bChannelBOn = IsChannelBOn;
    // The ranges as the tables read them: a text that is no range is passed over
    // here as there, instead of failing the whole recalculation.
    request.colCutIntervals = LogIntervals.CutRanges().Texts();
    request.bIntervalsToBeIncluded = LogIntervals.IntervalsToBeIncluded;
    request.iInterval = Interval;
    request.iCriterion = Criterion;
    request.iExchange = Exchange;
    request.bIsDoseMeter = IsOldDoseMeter();
    if (request.bIsDoseMeter) {
        // A log never read (made in code) takes its own rule as its meter's,
        // as a file without that record does when it is read.
        TakeReading();
        request.iMeterCriterion = mReading->meterCriterion;
        request.iMeterExchange = mReading->meterExchange;
        request.bMeterDosesHeld = mReading->meterDoses;
    }
    request.bForce = ask.force;
    request.bKeepBrevanMachineValues = KeepBrevanMachineValues();
    request.shiftsToA = shiftsForDosesInA();
    if (ask.levelsInA) {
        request.iCalcMode = 2;
        request.bExchangeLevelInAOnly = true;
    }
    RecalcThread->RecalcIntervals(std::move(request));
}

void clsLog::WorkOutWhatTheCompactLayoutLeavesOut()
{
    // As CompleteRecalcProcess works them out: channel A's dose over the exposure
    // time and LEP,d over the measured time, and channel B's values from its
    // levels. What the layout holds stays as read.
    if (everyIntervalLeftOut())
        return;
    if (!KeepBrevanMachineValues() || mDoseETCumA.CalcValue() == 0)
        mDoseETCumA.setCalcValue(worked(CalcDose(true, true)));
    mLepdMTCumA.setCalcValue(worked(CalcLepd(true, false)));
    WorkOutChannelBFromItsLevels();
}

void clsLog::WorkOutChannelBFromItsLevels()
{
    if (!IsChannelBOn || everyIntervalLeftOut())
        return;
    const bool brevan = IsBrevanMeter();
    LepdETCumB.setCalcValue(worked(brevan ? 0.0f : CalcLepd(false, true)));
    LepdMTCumB.setCalcValue(worked(brevan ? 0.0f : CalcLepd(false, false)));
    SELCumB.setCalcValue(worked(CalcSEL(false)));
    Pa2hCumB.setCalcValue(worked(CalcPa2h(false)));
    DoseMTCumB.setCalcValue(worked(CalcDose(false, false)));
    DoseETCumB.setCalcValue(worked(brevan ? 0.0f : CalcDose(false, true)));
    DoseHourB.setCalcValue(worked(brevan ? 0.0f : CalcDoseHour(false)));
}

void clsLog::WorkOutWhatNoFileHolds()
{
    mObjTWACumA.setCalcValue(worked(CalcTWACumA()));
}

void clsLog::TakeDoseMeterLepdFromLevel()
{
    if (!IsOldDoseMeter())
        return;
    const float leq = LeqCumA(0).CalcValue();
    const float hours = objLogOptions.ExposureTime;
    if (leq > 0 && hours > 0)
        mLepdETCumA.setCalcValue(worked(LepdFromLeq(leq, hours)));
}

void clsLog::CompleteRecalcProcess()
{
    completeRecalcProcess();
    emit LogValuesChanged();
}

void clsLog::completeRecalcProcess()
{
    // Every interval left out leaves no time measured: no figure is worked out
    // over it, whatever the log showed before (a level of none would still give
    // a dose or an exposure over the exposure time).
    if (everyIntervalLeftOut())
        clearFiguresOfTheTimeKept();
    else
        workOutSingleValues(true);
    if (mWorking.mode == 3 || mWorking.mode == 4)
        SetPlottableValues();
    // Only a recalculation that had the intervals worked them out: one made while
    // they are still to load leaves them as the file holds them.
    if (mWorking.mode == 4 && !IntervalsToCome())
        FullyCalculated = true;
}

void clsLog::clearFiguresOfTheTimeKept()
{
    for (std::vector<clsValue> *store : {&mLeqCumA, &mLminCumA, &mLmaxCumA})
        for (clsValue &v : *store)
            v.setCalcValue(0);
    for (clsValue *v : {&mPeakCumA, &mDoseETCumA, &mDoseMTCumA, &mDoseHourA, &mLepdETCumA, &mLepdMTCumA, &mSELCumA,
                        &mPa2hCumA, &mObjTWACumA, &LeqCumB, &LminCumB, &LmaxCumB, &PeakCumB, &DoseETCumB,
                        &DoseMTCumB, &LepdETCumB, &LepdMTCumB, &SELCumB, &DoseHourB, &Pa2hCumB})
        v->setCalcValue(0);
    mExchangeLeqA = ExchangeLevelsA{0, 0, Exchange};
    mExchangeLeqB = 0;
    mExchangeLeqRate = Exchange;
}

void clsLog::workOutSingleValues(bool channelB)
{
    // An old dose meter's level is its exposure over the measured time; its LEP,d
    // over the exposure time then comes from that level over the log's exposure
    // time, as any log's does (not the measured time's LEP,d under its name).
    if (IsOldDoseMeter())
        LeqCumA(0).setCalcValue(worked(CalcLeqFromLepd(true)));
    mLepdETCumA.setCalcValue(worked(CalcLepd(true, true)));
    mLepdMTCumA.setCalcValue(worked(CalcLepd(true, false)));
    mSELCumA.setCalcValue(worked(CalcSEL(true)));
    // The dose over the measured time first: the one over the exposure time is
    // that dose spread over the exposure time.
    mDoseMTCumA.setCalcValue(worked(CalcDose(true, false)));
    // A Brevan meter's own value, as it gave it, where the log is the one it
    // measured: none (0) is worked out as any log's is.
    const bool keep = KeepBrevanMachineValues();
    mPa2hCumA.setCalcValue(meterOrWorked(keep, meterPa2h(), worked(CalcPa2h(true))));
    mDoseETCumA.setCalcValue(meterOrWorked(keepsMeterDoseET(), meterDoseET(), worked(CalcDose(true, true))));
    mDoseHourA.setCalcValue(meterOrWorked(keep, meterDoseHour(), worked(CalcDoseHour(true))));
    mObjTWACumA.setCalcValue(worked(CalcTWACumA()));

    if (channelB)
        WorkOutChannelBFromItsLevels();
}
