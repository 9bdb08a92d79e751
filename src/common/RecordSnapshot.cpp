/*
 * Snapshots are built from one array or from parts, and records are found by number through a
 * binary search on each part's first number. Copy and comparison walk the parts in order, with
 * NotLoadedRecord standing in for parts without records.
 */
#include "RecordSnapshot.h"

#include "AppError.h"
#include "LargeBlocks.h"

#include <algorithm>
#include <limits>

RecordSnapshot::RecordSnapshot(LogIntervalArray records)
{
    // Record numbers are qint32, so a larger array raises the overflow error.
    if (records.size() > std::size_t(std::numeric_limits<qint32>::max()))
        throw AppError(ErrOverflow);
    mCount = qint32(records.size());
    // An empty array leaves no parts at all.
    if (mCount > 0)
        mParts.push_back(Part{1, mCount, std::make_shared<const LogIntervalArray>(std::move(records))});
}

RecordSnapshot::RecordSnapshot(std::vector<Part> parts) : mParts(std::move(parts))
{
    // The sizes are summed only; order and gaps of the parts are not checked here.
    for (const Part &part : mParts)
        mCount += part.size;
}

const LogInterval &RecordSnapshot::record(qint32 n) const
{
    if (n < 1 || n > mCount)
        throw AppError(ErrSubscript);
    // The last part whose first record is at or before n.
    const auto after = std::upper_bound(mParts.begin(), mParts.end(), n,
                                        [](qint32 i, const Part &part) { return i < part.first; });
    const Part &part = *(after - 1);
    return part.records ? (*part.records)[std::size_t(n - part.first)] : NotLoadedRecord();
}

LogIntervalArray RecordSnapshot::copy() const
{
    // An empty stop never stops, so the optional always holds the copy.
    return *copy({});
}

std::optional<LogIntervalArray> RecordSnapshot::copy(const std::function<bool()> &stop) const
{
    constexpr qint32 kCopiedAtOnce = 4096;
    LogIntervalArray records;
    // The whole room is taken first, so the huge-page advice comes before the inserts touch it.
    ReserveLarge(records, std::size_t(mCount));
    for (const Part &part : mParts) {
        for (qint32 done = 0; done < part.size;) {
            if (stop && stop())
                return std::nullopt;
            const qint32 step = std::min(kCopiedAtOnce, part.size - done);
            if (part.records)
                records.insert(records.end(), part.records->begin() + done, part.records->begin() + done + step);
            else
                records.resize(records.size() + std::size_t(step), NotLoadedRecord());
            done += step;
        }
    }
    return records;
}

bool RecordSnapshot::operator==(const LogIntervalArray &other) const
{
    if (other.size() != size())
        return false;
    // forEach cannot end early; once a record differs, the && skips the remaining comparisons.
    bool same = true;
    forEach([&](qint32 n, const LogInterval &r) { same = same && r == other[std::size_t(n - 1)]; });
    return same;
}
