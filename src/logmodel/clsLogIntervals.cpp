#include "clsLogIntervals.h"

#include "AppError.h"
#include "basNumbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// What a record still to load reads as.
const LogInterval kEmptyRecord{};

} // namespace

std::size_t clsLogIntervals::runOf(qint32 index) const noexcept
{
    // The last run whose first record is at or before `index`.
    const auto after = std::upper_bound(mRuns.begin(), mRuns.end(), index,
                                        [](qint32 i, const Run &run) { return i < run.first; });
    return std::size_t(after - mRuns.begin()) - 1;
}

const LogInterval &clsLogIntervals::recordAt(qint32 index) const noexcept
{
    const Run &run = mRuns[runOf(index)];
    return run.records.empty() ? kEmptyRecord : run.records[std::size_t(index - run.first)];
}

const LogInterval &clsLogIntervals::Record(qint32 index) const
{
    if (index < 1 || index > mCapacity)
        throw AppError(ErrSubscript);
    return recordAt(index);
}

LogInterval &clsLogIntervals::Record(qint32 index)
{
    if (index < 1 || index > mCapacity)
        throw AppError(ErrSubscript);
    Run &run = mRuns[runOf(index)];
    // A record still to load is written: its run takes memory now.
    if (run.records.empty())
        run.records.resize(std::size_t(run.size));
    ++mGeneration;   // the caller may change it
    return run.records[std::size_t(index - run.first)];
}

const clsLogShared &clsLogIntervals::shared() const
{
    if (!mObjLogShared)
        throw AppError(ErrInvalidCall, QStringLiteral("The interval store is not bound to a log"));
    return *mObjLogShared;
}

void clsLogIntervals::setArraySize(qint32 iCount)
{
    if (iCount < 0)
        throw AppError(ErrSubscript);
    adopt(std::vector<LogInterval>(std::size_t(iCount)));
}

void clsLogIntervals::SetPendingSize(qint32 iCount)
{
    if (iCount < 0)
        throw AppError(ErrSubscript);
    mRuns.clear();
    if (iCount > 0)
        mRuns.push_back(Run{1, iCount, {}});
    mCapacity = iCount;
    mLngCount = iCount;
    ++mGeneration;
}

void clsLogIntervals::adopt(std::vector<LogInterval> &&records)
{
    if (records.size() > std::size_t(std::numeric_limits<qint32>::max()))
        throw AppError(ErrOverflow);
    const auto count = qint32(records.size());
    mRuns.clear();
    if (count > 0)
        mRuns.push_back(Run{1, count, std::move(records)});
    mCapacity = count;
    mLngCount = count;
    ++mGeneration;
}

std::vector<LogInterval> clsLogIntervals::GetData() const
{
    std::vector<LogInterval> data;
    data.reserve(std::size_t(mLngCount));
    for (const Run &run : mRuns) {
        if (run.first > mLngCount)
            break;
        const auto n = std::size_t(std::min(run.size, mLngCount - run.first + 1));
        if (run.records.empty())
            data.resize(data.size() + n);
        else
            data.insert(data.end(), run.records.begin(), run.records.begin() + qsizetype(n));
    }
    return data;
}

void clsLogIntervals::splitAt(qint32 index)
{
    if (index <= 1 || index > mCapacity)
        return;
    const std::size_t k = runOf(index);
    Run &run = mRuns[k];
    if (run.first == index)
        return;
    Run tail{index, run.first + run.size - index, {}};
    if (!run.records.empty()) {
        const auto from = run.records.begin() + (index - run.first);
        tail.records.assign(std::make_move_iterator(from), std::make_move_iterator(run.records.end()));
        run.records.erase(from, run.records.end());
    }
    run.size = index - run.first;
    mRuns.insert(mRuns.begin() + qsizetype(k) + 1, std::move(tail));
}

void clsLogIntervals::replaceRange(qint32 iFr, qint32 iTo, std::vector<LogInterval> &&records)
{
    records.resize(std::size_t(iTo - iFr + 1));
    // Room for the new run first, so that nothing below can fail half-way.
    mRuns.reserve(mRuns.size() + 2);
    splitAt(iFr);
    splitAt(iTo + 1);
    const std::size_t first = runOf(iFr);
    const std::size_t last = runOf(iTo);
    mRuns[first] = Run{iFr, iTo - iFr + 1, std::move(records)};
    mRuns.erase(mRuns.begin() + qsizetype(first) + 1, mRuns.begin() + qsizetype(last) + 1);
}

bool clsLogIntervals::prepareRange(std::size_t size, qint32 &iFr, qint32 &iTo)
{
    if (iFr == 0)
        return true;
    if (iTo >= iFr && (iFr < 1 || iTo > mCapacity || qint64(iTo) - iFr + 1 > qint64(size)))
        throw AppError(ErrSubscript);
    return false;
}

void clsLogIntervals::copyData(const std::vector<LogInterval> &newLogIntervals, qint32 &iFr, qint32 &iTo)
{
    if (prepareRange(newLogIntervals.size(), iFr, iTo)) {
        adopt(std::vector<LogInterval>(newLogIntervals));
        iFr = 1;
        iTo = Capacity();
        return;
    }
    ++mGeneration;
    if (iTo >= iFr)
        replaceRange(iFr, iTo, std::vector<LogInterval>(newLogIntervals.begin(),
                                                        newLogIntervals.begin() + (qint64(iTo) - iFr + 1)));
}

void clsLogIntervals::copyData(std::vector<LogInterval> &&newLogIntervals, qint32 &iFr, qint32 &iTo)
{
    if (prepareRange(newLogIntervals.size(), iFr, iTo)) {
        adopt(std::move(newLogIntervals));
        iFr = 1;
        iTo = Capacity();
        return;
    }
    ++mGeneration;
    if (iTo >= iFr)
        replaceRange(iFr, iTo, std::move(newLogIntervals));
}

void clsLogIntervals::Add(const clsLogInterval &item)
{
    if (mLngCount == std::numeric_limits<qint32>::max())
        throw AppError(ErrOverflow);
    if (mLngCount + 1 > Capacity()) {
        // The last run grows by a step of empty records (one of its own after
        // records still to load, which are not stored yet).
        if (mRuns.empty() || mRuns.back().records.empty())
            mRuns.push_back(Run{mCapacity + 1, 0, {}});
        Run &last = mRuns.back();
        last.records.resize(std::size_t(last.size) + GrowthStep);
        last.size += GrowthStep;
        mCapacity += GrowthStep;
    }
    ++mLngCount;
    Commit(item, mLngCount);
}

void clsLogIntervals::Commit(const clsLogInterval &item, qint32 index)
{
    const int last = shared().LastBand();
    item.ToRecord(Record(index), last);
}

clsLogInterval clsLogIntervals::Item(qint32 index) const
{
    const LogInterval &r = Record(index);
    clsLogInterval item;
    item.Initialize(mObjLogShared);
    item.FromRecord(r);
    item.isExcluded = IsExcluded(index);
    return item;
}

bool clsLogIntervals::IsExcluded(qint32 index) const
{
    return CutRanges().IsIntervalCut(index);
}

const CutRangeSet &clsLogIntervals::CutRanges() const
{
    // Comparing the lists is cheap: they share their data until either changes.
    if (!mCutCache.valid || mCutCache.included != IntervalsToBeIncluded || mCutCache.texts != CutIntervals) {
        mCutCache.ranges = CutRangeSet::Lenient(CutIntervals, IntervalsToBeIncluded);
        mCutCache.texts = CutIntervals;
        mCutCache.included = IntervalsToBeIncluded;
        mCutCache.valid = true;
    }
    return mCutCache.ranges;
}

void clsLogIntervals::Copy(const clsLogIntervals &objPrevLogSamples, qint32 intStart, qint32 intEnd)
{
    Clear();
    if (intEnd == 0)
        intEnd = objPrevLogSamples.Count();
    clsLogInterval working;
    for (qint32 i = intStart == 0 ? 1 : intStart; i <= intEnd; ++i) {
        working.Copy(objPrevLogSamples.Item(i), false);
        Add(working);
    }
}
