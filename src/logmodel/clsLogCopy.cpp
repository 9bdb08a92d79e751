// Whole and zoomed copies of a log.

#include "clsLog.h"

#include "ShellServices.h"

namespace {

// How a field travels in a copy.
enum class CopyRule {
    Always,          // whole and zoomed copies take the source's
    ZeroWhenZoomed,  // a whole copy takes the source's; a zoomed copy holds 0 until recalculated
    WholeOnly,       // a whole copy takes the source's; a zoomed copy keeps its own
};

} // namespace

// The fields a copy takes, in the one list the copy goes through, so that a field
// added to a log cannot be forgotten by it. Not taken, on purpose: the instrument's
// sample count, number and erratic-interval flag, and the state of the background
// work and of the view (whether intervals are to load or loading, zoomed,
// recalculating), and whether the user edited it. A whole copy is the source as
// it shows and as a file would hold it: it takes the LAvg and TWA too (a zoomed
// copy has its TWA worked out by its recalculation, and no LAvg), the meter's
// region (a save of the copy writes it), the instrument's measurement time its
// values over the measured time were worked out over, and whether its figures
// count as worked out from its intervals (Copy).
template <typename Visitor>
void clsLog::forEachCopiedField(Visitor &&visit)
{
    using L = clsLog;
    constexpr CopyRule always = CopyRule::Always;
    constexpr CopyRule zero = CopyRule::ZeroWhenZoomed;
    constexpr CopyRule whole = CopyRule::WholeOnly;

    visit(always, &L::Name);
    visit(always, &L::InsName);
    visit(always, &L::FirmwareVersion);
    visit(always, &L::LogId);
    visit(always, &L::Selected);
    visit(always, &L::Criterion);
    visit(always, &L::Exchange);
    visit(always, &L::MeterCriterion);
    visit(always, &L::MeterExchange);
    visit(always, &L::mTimeWeightA);
    visit(always, &L::mFreqWeightA);
    visit(always, &L::mShownFreqWeightA);
    visit(always, &L::mBandsToTakeBack);
    visit(always, &L::IsChannelBOn);
    visit(always, &L::IsLnNumbersOn);
    visit(always, &L::IsLoggingOverLoaded);
    visit(always, &L::mTimeWeightB);
    visit(always, &L::mFreqWeightB);
    visit(always, &L::Interval);
    visit(always, &L::SaveDoseCalc);
    visit(always, &L::Note);
    visit(always, &L::FactoryCalibDate);
    visit(always, &L::CalibDate);
    visit(always, &L::CalibTime);
    visit(always, &L::Threshold);
    visit(always, &L::Range);
    visit(always, &L::mLnNumberA);
    visit(always, &L::Region);

    visit(zero, &L::mLeqCumA);
    visit(zero, &L::mLminCumA);
    visit(zero, &L::mLmaxCumA);
    visit(zero, &L::mLnCumA);
    visit(zero, &L::mPeakCumA);
    visit(zero, &L::mDoseETCumA);
    visit(zero, &L::mDoseMTCumA);
    visit(zero, &L::mLepdETCumA);
    visit(zero, &L::mLepdMTCumA);
    visit(zero, &L::mSELCumA);
    visit(zero, &L::mLtm3CumA);
    visit(zero, &L::mLtm5CumA);
    visit(zero, &L::mDoseHourA);
    visit(zero, &L::mPa2hCumA);
    visit(zero, &L::LeqCumB);
    visit(zero, &L::LminCumB);
    visit(zero, &L::LmaxCumB);
    visit(zero, &L::PeakCumB);
    visit(zero, &L::DoseETCumB);
    visit(zero, &L::DoseMTCumB);
    visit(zero, &L::LepdETCumB);
    visit(zero, &L::LepdMTCumB);
    visit(zero, &L::SELCumB);
    visit(zero, &L::DoseHourB);
    visit(zero, &L::Pa2hCumB);

    visit(whole, &L::MeasurementTimeFromInstrument);
    visit(whole, &L::mObjLAvgCumA);
    visit(whole, &L::mObjTWACumA);
    visit(whole, &L::mExchangeLeqA);
    visit(whole, &L::mExchangeLeqB);
    visit(whole, &L::mExchangeLeqRate);
    visit(whole, &L::StartDate);
    visit(whole, &L::StartTime);
    visit(whole, &L::EndDate);
    visit(whole, &L::EndTime);
    visit(whole, &L::LminCumDateA);
    visit(whole, &L::LminCumTimeA);
    visit(whole, &L::LmaxCumDateA);
    visit(whole, &L::LmaxCumTimeA);
    visit(whole, &L::PeakCumDateA);
    visit(whole, &L::PeakCumTimeA);
}

namespace {

// A value that reads 0 both as read and in use.
void zeroOut(clsValue &v) { v.setValue(0); }
void zeroOut(std::vector<clsValue> &values)
{
    for (clsValue &v : values)
        v.setValue(0);
}

} // namespace

void clsLog::Copy(const clsLog &P, qint32 intStart, qint32 intEnd)
{
    const bool zoomed = intStart != 0;

    objLogShared->Copy(*P.objLogShared);
    objLogOptions.Copy(P.objLogOptions, true);
    // The band stores take the source's bands (emptied first, as setting a mode does).
    makeBandStores(P.objLogShared->LastBand());

    forEachCopiedField([this, &P, zoomed](CopyRule rule, auto field) {
        if (!zoomed || rule == CopyRule::Always) {
            this->*field = P.*field;
        } else if (rule == CopyRule::ZeroWhenZoomed) {
            if constexpr (std::is_same_v<std::decay_t<decltype(this->*field)>, clsValue>
                          || std::is_same_v<std::decay_t<decltype(this->*field)>, std::vector<clsValue>>)
                zeroOut(this->*field);
        }
    });

    LogIntervals.Copy(P.LogIntervals, intStart, intEnd);
    // A whole copy takes the values the source worked out with its ranges left
    // out: it takes the ranges too, or its values would be of intervals it keeps
    // and its measured time of all of them, and beside them it would show the
    // meter's values of the whole log, which the source shows blank while ranges
    // leave intervals out. A zoomed copy numbers its intervals afresh: it takes
    // the ranges as they fall on its intervals, so that it leaves out what the
    // user left out of the log, and its figures are the log's over its range.
    if (!zoomed) {
        LogIntervals.CutIntervals = P.LogIntervals.CutIntervals;
        LogIntervals.IntervalsToBeIncluded = P.LogIntervals.IntervalsToBeIncluded;
    } else {
        const CutRangeSet within = P.LogIntervals.CutRanges().Within(intStart, intEnd);
        LogIntervals.CutIntervals = within.Texts();
        LogIntervals.IntervalsToBeIncluded = within.Included();
    }

    for (const auto &entry : P.DoseLogIntervals) {
        auto sample = std::make_shared<clsDoseLogSample>();
        sample->Copy(*entry.item);
        DoseLogIntervals.add(sample);
    }
    // The exposure calculator's rows as they were read travel with the rows, so
    // its "File" button gives a copy (a pasted log) the rows it came with rather
    // than none.
    for (const auto &entry : ::CopyDoseLogSamples(P.KeepDoseLogIntervals))
        KeepDoseLogIntervals.add(entry.item);
    Peaks.clear();
    for (const auto &entry : P.Peaks) {
        auto peak = std::make_shared<clsPeak>();
        peak->Copy(*entry.item);
        Peaks.add(peak);
    }

    // The families with a fixed location keep none of their own.
    setLocationType(P.LocationType());

    if (zoomed) {
        const clsLogInterval first = P.LogIntervals.Item(intStart);
        const clsLogInterval lastInterval = P.LogIntervals.Item(intEnd);
        StartDate.Copy(first.SampleDate, 0);
        StartTime.Copy(first.SampleTime);
        // The range ends when its last interval ends, one logging interval after
        // that interval's time stamp.
        const qint16 days = EndTime.Add(lastInterval.SampleTime, P.Interval, true);
        EndDate.Copy(lastInterval.SampleDate, days);
    }

    // A copy shares its source's reading. A whole copy is the source as it
    // shows: it shows the figures its source was read with as long as its
    // choices are those of the reading, and counts as worked out from its
    // intervals as its source does, so its file opened again shows what it
    // shows now.
    mReading = P.mReading;
    if (!zoomed) {
        FullyCalculated = P.FullyCalculated;
        if (P.mFiguresRead)
            mFiguresRead = std::make_shared<const LogFiguresRead>(*P.mFiguresRead);
    }

    // A copy taken before the source has all its intervals holds records not
    // loaded where the missing ones belong: it must not pass for complete. A whole
    // copy takes over the intervals still to come and loads them itself (started
    // as any log's loading is); a zoomed copy, and a copy of a log that failed to
    // load some, is incomplete.
    const bool pending = P.IntervalsToCome();
    if (pending && !zoomed) {
        mIntervalsLoad = IntervalsLoad::ToLoad;
        mObjIntervalNodes = P.mObjIntervalNodes;
        mLngIntervalNodeCount = P.mLngIntervalNodeCount;
        mColLoadRanges = P.mColLoadRanges;
        mStrFirstInterval = P.mStrFirstInterval;
        mStrMoreIntervals = P.mStrMoreIntervals;
        // And the requests that wait for them (the one its open asked for):
        // without them the copy would keep the values its source had before its
        // intervals were in.
        mAsked = P.mAsked;
        mBlnForce = P.mBlnForce;
        if (P.mRecalc == Recalculation::WaitingForIntervals)
            mRecalc = Recalculation::WaitingForIntervals;
    }
    // A zoomed copy of a log that could not load some intervals is whole when
    // none of them lies in its range.
    bool missing = P.IntervalsIncomplete;
    if (missing && zoomed && !pending) {
        missing = false;
        LogIntervals.Share().forEach([&missing](qint32, const LogInterval &r) { missing = missing || r.NotLoaded; });
    }
    IntervalsIncomplete = missing || (pending && zoomed);
}


namespace {

template <typename Field, typename Take>
void eachValue(Field &field, Take &&take)
{
    if constexpr (std::is_same_v<std::decay_t<Field>, clsValue>) {
        take(field);
    } else if constexpr (std::is_same_v<std::decay_t<Field>, std::vector<clsValue>>) {
        for (clsValue &v : field)
            take(v);
    }
}

} // namespace

void clsLog::KeepFiguresRead()
{
    TakeReading();
    auto read = std::make_shared<LogFiguresRead>();
    forEachCopiedField([&read, this](CopyRule, auto field) {
        eachValue(this->*field, [&read](clsValue &v) { read->values.push_back(v); });
    });
    read->exchangeLeqA = mExchangeLeqA;
    read->exchangeLeqB = mExchangeLeqB;
    read->exchangeLeqRate = mExchangeLeqRate;
    read->fullyCalculated = FullyCalculated;
    // The intervals as they came in: now, or once the last range is in.
    if (!IntervalsToCome())
        read->records = LogIntervals.Share();
    mFiguresRead = std::move(read);
}

void clsLog::keepRecordsRead()
{
    if (!mFiguresRead || mFiguresRead->records)
        return;
    auto read = std::make_shared<LogFiguresRead>(*mFiguresRead);
    read->records = LogIntervals.Share();
    mFiguresRead = std::move(read);
}

void clsLog::giveBackFiguresRead()
{
    const std::shared_ptr<const LogFiguresRead> read = mFiguresRead;
    // What was still to be worked out was for choices the log no longer has.
    if (RecalcThread) {
        RecalcThread.reset();
        ++mRecalcJob;
    }
    mAsked.clear();
    mRecalc = Recalculation::Idle;
    std::size_t at = 0;
    forEachCopiedField([&read, &at, this](CopyRule, auto field) {
        eachValue(this->*field, [&read, &at](clsValue &v) {
            if (at < read->values.size())
                v.Copy(read->values[at]);
            ++at;
        });
    });
    mExchangeLeqA = read->exchangeLeqA;
    mExchangeLeqB = read->exchangeLeqB;
    mExchangeLeqRate = read->exchangeLeqRate;
    FullyCalculated = read->fullyCalculated;
    if (!IntervalsToCome()) {
        if (read->records)
            LogIntervals.TakeBack(*read->records);
        SetPlottableValues();
    }
    EnableMenusAndButtons(-1);
    emit LogValuesChanged();
}
