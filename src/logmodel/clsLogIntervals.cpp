#include "clsLogIntervals.h"

#include "AppError.h"
#include "basNumbers.h"

#include <cmath>

std::size_t clsLogIntervals::slot(qint32 index) const
{
    if (index < 1 || index > Capacity())
        throw AppError(ErrSubscript);
    return std::size_t(index - 1);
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
    mLogIntervals.assign(std::size_t(iCount), LogInterval());
    mLngCount = iCount;
    ++mGeneration;
}

std::vector<LogInterval> clsLogIntervals::GetData() const
{
    return std::vector<LogInterval>(mLogIntervals.begin(), mLogIntervals.begin() + mLngCount);
}

void clsLogIntervals::prepareRange(std::size_t size, qint32 &iFr, qint32 &iTo)
{
    if (iFr == 0) {
        setArraySize(qint32(size));
        iFr = 1;
        iTo = Capacity();
    }
    if (iTo >= iFr && qint64(iTo) - iFr + 1 > qint64(size))
        throw AppError(ErrSubscript);
    ++mGeneration;
}

void clsLogIntervals::copyData(const std::vector<LogInterval> &newLogIntervals, qint32 &iFr, qint32 &iTo)
{
    prepareRange(newLogIntervals.size(), iFr, iTo);
    for (qint32 n = iFr; n <= iTo; ++n)
        mLogIntervals[slot(n)] = newLogIntervals[std::size_t(n - iFr)];
}

void clsLogIntervals::copyData(std::vector<LogInterval> &&newLogIntervals, qint32 &iFr, qint32 &iTo)
{
    prepareRange(newLogIntervals.size(), iFr, iTo);
    for (qint32 n = iFr; n <= iTo; ++n)
        mLogIntervals[slot(n)] = std::move(newLogIntervals[std::size_t(n - iFr)]);
}

void clsLogIntervals::Add(const clsLogInterval &item)
{
    if (mLngCount == std::numeric_limits<qint32>::max())
        throw AppError(ErrOverflow);
    if (mLngCount + 1 > Capacity())
        mLogIntervals.resize(std::size_t(Capacity()) + GrowthStep);
    ++mLngCount;
    Commit(item, mLngCount);
}

void clsLogIntervals::Commit(const clsLogInterval &item, qint32 index)
{
    ++mGeneration;
    item.ToRecord(mLogIntervals[slot(index)], shared().LastBand());
}

clsLogInterval clsLogIntervals::Item(qint32 index) const
{
    const LogInterval &r = mLogIntervals[slot(index)];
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
