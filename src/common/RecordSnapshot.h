#pragma once
// A log's interval records as they are at one moment, shared with the log's
// store instead of copied. The store holds its records in blocks of consecutive
// numbers; a snapshot holds the same blocks. The records a snapshot holds never
// change: the store copies a block before it writes into it while a snapshot
// still holds it (copy on write). So a snapshot is taken on the main thread in
// the time of a few pointer copies, whatever the log's length, and read on any
// thread for as long as it is kept, while the main thread goes on with the log.
//
// Numbers count from 1, as in the store; the index operator counts from 0, as
// the array a snapshot stands for.

#include "LogInterval.h"

#include <QtGlobal>
#include <initializer_list>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using LogIntervalArray = std::vector<LogInterval>;

class RecordSnapshot {
public:
    // Records first to first + size - 1, held by `records` from its start; none
    // (null) for records not loaded, which read as NotLoadedRecord().
    struct Part {
        qint32 first = 1;
        qint32 size = 0;
        std::shared_ptr<const LogIntervalArray> records;
    };

    RecordSnapshot() = default;
    // The records of an array, numbered from 1 (taken over, not copied).
    RecordSnapshot(LogIntervalArray records);   // NOLINT: the array stands for its records
    RecordSnapshot(std::initializer_list<LogInterval> records) : RecordSnapshot(LogIntervalArray(records)) {}
    // Parts in order, without gaps, the first starting at record 1.
    explicit RecordSnapshot(std::vector<Part> parts);

    qint32 count() const { return mCount; }
    std::size_t size() const { return std::size_t(mCount); }
    bool empty() const { return mCount == 0; }
    const std::vector<Part> &parts() const { return mParts; }

    // Record n (1 to count).
    const LogInterval &record(qint32 n) const;
    // Record i + 1, as the array's element i.
    const LogInterval &operator[](std::size_t i) const { return record(qint32(i) + 1); }

    // Calls f(n, record) for records from to to (1-based, inclusive), in order.
    template <typename F>
    void forEach(qint32 from, qint32 to, F &&f) const;
    template <typename F>
    void forEach(F &&f) const
    {
        forEach(1, mCount, std::forward<F>(f));
    }

    // A copy of the records (index 0 is record 1): the one copy a reader that
    // changes them makes, on its own thread.
    LogIntervalArray copy() const;
    // The same, made a stretch at a time and given up (none) as soon as `stop`
    // says so: a long log's copy takes long enough that a job must be able to
    // stop meanwhile.
    std::optional<LogIntervalArray> copy(const std::function<bool()> &stop) const;

    bool operator==(const LogIntervalArray &other) const;

private:
    std::vector<Part> mParts;
    qint32 mCount = 0;
};

template <typename F>
void RecordSnapshot::forEach(qint32 from, qint32 to, F &&f) const
{
    const LogInterval &missing = NotLoadedRecord();
    for (const Part &part : mParts) {
        const qint32 first = std::max(from, part.first);
        const qint32 last = std::min(to, part.first + part.size - 1);
        for (qint32 n = first; n <= last; ++n)
            f(n, part.records ? (*part.records)[std::size_t(n - part.first)] : missing);
    }
}
