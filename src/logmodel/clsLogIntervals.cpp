#include "clsLogIntervals.h"

#include "AppError.h"
#include "BackgroundRelease.h"
#include "basNumbers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// From this many records, letting go of them is left to the release thread: a
// long log's records are hundreds of megabytes, a noticeable time to give back.
constexpr std::size_t kReleasedInBackground = 16384;
// From this size a run's block is given back to the system before it is freed.
constexpr std::size_t kGivenBackBytes = std::size_t(16) << 20;

} // namespace

std::shared_ptr<std::vector<LogInterval>> clsLogIntervals::makeRun(std::vector<LogInterval> &&records)
{
    // Whoever lets go of a long run's records last (the store, a snapshot's
    // reader) destroys them, then gives their block back a stretch at a time
    // before it is freed: freed at once, hundreds of megabytes would hold the
    // memory map, and the window drawing meanwhile, for a tenth of a second.
    struct GentleDelete {
        void operator()(std::vector<LogInterval> *run) const
        {
            const std::size_t bytes = run->capacity() * sizeof(LogInterval);
            if (bytes >= kGivenBackBytes) {
                run->clear();
                GiveBackPages(run->data(), bytes);
            }
            delete run;
        }
    };
    return std::shared_ptr<std::vector<LogInterval>>(new std::vector<LogInterval>(std::move(records)), GentleDelete());
}

clsLogIntervals::~clsLogIntervals()
{
    release(std::move(mRuns));
}

void clsLogIntervals::release(std::vector<Run> &&runs)
{
    std::size_t records = 0;
    for (const Run &run : runs)
        if (run.records && run.records.use_count() == 1)
            records += run.records->size();
    if (records >= kReleasedInBackground)
        ReleaseInBackground(std::move(runs));
    else
        runs.clear();
}

std::vector<LogInterval> &clsLogIntervals::writable(Run &run)
{
    if (!run.records) {
        // Records not loaded stay so when others of their run are written.
        run.records = makeRun(std::vector<LogInterval>(std::size_t(run.size), NotLoadedRecord()));
    } else if (run.records.use_count() > 1) {
        // A snapshot reads these records: the run takes a copy of its own.
        run.records = makeRun(std::vector<LogInterval>(run.records->begin(), run.records->begin() + run.size));
    } else {
        // The last reader may have let go on another thread just now: what it
        // read comes before what is written here.
        std::atomic_thread_fence(std::memory_order_acquire);
        // Split while shared: what lies beyond the run belongs to the next one.
        if (run.records->size() > std::size_t(run.size))
            run.records->resize(std::size_t(run.size));
    }
    return *run.records;
}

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
    return run.records ? (*run.records)[std::size_t(index - run.first)] : NotLoadedRecord();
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
    // A record still to load is written: its run takes memory now. A run a
    // snapshot shares is copied first.
    std::vector<LogInterval> &records = writable(run);
    ++mGeneration;   // the caller may change it
    return records[std::size_t(index - run.first)];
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
    release(std::exchange(mRuns, {}));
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
    release(std::exchange(mRuns, {}));
    if (count > 0)
        mRuns.push_back(Run{1, count, makeRun(std::move(records))});
    mCapacity = count;
    mLngCount = count;
    ++mGeneration;
}

void clsLogIntervals::TakeBack(const RecordSnapshot &snapshot)
{
    std::vector<Run> runs;
    runs.reserve(snapshot.parts().size());
    // The arrays stay the snapshot's too: the first record written copies its run.
    for (const RecordSnapshot::Part &part : snapshot.parts())
        runs.push_back(Run{part.first, part.size, std::const_pointer_cast<std::vector<LogInterval>>(part.records)});
    release(std::exchange(mRuns, std::move(runs)));
    mCapacity = snapshot.count();
    mLngCount = snapshot.count();
    ++mGeneration;
}

std::vector<LogInterval> clsLogIntervals::GetData() const
{
    return Share().copy();
}

RecordSnapshot clsLogIntervals::Share() const
{
    std::vector<RecordSnapshot::Part> parts;
    parts.reserve(mRuns.size());
    for (const Run &run : mRuns) {
        if (run.first > mLngCount)
            break;
        parts.push_back({run.first, std::min(run.size, mLngCount - run.first + 1), run.records});
    }
    return RecordSnapshot(std::move(parts));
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
    if (run.records) {
        std::vector<LogInterval> &records = *run.records;
        const auto from = records.begin() + (index - run.first);
        const auto to = records.begin() + run.size;
        if (run.records.use_count() == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            tail.records =
                makeRun(std::vector<LogInterval>(std::make_move_iterator(from), std::make_move_iterator(to)));
            records.erase(from, records.end());
        } else {
            // A snapshot reads them: the head goes on reading the shared array,
            // the tail takes a copy of its own.
            tail.records = makeRun(std::vector<LogInterval>(from, to));
        }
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
    auto stored = makeRun(std::move(records));
    const std::size_t first = runOf(iFr);
    const std::size_t last = runOf(iTo);
    std::vector<Run> replaced(std::make_move_iterator(mRuns.begin() + qsizetype(first)),
                              std::make_move_iterator(mRuns.begin() + qsizetype(last) + 1));
    mRuns[first] = Run{iFr, iTo - iFr + 1, std::move(stored)};
    mRuns.erase(mRuns.begin() + qsizetype(first) + 1, mRuns.begin() + qsizetype(last) + 1);
    release(std::move(replaced));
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
        if (mRuns.empty() || !mRuns.back().records)
            mRuns.push_back(Run{mCapacity + 1, 0, {}});
        Run &last = mRuns.back();
        writable(last).resize(std::size_t(last.size) + GrowthStep);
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
