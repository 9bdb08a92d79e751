#pragma once
// A log's interval store: the intervals as records (the form the background
// worker takes and returns), the cut ranges chosen by the user and whether those
// ranges are kept or left out.
//
// Record numbers count from 1. Callers read an interval as an object (Item) and
// write it back (Commit); values pass through 32-bit floats on the way.
//
// The records are held in runs of consecutive numbers: a range of records handed
// over whole (a loaded range, a recalculation's result) becomes a run as it is,
// so storing it never copies a long log's records on the main thread. Intervals
// still to load (SetPendingSize) take no memory: they read as records not loaded
// (LogInterval::NotLoaded) until their range is stored, and stay so when their
// range could not be loaded.
//
// The runs' records are shared with snapshots (Share): the background
// recalculation, the drawing of a long chart and the saving of a file read the
// records of the moment on threads of their own, without a copy. A run still
// shared is copied before a record of it is written (copy on write), so what a
// snapshot holds never changes. Records let go of (replaced, or with the store)
// are freed off the main thread when there are many.

#include "CutRanges.h"
#include "LogInterval.h"
#include "RecordSnapshot.h"
#include "clsLogInterval.h"
#include "clsLogShared.h"

#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

class clsLogIntervals {
public:
    static constexpr qint32 GrowthStep = 5000;

    // Ranges of interval numbers, each "first~last".
    QStringList CutIntervals;
    // True: only the intervals inside the ranges count; False: those inside are left out.
    bool IntervalsToBeIncluded = false;

    clsLogIntervals() = default;
    clsLogIntervals(const clsLogIntervals &) = default;
    clsLogIntervals &operator=(const clsLogIntervals &) = default;
    ~clsLogIntervals();

    void Initialize(const std::shared_ptr<clsLogShared> &objX) { mObjLogShared = objX; }

    // Makes the store exactly iCount empty records; earlier records are dropped.
    void setArraySize(qint32 iCount);
    // The same for intervals still to load: their records read as not loaded and
    // take no memory until their range is stored (copyData) or one of them is
    // written (Record, Commit).
    void SetPendingSize(qint32 iCount);
    // A copy of records 1 to Count (index 0 of the result is record 1).
    std::vector<LogInterval> GetData() const;
    // Records 1 to Count as they are now, shared rather than copied (records
    // not loaded read as such there too).
    RecordSnapshot Share() const;
    // Stores records iFr to iTo under their own numbers: newLogIntervals[n - iFr]
    // is record n. With iFr 0 the store becomes exactly the given records (the
    // first is record 1), and iFr and iTo are set to the range stored. A range
    // beyond the store, or longer than the records given, raises error 9 and
    // stores nothing.
    void copyData(const std::vector<LogInterval> &newLogIntervals, qint32 &iFr, qint32 &iTo);
    // The same, the records moved in rather than copied: the array itself becomes
    // the range's storage, whatever its length.
    void copyData(std::vector<LogInterval> &&newLogIntervals, qint32 &iFr, qint32 &iTo);
    // Makes the store exactly the records of a snapshot taken of it (Share),
    // shared with it rather than copied.
    void TakeBack(const RecordSnapshot &snapshot);
    void Add(const clsLogInterval &item);
    void Commit(const clsLogInterval &item, qint32 index);
    // Empties the store logically; capacity and cut ranges stay.
    void Clear()
    {
        mLngCount = 0;
        ++mGeneration;
    }
    // Replaces the content by copies of the other store's intervals intStart to
    // intEnd (0 and 0: all), numbered from 1. The cut ranges are not copied.
    void Copy(const clsLogIntervals &objPrevLogSamples, qint32 intStart, qint32 intEnd);
    qint32 Count() const { return mLngCount; }
    // Changes with every change of the records (not of the cut ranges), so a result
    // worked out from an earlier state of the store can be told from a current one.
    quint64 Generation() const { return mGeneration; }
    qint32 Capacity() const { return mCapacity; }
    // A new interval object built from a record, with its exclusion from the cut ranges.
    clsLogInterval Item(qint32 index) const;
    // Whether interval `index` is left out by the cut ranges (what Item sets).
    bool IsExcluded(qint32 index) const;
    // The cut ranges in force: CutIntervals and IntervalsToBeIncluded as read by
    // the one reading of ranges (a text that is no range is passed over), read
    // again only when either has changed. The tables, the log's durations and
    // the background recalculation all go by this.
    const CutRangeSet &CutRanges() const;
    // Interval `index` (1 to Count) as stored, or nullptr outside that range:
    // for views that read whatever intervals are there at the moment they draw
    // (one not loaded is NotLoaded, and shown as missing).
    const LogInterval *RecordIfPresent(qint32 index) const noexcept
    {
        return index >= 1 && index <= mLngCount ? &recordAt(index) : nullptr;
    }
    // The record itself (1 to Capacity), for code that works on records directly.
    // Taken from a store that is not const it counts as a change of the store
    // (Generation): code that only reads goes through a const store.
    const LogInterval &Record(qint32 index) const;
    LogInterval &Record(qint32 index);

private:
    // Records first to first + size - 1, the first `size` records of the array;
    // without an array (size > 0) they are not loaded and read as such. An array a snapshot shares is only read (and may be longer than
    // the run, after a split); one the store alone holds is exactly the run.
    struct Run {
        qint32 first = 1;
        qint32 size = 0;
        std::shared_ptr<std::vector<LogInterval>> records;
    };
    // The run's records for writing: made when still to load, copied first when
    // a snapshot shares them.
    static std::vector<LogInterval> &writable(Run &run);
    // Records made a run's, shared from now on.
    static std::shared_ptr<std::vector<LogInterval>> makeRun(std::vector<LogInterval> &&records);
    // Lets go of runs, on the release thread when they hold many records.
    static void release(std::vector<Run> &&runs);

    // The run holding record `index` (1 to Capacity).
    std::size_t runOf(qint32 index) const noexcept;
    const LogInterval &recordAt(qint32 index) const noexcept;
    // Starts a run at record `index` (2 to Capacity), splitting the run holding it.
    void splitAt(qint32 index);
    // Replaces records iFr to iTo (inside the store) by one run of exactly those
    // records (the array is cut to their number).
    void replaceRange(qint32 iFr, qint32 iTo, std::vector<LogInterval> &&records);
    // Makes the store exactly the records given, as one run.
    void adopt(std::vector<LogInterval> &&records);
    const clsLogShared &shared() const;
    // What both forms of copyData check before storing `size` records: answers
    // whether the store is to become exactly the records (iFr 0).
    bool prepareRange(std::size_t size, qint32 &iFr, qint32 &iTo);

    qint32 mLngCount = 0;
    qint32 mCapacity = 0;
    quint64 mGeneration = 0;
    std::vector<Run> mRuns;   // in order, without gaps, each of at least one record
    std::shared_ptr<clsLogShared> mObjLogShared;

    struct CutCache {
        bool valid = false;
        QStringList texts;
        bool included = false;
        CutRangeSet ranges;
    };
    mutable CutCache mCutCache;
};

