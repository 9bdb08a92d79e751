/*
 * Tests the interval store (clsLogIntervals) against interval objects (clsLogInterval) and plain
 * records (LogInterval). It covers growth, whole-array replacement, ranges still to load,
 * conversion in both directions, cut ranges and copying between stores. StoreFixture binds a store
 * and a reusable item to one shared log of a given mode. fill writes distinct float-exact values
 * into an item, and expectedRecord writes by hand the record those values should become, so tests
 * can compare whole records with ==. kPairs links each single value of the object to its two
 * record fields, so fill, expectedRecord and the checks all walk one list in one order. Record
 * numbers start at 1; bad numbers must raise ErrSubscript through expectError, and an unbound
 * store must raise ErrInvalidCall.
 */
#include "AppError.h"
#include "LogModelTesting.h"
#include "LogInterval.h"
#include "clsLogIntervals.h"
#include "clsLogShared.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// Creates a shared log object with the given mode; the tests below expect each store and item
// initialised with it to take that mode's last band.
std::shared_ptr<clsLogShared> makeShared(qint16 mode)
{
    auto s = std::make_shared<clsLogShared>();
    s->setMode(mode);
    return s;
}

double dateValue(int year, int month, int day)
{
    // Days from 30 December 1899 to the given date, as a double, which is the form of the record's
    // SampleDate; for example, 1 January 1900 gives 2.
    return double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

void setPair(clsValue &v, float asRead, float inUse)
{
    // Value() is the value as read and CalcValue() the value in use; kPairs maps them to the
    // record fields ending in v and to the plain fields.
    v.setValue(asRead);
    v.setCalcValue(inUse);
}

// A single value of an interval object and the record fields that hold it.
struct Pair {
    const char *name;
    // The clsValue member of the object that holds both values.
    clsValue clsLogInterval::*member;
    // Record field for the value in use (CalcValue), the one with the plain name.
    double LogInterval::*inUse;
    // Record field for the value as read (Value), the one whose name ends in v.
    double LogInterval::*asRead;
};
const Pair kPairs[] = {
    {"PeakA", &clsLogInterval::PeakA, &LogInterval::PeakA, &LogInterval::PeakAv},
    {"DoseA", &clsLogInterval::DoseA, &LogInterval::DoseA, &LogInterval::DoseAv},
    {"LepdA", &clsLogInterval::LepdA, &LogInterval::LepdA, &LogInterval::LepdAv},
    {"SELA", &clsLogInterval::SELA, &LogInterval::SELA, &LogInterval::SELAv},
    {"Ltm3A", &clsLogInterval::Ltm3A, &LogInterval::Ltm3A, &LogInterval::Ltm3Av},
    {"Ltm5A", &clsLogInterval::Ltm5A, &LogInterval::Ltm5A, &LogInterval::Ltm5Av},
    {"Pa2hA", &clsLogInterval::Pa2hA, &LogInterval::Pa2hA, &LogInterval::Pa2hAv},
    {"LeqB", &clsLogInterval::LeqB, &LogInterval::LeqB, &LogInterval::LeqBv},
    {"LminB", &clsLogInterval::LminB, &LogInterval::LminB, &LogInterval::LminBv},
    {"LmaxB", &clsLogInterval::LmaxB, &LogInterval::LmaxB, &LogInterval::LmaxBv},
    {"PeakB", &clsLogInterval::PeakB, &LogInterval::PeakB, &LogInterval::PeakBv},
    {"SELB", &clsLogInterval::SELB, &LogInterval::SELB, &LogInterval::SELBv},
    {"LepdB", &clsLogInterval::LepdB, &LogInterval::LepdB, &LogInterval::LepdBv},
    {"DoseB", &clsLogInterval::DoseB, &LogInterval::DoseB, &LogInterval::DoseBv},
    {"Pa2hB", &clsLogInterval::Pa2hB, &LogInterval::Pa2hB, &LogInterval::Pa2hBv},
};

// Every value of a bound interval, distinct, with the value in use apart from the
// value as read; all exact in 32-bit floats. `seed` tells intervals apart.
void fill(clsLogInterval &it, int seed)
{
    // Each value is an integer or an integer plus a quarter or a half, so the float and double
    // forms compare exactly after a round trip.
    const float base = float(seed);
    // The settings depend on the seed; seed 17 gives interval 77, criterion 85+7 = 92 and exchange
    // 3+2 = 5.
    it.mLngInterval = 60 + seed;
    it.mIntCriterion = qint16(85 + seed % 10);
    it.mIntExchange = qint16(3 + seed % 3);
    // Keeping the day within 1 to 28 gives every seed a valid March date.
    it.SampleDate.Day = qint16(1 + seed % 28);
    it.SampleDate.Month = 3;
    it.SampleDate.Year = 2024;
    it.SampleTime.Hours = seed % 24;
    it.SampleTime.Mins = 45;
    it.SampleTime.Secs = 30;
    // setTimeFromSeconds adds to the time held: start from midnight.
    it.LminTimeA = clsTime();
    it.LmaxTimeA = clsTime();
    it.PeakTimeA = clsTime();
    // Times are seconds from midnight; seed 23 gives Lmin at 123, Lmax at 223 and Peak at 323.
    it.LminTimeA.setTimeFromSeconds(100 + seed);
    it.LmaxTimeA.setTimeFromSeconds(200 + seed);
    it.PeakTimeA.setTimeFromSeconds(300 + seed);
    float k = 1;
    for (const Pair &p : kPairs) {
        // Pair k, counting from 1, gets seed+k as read and seed+k+0.5 in use.
        setPair(it.*(p.member), base + k, base + k + 0.5f);
        k += 1;
    }
    // Only the item's own bands, 0 to LastBand, are written; the offsets 100, 200, 300 and
    // 1000+40n keep each kind of field in its own range of numbers.
    for (int b = 0; b <= it.LastBand(); ++b) {
        setPair(it.LeqA(b), base + 100 + b, base + 100.25f + b);
        setPair(it.LminA(b), base + 200 + b, base + 200.25f + b);
        setPair(it.LmaxA(b), base + 300 + b, base + 300.25f + b);
        // Ln statistics 1 to 10 for each band; seed 1 with n = 3 and band 2 gives 1123 as read and
        // 1123.5 in use.
        for (qint16 n = 1; n <= 10; ++n)
            setPair(it.LnA(n, b), base + 1000 + 40 * n + b, base + 1000.5f + 40 * n + b);
    }
    // Odd seeds set OverloadedA, and seeds one above a multiple of 3 set OverloadedB.
    it.OverloadedA = seed % 2 == 1;
    it.OverloadedB = seed % 3 == 1;
}

// The record `fill(seed)` gives, written by hand, for bands 0 to last.
LogInterval expectedRecord(int seed, int last)
{
    const double base = seed;
    LogInterval r;
    r.mLngInterval = 60 + seed;
    r.mIntCriterion = qint16(85 + seed % 10);
    r.mIntExchange = qint16(3 + seed % 3);
    // The date as a day count, as dateValue gives it; seed 23 gives 24 March.
    r.SampleDate = dateValue(2024, 3, 1 + seed % 28);
    // Seconds since midnight; seed 23 gives 23*3600 + 45*60 + 30 = 85530.
    r.SampleTime = (seed % 24) * 3600 + 45 * 60 + 30;
    r.LminTimeA = 100 + seed;
    r.LmaxTimeA = 200 + seed;
    r.PeakTimeA = 300 + seed;
    // The same walk of kPairs as in fill, so the values pair up field by field.
    double k = 1;
    for (const Pair &p : kPairs) {
        r.*(p.asRead) = base + k;
        r.*(p.inUse) = base + k + 0.5;
        k += 1;
    }
    // Only bands 0 to last are set, so the record's arrays hold last+1 bands, the size a record
    // committed in that mode is expected to have.
    for (int b = 0; b <= last; ++b) {
        r.mObjLeqAv.set(b, base + 100 + b);
        r.mObjLeqA.set(b, base + 100.25 + b);
        r.mObjLminAv.set(b, base + 200 + b);
        r.mObjLminA.set(b, base + 200.25 + b);
        r.mObjLmaxAv.set(b, base + 300 + b);
        r.mObjLmaxA.set(b, base + 300.25 + b);
        for (int n = 1; n <= 10; ++n) {
            // The record's Ln arrays are indexed (band, n), the reverse of the object's LnA(n,
            // band).
            r.mObjLnAv.set(b, n, base + 1000 + 40 * n + b);
            r.mObjLnA.set(b, n, base + 1000.5 + 40 * n + b);
        }
    }
    r.OverloadedA = seed % 2 == 1;
    r.OverloadedB = seed % 3 == 1;
    return r;
}

// A store bound to a log of the given mode, with a reusable interval object.
class StoreFixture {
public:
    // Store and item share one log object, so the bands Add and Commit write agree with the item's
    // arrays.
    explicit StoreFixture(qint16 mode) : shared(makeShared(mode))
    {
        // Both must be initialised before Add or Commit; IntervalStoreUnbound shows that an
        // unbound store raises ErrInvalidCall.
        store.Initialize(shared);
        item.Initialize(shared);
    }

    void addFilled(int seed)
    {
        // One item is reused: fill rewrites every field that expectedRecord checks, so an earlier
        // seed leaves nothing there.
        fill(item, seed);
        store.Add(item);
    }

    std::shared_ptr<clsLogShared> shared;
    clsLogIntervals store;
    clsLogInterval item;
};

// A broadband interval with just a Leq, for large stores.
clsLogInterval broadbandItem(const std::shared_ptr<clsLogShared> &shared)
{
    // Left as Initialize sets it up; callers set LeqA(0) and the seconds for each interval.
    clsLogInterval it;
    it.Initialize(shared);
    return it;
}

// A record that carries one number in band 0 of both Leq arrays and in SampleTime, so a test can
// see where the record landed by reading either.
LogInterval markerRecord(double value)
{
    LogInterval r;
    r.mObjLeqA.set(0, value);
    r.mObjLeqAv.set(0, value);
    r.SampleTime = qint32(value);
    return r;
}

} // namespace

// ---------------------------------------------------------------------------
// Growth and size

TEST(IntervalStoreGrowth, CapacityGrowsInStepsOf5000AndKeepsRecords)
{
    // An empty store has no capacity; the first Add reserves 5000 slots, and the 5001st Add adds
    // another 5000.
    StoreFixture f(clsLogShared::modeBroadband());
    EXPECT_EQ(f.store.Count(), 0);
    EXPECT_EQ(f.store.Capacity(), 0);
    EXPECT_TRUE(f.store.GetData().empty());

    f.addFilled(1);
    EXPECT_EQ(f.store.Count(), 1);
    EXPECT_EQ(f.store.Capacity(), 5000);
    // Record(2) is above Count but within the capacity, so it can be read and holds a default
    // record.
    EXPECT_TRUE(f.store.Record(2) == LogInterval());   // slots above Count are empty

    // Records 2 to 5000 differ only in LeqA(0) and the seconds, so each can be told by its number;
    // i % 60 keeps the seconds below a minute.
    for (int i = 2; i <= 5000; ++i) {
        f.item.LeqA(0).setValue(float(i));
        f.item.SampleTime.Secs = i % 60;
        f.store.Add(f.item);
    }
    EXPECT_EQ(f.store.Capacity(), 5000);
    // Seed 5001 crosses the first step: a count of 5001 needs capacity 10000.
    f.addFilled(5001);
    EXPECT_EQ(f.store.Count(), 5001);
    EXPECT_EQ(f.store.Capacity(), 10000);

    // A limit of 0: broadband records hold band 0 only.
    EXPECT_TRUE(f.store.Record(1) == expectedRecord(1, 0));
    EXPECT_TRUE(f.store.Record(5001) == expectedRecord(5001, 0));
    for (int i : {2, 2500, 4999, 5000}) {
        EXPECT_EQ(f.store.Record(i).mObjLeqAv[0], double(i)) << i;
        EXPECT_EQ(f.store.Record(i).SampleTime % 60, i % 60) << i;
    }
}

// Counts and interval numbers are 32-bit: a long log works throughout.
TEST(IntervalStoreGrowth, HundredThousandBroadbandIntervals)
{
    auto shared = makeShared(clsLogShared::modeBroadband());
    clsLogIntervals store;
    store.Initialize(shared);
    clsLogInterval it = broadbandItem(shared);
    const qint32 total = 100000;
    // Capacity is checked after each Add that starts a new step; i = 5001 must give (5000/5000 +
    // 1) * 5000 = 10000.
    for (qint32 i = 1; i <= total; ++i) {
        it.LeqA(0).setValue(float(i));
        it.SampleTime.Secs = i;   // not normalised: the seconds are stored as they stand
        store.Add(it);
        if (i % 5000 == 1) {
            ASSERT_EQ(store.Capacity(), ((i - 1) / 5000 + 1) * 5000) << i;
        }
    }
    EXPECT_EQ(store.Count(), total);
    // 100000 is a multiple of 5000, so the capacity ends equal to the count.
    EXPECT_EQ(store.Capacity(), total);

    // These numbers lie on both sides of the 16-bit signed and unsigned limits.
    for (qint32 i : {1, 32767, 32768, 65535, 65536, 65537, 99999, 100000}) {
        const LogInterval &r = store.Record(i);
        EXPECT_EQ(r.mObjLeqA[0], double(i)) << i;
        // SampleTime equals i because the hours and minutes stay 0 and the seconds are stored as
        // they stand.
        EXPECT_EQ(r.SampleTime, i) << i;
        EXPECT_EQ(store.Item(i).LeqA(0).Value(), float(i)) << i;
    }
    // A broadband record carries the overall values only.
    const LogInterval &r = store.Record(total);
    // size() and bands() count bands, 1 for a broadband record.
    EXPECT_EQ(r.mObjLeqA.size(), 1);
    EXPECT_EQ(r.mObjLminAv.size(), 1);
    EXPECT_EQ(r.mObjLnA.bands(), 1);
    EXPECT_EQ(r.mObjLnAv.bands(), 1);
    // Bands above those stored read as 0.0 rather than raising an error.
    EXPECT_EQ(r.mObjLeqA[1], 0.0);
    EXPECT_EQ(r.mObjLeqA[33], 0.0);
    EXPECT_EQ(r.mObjLnA(1, 1), 0.0);

    // Cut ranges and copied ranges beyond the 16-bit range.
    store.CutIntervals << QStringLiteral("70000~99999");
    EXPECT_FALSE(store.IsExcluded(69999));
    EXPECT_TRUE(store.IsExcluded(70000));
    EXPECT_TRUE(store.Item(99999).isExcluded);
    EXPECT_FALSE(store.Item(100000).isExcluded);

    clsLogIntervals part;
    part.Initialize(shared);
    // Copy(source, from, to) takes records 99998 to 100000 and numbers them from 1 in the
    // receiving store.
    part.Copy(store, 99998, 100000);
    ASSERT_EQ(part.Count(), 3);
    EXPECT_EQ(part.Record(1).mObjLeqA[0], 99998.0);
    EXPECT_EQ(part.Record(3).SampleTime, 100000);
}

TEST(IntervalStoreGrowth, ClearKeepsCapacityRecordsAndCutRanges)
{
    StoreFixture f(clsLogShared::modeFullOctave());
    for (int i = 1; i <= 3; ++i)
        f.addFilled(i);
    f.store.CutIntervals << QStringLiteral("1~2");
    f.store.IntervalsToBeIncluded = true;

    // Clear resets only Count. The capacity, the old records above Count, the cut ranges and the
    // include flag all stay.
    f.store.Clear();
    EXPECT_EQ(f.store.Count(), 0);
    EXPECT_EQ(f.store.Capacity(), 5000);
    EXPECT_TRUE(f.store.GetData().empty());
    // Full-octave records are expected to hold bands 0 to 11.
    EXPECT_TRUE(f.store.Record(3) == expectedRecord(3, 11));   // still there, above Count
    EXPECT_EQ(f.store.CutIntervals, QStringList{QStringLiteral("1~2")});
    EXPECT_TRUE(f.store.IntervalsToBeIncluded);

    f.addFilled(9);
    EXPECT_EQ(f.store.Count(), 1);
    EXPECT_EQ(f.store.Capacity(), 5000);
    // Add after Clear writes slot 1 and leaves slot 2 as seed 2 left it.
    EXPECT_TRUE(f.store.Record(1) == expectedRecord(9, 11));
    EXPECT_TRUE(f.store.Record(2) == expectedRecord(2, 11));
}

// ---------------------------------------------------------------------------
// Whole arrays: setArraySize, GetData, copyData

TEST(IntervalStoreArrays, SetArraySizeMakesExactlyThatManyEmptyRecords)
{
    StoreFixture f(clsLogShared::modeBroadband());
    for (int i = 1; i <= 300; ++i)
        f.addFilled(i);
    // setArraySize sets Count and Capacity to exactly 120, and all 120 read as default records
    // instead of the first 120 added.
    f.store.setArraySize(120);
    EXPECT_EQ(f.store.Count(), 120);
    EXPECT_EQ(f.store.Capacity(), 120);
    const std::vector<LogInterval> data = f.store.GetData();
    ASSERT_EQ(data.size(), 120u);
    for (const LogInterval &r : data)
        ASSERT_TRUE(r == LogInterval());
    // 121 is now above the capacity, so it raises ErrSubscript.
    expectError([&] { f.store.Record(121); }, ErrSubscript, QStringLiteral("Record(121)"));

    // The next Add grows from the exact size.
    f.addFilled(7);
    EXPECT_EQ(f.store.Count(), 121);
    // Growth is in steps of 5000 from the current capacity: 120 + 5000 = 5120.
    EXPECT_EQ(f.store.Capacity(), 5120);
    EXPECT_TRUE(f.store.Record(121) == expectedRecord(7, 0));

    // A size of 0 returns the store to its empty state, so Item(1) has no slot.
    f.store.setArraySize(0);
    EXPECT_EQ(f.store.Count(), 0);
    EXPECT_EQ(f.store.Capacity(), 0);
    EXPECT_TRUE(f.store.GetData().empty());
    expectError([&] { f.store.Item(1); }, ErrSubscript, QStringLiteral("Item(1) of an empty store"));
}

TEST(IntervalStoreArrays, GetDataIsACopyOfRecordsOneToCount)
{
    StoreFixture f(clsLogShared::modeThirdOctave());
    for (int i = 1; i <= 4; ++i)
        f.addFilled(i);
    // GetData returns a separate vector of Count records, not Capacity records.
    std::vector<LogInterval> data = f.store.GetData();
    ASSERT_EQ(data.size(), 4u);   // not the capacity
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(data[std::size_t(i - 1)] == expectedRecord(i, 33)) << i;

    // Changing the copy must leave the store's records unchanged.
    data[0].mObjLeqA.set(5, 1.0);
    data[3].PeakA = 1.0;
    EXPECT_TRUE(f.store.Record(1) == expectedRecord(1, 33));
    EXPECT_TRUE(f.store.Record(4) == expectedRecord(4, 33));
}

TEST(IntervalStoreArrays, CopyDataFromZeroReplacesTheWholeStore)
{
    StoreFixture f(clsLogShared::modeBroadband());
    for (int i = 1; i <= 70; ++i)
        f.addFilled(i);
    std::vector<LogInterval> source;
    for (int i = 1; i <= 40; ++i)
        source.push_back(markerRecord(1000 + i));

    qint32 iFr = 0, iTo = 0;
    // iFr and iTo are passed in and written back. iFr 0 replaces the whole store, and they come
    // back as 1 and the size of the delivery.
    f.store.copyData(source, iFr, iTo);
    EXPECT_EQ(iFr, 1);
    EXPECT_EQ(iTo, 40);
    EXPECT_EQ(f.store.Count(), 40);
    // The capacity equals the delivery exactly, with no step of 5000.
    EXPECT_EQ(f.store.Capacity(), 40);
    EXPECT_TRUE(f.store.GetData() == source);
    EXPECT_EQ(f.store.Record(1).mObjLeqA[0], 1001.0);   // element 0 is record 1
    EXPECT_EQ(f.store.Item(40).LeqA(0).Value(), 1040.0f);

    iFr = 0;
    iTo = 99;
    // An empty delivery from 0 empties the store; iFr 1 and iTo 0 describe an empty range.
    f.store.copyData({}, iFr, iTo);
    EXPECT_EQ(iFr, 1);
    EXPECT_EQ(iTo, 0);
    EXPECT_EQ(f.store.Count(), 0);
    EXPECT_EQ(f.store.Capacity(), 0);
}

// The loading sizes the store first and then fills it range by range: the first
// element delivered is record iFr.
TEST(IntervalStoreArrays, CopyDataIntoARangeChangesThatRangeOnly)
{
    clsLogIntervals store;
    store.Initialize(makeShared(clsLogShared::modeBroadband()));
    // The store is sized first; copyData then writes delivered[0] to record iFr, delivered[1] to
    // iFr+1, and so on up to iTo.
    store.setArraySize(300);
    for (int n = 1; n <= 300; ++n)
        store.Record(n) = markerRecord(n);

    std::vector<LogInterval> delivered;
    for (int n = 101; n <= 200; ++n)
        delivered.push_back(markerRecord(5000 + n));
    qint32 iFr = 101, iTo = 200;
    store.copyData(delivered, iFr, iTo);
    EXPECT_EQ(iFr, 101);
    EXPECT_EQ(iTo, 200);
    EXPECT_EQ(store.Count(), 300);
    EXPECT_EQ(store.Capacity(), 300);
    for (int n = 1; n <= 300; ++n) {
        // Record 150 lies in 101 to 200, so it must hold delivered[49], the marker for 5150.
        const double expected = (n >= 101 && n <= 200) ? 5000 + n : n;
        ASSERT_EQ(store.Record(n).mObjLeqA[0], expected) << n;
        ASSERT_EQ(store.Record(n).SampleTime, qint32(expected)) << n;
    }

    // The last record alone, from a longer delivery: only the first element is used.
    iFr = iTo = 300;
    // iFr = iTo = 300 takes only delivered[0], the marker for 5101.
    store.copyData(delivered, iFr, iTo);
    EXPECT_EQ(store.Record(300).mObjLeqA[0], 5101.0);
    EXPECT_EQ(store.Record(299).mObjLeqA[0], 299.0);

    // An empty range changes nothing.
    iFr = 50;
    iTo = 49;
    // iTo below iFr is an empty range, so nothing from the delivery is read.
    store.copyData({}, iFr, iTo);
    EXPECT_EQ(store.Record(50).mObjLeqA[0], 50.0);
    EXPECT_EQ(store.Record(49).mObjLeqA[0], 49.0);
}

// Intervals still to load read as records not loaded; each range handed over moved
// becomes their storage as it is (no record is copied), in whatever order the
// ranges come, and a record written before its range comes is kept apart.
TEST(IntervalStoreArrays, PendingRecordsTakeTheirRangesAsTheyCome)
{
    StoreFixture f(clsLogShared::modeBroadband());
    for (int i = 1; i <= 30; ++i)
        f.addFilled(i);
    // Generation is expected to change with each change of storage: SetPendingSize here and each
    // copyData below.
    const quint64 before = f.store.Generation();
    // SetPendingSize(300) sets Count and Capacity to 300, and each record reads as NotLoadedRecord
    // until its range comes.
    f.store.SetPendingSize(300);
    EXPECT_NE(f.store.Generation(), before);
    EXPECT_EQ(f.store.Count(), 300);
    EXPECT_EQ(f.store.Capacity(), 300);
    for (int n : {1, 150, 300}) {
        // Reads go through the const Record; the non-const one is used below only to write.
        // RecordIfPresent gives a record flagged NotLoaded inside the store and nullptr above it.
        EXPECT_TRUE(std::as_const(f.store).Record(n) == NotLoadedRecord()) << n;
        ASSERT_NE(f.store.RecordIfPresent(n), nullptr);
        EXPECT_TRUE(f.store.RecordIfPresent(n)->NotLoaded) << n;
    }
    EXPECT_EQ(f.store.RecordIfPresent(301), nullptr);
    EXPECT_TRUE(f.store.GetData() == std::vector<LogInterval>(300, NotLoadedRecord()));

    // Markers from..to, so record n carries the number n.
    const auto range = [](int from, int to) {
        std::vector<LogInterval> records;
        for (int n = from; n <= to; ++n)
            records.push_back(markerRecord(n));
        return records;
    };
    const struct {
        qint32 from, to;
    } ranges[] = {{101, 200}, {1, 100}, {201, 300}};
    for (const auto &r : ranges) {
        std::vector<LogInterval> delivered = range(r.from, r.to);
        // The address of the delivery's buffer, kept to check that the store takes over this
        // buffer instead of copying it.
        const LogInterval *storage = delivered.data();
        qint32 iFr = r.from, iTo = r.to;
        const quint64 generation = f.store.Generation();
        // The delivery is moved in, so record r.from must then live at storage, the first element
        // of that delivery.
        f.store.copyData(std::move(delivered), iFr, iTo);
        EXPECT_EQ(&std::as_const(f.store).Record(r.from), storage) << "range " << r.from << " was copied";
        EXPECT_NE(f.store.Generation(), generation);
    }
    for (int n = 1; n <= 300; ++n)
        ASSERT_EQ(std::as_const(f.store).Record(n).mObjLeqA[0], double(n)) << n;
    EXPECT_EQ(f.store.Count(), 300);
    EXPECT_EQ(f.store.Capacity(), 300);
    EXPECT_TRUE(f.store.GetData() == range(1, 300));

    // A record written while its range is still to come; the store then grows
    // past records still to load.
    f.store.SetPendingSize(20);
    // The non-const Record writes record 12 before its range comes; record 11 must still read as
    // not loaded.
    f.store.Record(12) = markerRecord(512);
    EXPECT_EQ(std::as_const(f.store).Record(12).mObjLeqA[0], 512.0);
    // Its neighbours are still not loaded.
    EXPECT_TRUE(std::as_const(f.store).Record(11) == NotLoadedRecord());
    // Pending again; Add then appends record 21 with capacity 20 + 5000 = 5020, while record 20
    // stays not loaded.
    f.store.SetPendingSize(20);
    f.addFilled(7);
    EXPECT_EQ(f.store.Count(), 21);
    EXPECT_EQ(f.store.Capacity(), 5020);
    EXPECT_TRUE(f.store.Record(21) == expectedRecord(7, 0));
    EXPECT_TRUE(std::as_const(f.store).Record(20) == NotLoadedRecord());
    // GetData covers the 20 pending records and the one added.
    const std::vector<LogInterval> data = f.store.GetData();
    ASSERT_EQ(data.size(), 21u);
    EXPECT_TRUE(data[20] == expectedRecord(7, 0));

    // Records handed over whole (a recalculation's) become the store as they are.
    {
        // With iFr 0 the moved vector becomes the store: record 1 is its first element and Count
        // becomes 40.
        std::vector<LogInterval> whole = range(1, 40);
        const LogInterval *storage = whole.data();
        qint32 iFr = 0, iTo = 0;
        f.store.copyData(std::move(whole), iFr, iTo);
        EXPECT_EQ(&std::as_const(f.store).Record(1), storage) << "the records were copied";
        EXPECT_EQ(iTo, 40);
        EXPECT_EQ(f.store.Count(), 40);
        // Back to 20 pending records plus seed 7 at record 21, ready for the next step.
        f.store.SetPendingSize(20);
        f.addFilled(7);
    }

    // A range moved in from a longer delivery keeps only its own records.
    qint32 iFr = 3, iTo = 4;
    // Range 3 to 4 from a 10-record delivery takes delivered[0] and delivered[1]; record 5 stays
    // not loaded and record 21 is untouched.
    f.store.copyData(range(1, 10), iFr, iTo);
    EXPECT_EQ(std::as_const(f.store).Record(3).mObjLeqA[0], 1.0);
    EXPECT_EQ(std::as_const(f.store).Record(4).mObjLeqA[0], 2.0);
    EXPECT_TRUE(std::as_const(f.store).Record(5) == NotLoadedRecord());
    EXPECT_TRUE(f.store.Record(21) == expectedRecord(7, 0));
}

TEST(IntervalStoreArrays, RecordNumbersOutsideTheStoreRaiseSubscriptError)
{
    StoreFixture f(clsLogShared::modeBroadband());
    f.store.setArraySize(300);
    // Deliveries of 400 and of 10 marker records against a store of 300.
    const std::vector<LogInterval> longer(400, markerRecord(7));
    const std::vector<LogInterval> shorter(10, markerRecord(7));
    // Each case reaches outside records 1 to 300 or needs more records than the delivery has; 281
    // to 300 needs 20 of the 10 delivered.
    struct Case { const char *what; const std::vector<LogInterval> *delivered; qint32 from, to; } cases[] = {
        {"to beyond the store", &longer, 290, 301},
        {"range longer than the delivery", &shorter, 1, 11},
        {"range longer than the delivery, at the end", &shorter, 281, 300},
        {"from below 1", &longer, -1, 3},
        {"a negative record", &shorter, -5, -5},
    };
    for (const Case &c : cases) {
        qint32 iFr = c.from, iTo = c.to;
        // iFr and iTo are variables because copyData writes them back.
        expectError([&] { f.store.copyData(*c.delivered, iFr, iTo); }, ErrSubscript, QLatin1String(c.what));
    }
    // A delivery too short is refused before anything is stored.
    EXPECT_TRUE(f.store.Record(1) == LogInterval());
    EXPECT_TRUE(f.store.Record(281) == LogInterval());
    clsLogInterval it = broadbandItem(f.shared);
    // Item, Commit and Record reject 0, negative numbers and numbers above the capacity of 300.
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"Item(0)", [&] { f.store.Item(0); }},
        {"Item(301)", [&] { f.store.Item(301); }},
        {"Item(-1)", [&] { f.store.Item(-1); }},
        {"Commit(0)", [&] { f.store.Commit(it, 0); }},
        {"Commit(301)", [&] { f.store.Commit(it, 301); }},
        {"Record(0)", [&] { f.store.Record(0); }},
    };
    for (const auto &[what, call] : calls)
        expectError(call, ErrSubscript, QLatin1String(what));

    // Up to the capacity is allowed, above the count too.
    f.store.Clear();
    it.LeqA(0).setValue(64);
    f.store.Commit(it, 300);
    EXPECT_EQ(f.store.Item(300).LeqA(0).Value(), 64.0f);
    EXPECT_EQ(f.store.Count(), 0);
}

// ---------------------------------------------------------------------------
// Commit and Item: object to record and back

class IntervalStoreRecord : public ::testing::TestWithParam<qint16> {};

TEST_P(IntervalStoreRecord, CommitWritesEveryFieldOfTheObject)
{
    const qint16 mode = GetParam();
    // The mode's highest band; expectedRecord uses the same limit.
    const int last = clsLogShared::LastBandOfMode(mode);
    StoreFixture f(mode);
    f.store.setArraySize(2);
    fill(f.item, 17);
    // isExcluded and InsName are set to show that Commit does not store them: the record must
    // still equal expectedRecord.
    f.item.isExcluded = true;
    f.item.InsName = QStringLiteral("not stored");
    f.store.Commit(f.item, 2);
    const LogInterval &r = f.store.Record(2);
    EXPECT_TRUE(r == expectedRecord(17, last));
    // Field by field for each pair, so a failure names the value that differs instead of a bare
    // inequality.
    for (const Pair &p : kPairs) {
        EXPECT_EQ(r.*(p.inUse), double((f.item.*(p.member)).CalcValue())) << p.name;
        EXPECT_EQ(r.*(p.asRead), double((f.item.*(p.member)).Value())) << p.name;
    }
    EXPECT_EQ(r.mObjLeqA.size(), last + 1);   // only the bands of the mode
    EXPECT_EQ(r.mObjLnAv.bands(), last + 1);
    // Committing to record 2 must leave record 1 untouched.
    EXPECT_TRUE(f.store.Record(1) == LogInterval());
}

TEST_P(IntervalStoreRecord, ItemBuildsTheObjectFromTheRecord)
{
    const qint16 mode = GetParam();
    const int last = clsLogShared::LastBandOfMode(mode);
    StoreFixture f(mode);
    f.store.setArraySize(3);
    // A record with third-octave bands 0 to 33 under any mode; Item reads only the mode's bands.
    f.store.Record(3) = expectedRecord(23, 33);   // bands above the mode's last are not read

    const clsLogInterval it = f.store.Item(3);
    // Item binds the object it builds to the store's shared log.
    EXPECT_EQ(it.objLogShared, f.shared);
    EXPECT_EQ(it.LastBand(), last);
    // Seed 23 gives interval 60+23 = 83, criterion 85+3 = 88, exchange 3+2 = 5, day 24 and hour
    // 23.
    EXPECT_EQ(it.mLngInterval, 83);
    EXPECT_EQ(it.mIntCriterion, 88);
    EXPECT_EQ(it.mIntExchange, 5);
    EXPECT_EQ(it.SampleDate.Day, 24);
    EXPECT_EQ(it.SampleDate.Month, 3);
    EXPECT_EQ(it.SampleDate.Year, 2024);
    EXPECT_EQ(it.SampleTime.hh_mm_ss(), QStringLiteral("23:45:30"));
    EXPECT_EQ(it.LminTimeA.getTimeAsSeconds(), 123);
    // 223 seconds show as 00:03:43.
    EXPECT_EQ(it.LmaxTimeA.hh_mm_ss(), QStringLiteral("00:03:43"));
    EXPECT_EQ(it.PeakTimeA.getTimeAsSeconds(), 323);
    float k = 1;
    for (const Pair &p : kPairs) {
        // Pair k gives 23+k as read and 23.5+k in use.
        EXPECT_EQ((it.*(p.member)).Value(), 23 + k) << p.name;
        EXPECT_EQ((it.*(p.member)).CalcValue(), 23.5f + k) << p.name;
        k += 1;
    }
    for (int b = 0; b <= last; ++b) {
        // Band b of LeqA gives 123+b as read and 123.25+b in use.
        EXPECT_EQ(it.LeqA(b).Value(), float(123 + b)) << b;
        EXPECT_EQ(it.LeqA(b).CalcValue(), 123.25f + float(b)) << b;
        EXPECT_EQ(it.LminA(b).CalcValue(), 223.25f + float(b)) << b;
        EXPECT_EQ(it.LmaxA(b).Value(), float(323 + b)) << b;
        for (qint16 n = 1; n <= 10; ++n) {
            ASSERT_EQ(it.LnA(n, b).Value(), float(1023 + 40 * n + b)) << n << "/" << b;
            ASSERT_EQ(it.LnA(n, b).CalcValue(), 1023.5f + float(40 * n + b)) << n << "/" << b;
        }
    }
    EXPECT_TRUE(it.OverloadedA);    // 23 is odd
    // 23 % 3 is 2, not 1, so OverloadedB stays false.
    EXPECT_FALSE(it.OverloadedB);
    // Fields the record has no place for come back as their defaults.
    EXPECT_EQ(it.InsName, QString());
    EXPECT_EQ(it.FirmwareVersion, 0.0f);
    EXPECT_FALSE(it.isExcluded);
}

TEST_P(IntervalStoreRecord, ItemThenCommitRestoresTheRecord)
{
    const qint16 mode = GetParam();
    const int last = clsLogShared::LastBandOfMode(mode);
    StoreFixture f(mode);
    f.store.setArraySize(2);
    f.store.Record(1) = expectedRecord(5, last);
    // Building an object from record 1 and committing it to record 2 must give an equal record.
    f.store.Commit(f.store.Item(1), 2);
    EXPECT_TRUE(f.store.Record(2) == f.store.Record(1));
}

// Each record test runs once for each of the three modes.
INSTANTIATE_TEST_SUITE_P(IntervalStoreModes, IntervalStoreRecord,
                         ::testing::Values(clsLogShared::modeBroadband(), clsLogShared::modeFullOctave(),
                                           clsLogShared::modeThirdOctave()));

TEST(IntervalStoreRoundTrip, ValuesPassThroughFloatsAndKeepBothValues)
{
    StoreFixture f(clsLogShared::modeBroadband());
    f.store.setArraySize(1);
    LogInterval &r = f.store.Record(1);
    // Values a float cannot hold exactly; after the round trip the record holds their
    // float-rounded forms, not the original doubles.
    r.mObjLeqA.set(0, 85.123456789);
    r.mObjLeqAv.set(0, 80.1);
    r.mObjLnA.set(0, 10, 0.1);
    r.DoseA = 123.456789012;
    r.DoseAv = 0;   // recalculated where the file had no value
    r.Pa2hB = 1e-7;
    r.Pa2hBv = 2e-7;

    clsLogInterval it = f.store.Item(1);
    // Value() comes from mObjLeqAv and CalcValue() from mObjLeqA.
    EXPECT_EQ(it.LeqA(0).Value(), 80.1f);
    EXPECT_EQ(it.LeqA(0).CalcValue(), float(85.123456789));
    // DoseAv of 0 stays 0 as read while DoseA keeps its value in use, so the two are carried
    // separately.
    EXPECT_EQ(it.DoseA.Value(), 0.0f);
    EXPECT_EQ(it.DoseA.CalcValue(), float(123.456789012));

    f.store.Commit(it, 1);
    EXPECT_EQ(r.mObjLeqA[0], double(float(85.123456789)));
    EXPECT_EQ(r.mObjLeqAv[0], double(80.1f));
    EXPECT_EQ(r.mObjLnA(0, 10), double(0.1f));
    EXPECT_EQ(r.DoseA, double(float(123.456789012)));
    EXPECT_EQ(r.DoseAv, 0.0);
    // Very small values keep their float form as well.
    EXPECT_EQ(r.Pa2hB, double(1e-7f));
    EXPECT_EQ(r.Pa2hBv, double(2e-7f));
}

TEST(IntervalStoreRoundTrip, DatesAndTimes)
{
    struct Case {
        const char *what;
        qint16 day, month, year;
        double value;
        bool validBack;
    } cases[] = {
        {"a date", 15, 3, 2024, dateValue(2024, 3, 15), true},
        {"leap day", 29, 2, 2000, dateValue(2000, 2, 29), true},
        {"no date (1 January 1900)", 1, 1, 1900, 2.0, true},
        {"last date", 31, 12, 2100, dateValue(2100, 12, 31), true},
        {"a date that is not valid", 0, 0, 0, 0.0, false},
        {"31 February", 31, 2, 2024, 0.0, false},
    };
    StoreFixture f(clsLogShared::modeBroadband());
    f.store.setArraySize(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        f.item.SampleDate.Day = c.day;
        f.item.SampleDate.Month = c.month;
        f.item.SampleDate.Year = c.year;
        // The same slot is overwritten for each case.
        f.store.Commit(f.item, 1);
        EXPECT_EQ(f.store.Record(1).SampleDate, c.value);
        const clsLogInterval back = f.store.Item(1);
        EXPECT_EQ(back.SampleDate.IsDate(), c.validBack);
        if (c.validBack) {
            EXPECT_EQ(back.SampleDate.Day, c.day);
            EXPECT_EQ(back.SampleDate.Month, c.month);
            EXPECT_EQ(back.SampleDate.Year, c.year);
        }
    }

    // The record holds the date without a time of day, the times in seconds.
    f.item.SampleDate.Day = 2;
    f.item.SampleDate.Month = 1;
    f.item.SampleDate.Year = 2023;
    // 23:59:59 is 86399 seconds and 12:00:01 is 43201.
    f.item.SampleTime.setTime(QStringLiteral("23:59:59"));
    f.item.PeakTimeA.setTime(QStringLiteral("12:00:01"));
    f.store.Commit(f.item, 1);
    EXPECT_EQ(f.store.Record(1).SampleDate, dateValue(2023, 1, 2));
    EXPECT_EQ(f.store.Record(1).SampleTime, 86399);
    EXPECT_EQ(f.store.Record(1).PeakTimeA, 43201);

    // A date value with a time of day (as the worker may carry) gives its calendar date.
    f.store.Record(1).SampleDate = dateValue(2023, 1, 2) + 0.75;
    const clsLogInterval back = f.store.Item(1);
    EXPECT_EQ(back.SampleDate.Day, 2);
    EXPECT_EQ(back.SampleDate.Year, 2023);
    EXPECT_EQ(back.SampleTime.hh_mm_ss(), QStringLiteral("23:59:59"));
}

// A full-octave interval stored over a record of a third-octave log leaves the
// upper bands of that record as they were.
TEST(IntervalStoreRoundTrip, FullOctaveCommitLeavesUpperBands)
{
    StoreFixture f(clsLogShared::modeFullOctave());
    f.store.setArraySize(1);
    // A third-octave record from seed 50 sits under a full-octave store.
    const LogInterval third = expectedRecord(50, 33);
    f.store.Record(1) = third;
    fill(f.item, 7);
    f.store.Commit(f.item, 1);

    const LogInterval &r = f.store.Record(1);
    const LogInterval octave = expectedRecord(7, 11);
    // Bands 0 to 11 take seed 7's values, and bands 12 to 33 keep seed 50's.
    for (int b = 0; b <= 33; ++b) {
        const LogInterval &want = b <= 11 ? octave : third;
        EXPECT_EQ(r.mObjLeqA[b], want.mObjLeqA[b]) << b;
        EXPECT_EQ(r.mObjLeqAv[b], want.mObjLeqAv[b]) << b;
        EXPECT_EQ(r.mObjLminA[b], want.mObjLminA[b]) << b;
        EXPECT_EQ(r.mObjLmaxAv[b], want.mObjLmaxAv[b]) << b;
        for (int n = 1; n <= 10; ++n) {
            ASSERT_EQ(r.mObjLnA(b, n), want.mObjLnA(b, n)) << b << "/" << n;
            ASSERT_EQ(r.mObjLnAv(b, n), want.mObjLnAv(b, n)) << b << "/" << n;
        }
    }
    // The array keeps all 34 bands.
    EXPECT_EQ(r.mObjLeqA.size(), 34);
    EXPECT_EQ(r.PeakA, octave.PeakA);

    // A broadband interval over it likewise touches band 0 only.
    StoreFixture bb(clsLogShared::modeBroadband());
    bb.store.setArraySize(1);
    bb.store.Record(1) = third;
    fill(bb.item, 7);
    bb.store.Commit(bb.item, 1);
    EXPECT_EQ(bb.store.Record(1).mObjLeqA[0], octave.mObjLeqA[0]);
    EXPECT_EQ(bb.store.Record(1).mObjLeqA[1], third.mObjLeqA[1]);
    EXPECT_EQ(bb.store.Record(1).mObjLnAv(33, 10), third.mObjLnAv(33, 10));
}

// An interval whose arrays are smaller than the log's mode cannot be stored.
TEST(IntervalStoreRoundTrip, CommitNeedsTheBandsOfTheLogsMode)
{
    StoreFixture f(clsLogShared::modeThirdOctave());
    f.store.setArraySize(1);
    clsLogInterval octave;
    octave.Initialize(makeShared(clsLogShared::modeFullOctave()));
    // A full-octave object has 12 bands, too few to fill a third-octave record, so Commit raises
    // ErrSubscript.
    expectError([&] { f.store.Commit(octave, 1); }, ErrSubscript, QStringLiteral("Commit of a full-octave object"));
}

// ---------------------------------------------------------------------------
// Cut ranges

TEST(IntervalStoreExclusion, RangesExcludeOrIncludeInclusively)
{
    StoreFixture f(clsLogShared::modeBroadband());
    f.store.setArraySize(20);
    // The overlapping ranges 5~9 and 8~12 together cover 5 to 12, both ends included.
    f.store.CutIntervals << QStringLiteral("5~9") << QStringLiteral("8~12");
    for (bool include : {false, true}) {
        f.store.IntervalsToBeIncluded = include;
        for (qint32 i = 1; i <= 20; ++i) {
            const bool inside = i >= 5 && i <= 12;
            // An interval is excluded when it is inside and the flag is false, or outside and the
            // flag is true: inside != include.
            EXPECT_EQ(f.store.IsExcluded(i), inside != include) << i << " include " << include;
            EXPECT_EQ(f.store.Item(i).isExcluded, inside != include) << i << " include " << include;
        }
    }
}

TEST(IntervalStoreExclusion, WithoutRangesEveryIntervalFollowsTheChoice)
{
    StoreFixture f(clsLogShared::modeBroadband());
    f.store.setArraySize(3);
    for (bool include : {false, true}) {
        f.store.IntervalsToBeIncluded = include;
        for (qint32 i = 1; i <= 3; ++i)
            EXPECT_EQ(f.store.Item(i).isExcluded, include) << i;
    }
}

// The count of intervals kept, worked from the ranges, is the count the intervals
// one by one give: ranges that overlap, touch, run past either end or backwards.
TEST(IntervalStoreExclusion, KeptCountAgreesWithEachInterval)
{
    // The sets include duplicates, a backwards range (6~4), ranges past either end and the extreme
    // 32-bit values.
    const std::vector<QStringList> rangeSets = {
        {},
        {QStringLiteral("3~5")},
        {QStringLiteral("3~5"), QStringLiteral("4~8"), QStringLiteral("9~9")},
        {QStringLiteral("1~2"), QStringLiteral("1~2"), QStringLiteral("6~4")},
        {QStringLiteral("-5~2"), QStringLiteral("8~40")},
        {QStringLiteral("7~8"), QStringLiteral("2~3"), QStringLiteral("2~8")},
        {QStringLiteral("2147483647~-2147483648"), QStringLiteral("11~2147483647")},
    };
    for (const QStringList &ranges : rangeSets) {
        for (const bool included : {false, true}) {
            // CutRangeSet takes the texts and the include flag; its KeptCount is checked against
            // IsIntervalCut for each count.
            const CutRangeSet cuts(ranges, included);
            for (const qint32 count : {0, 1, 7, 10, 12}) {
                qint32 kept = 0;
                // The reference count: intervals 1 to count that IsIntervalCut does not cut.
                for (qint32 n = 1; n <= count; ++n)
                    kept += cuts.IsIntervalCut(n) ? 0 : 1;
                EXPECT_EQ(cuts.KeptCount(count), kept)
                    << ranges.join(QLatin1Char(' ')).toStdString() << (included ? " kept" : " left out") << ", " << count;
            }
        }
    }
}

TEST(IntervalStoreExclusion, ParseCutRange)
{
    // A range is two whole 32-bit numbers around a single ~, with optional signs and spaces around
    // the numbers; any other text fails.
    struct Case { const char *text; bool ok; qint32 first, last; } cases[] = {
        {"5~9", true, 5, 9},
        {"1~1", true, 1, 1},
        {"70000~100000", true, 70000, 100000},
        {" 5 ~ 9 ", true, 5, 9},
        {"9~5", true, 9, 5},
        {"5", false, 0, 0},
        {"5-9", false, 0, 0},
        {"~9", false, 0, 0},
        {"5~", false, 0, 0},
        {"a~9", false, 0, 0},
        {"5~9~12", false, 0, 0},
        {"", false, 0, 0},
        {"3000000000~3000000001", false, 0, 0},
        // Whole numbers only, written the same in every locale.
        {"-2~+7", true, -2, 7},
        {"1.5~3", false, 0, 0},
        {"2.0~3", false, 0, 0},
        {"1,5~3", false, 0, 0},
        {"1e3~2000", false, 0, 0},
        {"5 6~9", false, 0, 0},
        {"-~9", false, 0, 0},
        {"2147483647~-2147483648", true, 2147483647, -2147483648},
        {"2147483648~1", false, 0, 0},
    };
    for (const Case &c : cases) {
        qint32 first = 0, last = 0;
        // first and last are compared only when parsing succeeds; 3000000000 and 2147483648 are
        // past qint32 and must fail.
        EXPECT_EQ(ParseCutRange(QLatin1String(c.text), &first, &last), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
}

// Texts that are no range are passed over; the ranges after them still count.
TEST(IntervalStoreExclusion, TextsThatAreNoRangeArePassedOver)
{
    StoreFixture f(clsLogShared::modeBroadband());
    f.store.setArraySize(10);
    // abc and 3-4 do not parse and are passed over; 6~7 still excludes 6 and 7.
    f.store.CutIntervals << QStringLiteral("abc") << QStringLiteral("3-4") << QStringLiteral("6~7");
    for (qint32 i = 1; i <= 10; ++i)
        EXPECT_EQ(f.store.Item(i).isExcluded, i == 6 || i == 7) << i;
}

// ---------------------------------------------------------------------------
// Copy of another store

class IntervalStoreCopy : public ::testing::Test {
protected:
    StoreFixture source{clsLogShared::modeThirdOctave()};
    StoreFixture target{clsLogShared::modeThirdOctave()};

    // The source has 10 intervals from seeds 1 to 10, all in 1~10 and left out. The target has 20
    // other intervals with 2~3 kept.
    void SetUp() override
    {
        for (int i = 1; i <= 10; ++i)
            source.addFilled(i);
        source.store.CutIntervals << QStringLiteral("1~10");
        source.store.IntervalsToBeIncluded = false;
        for (int i = 1; i <= 20; ++i)
            target.addFilled(100 + i);
        target.store.CutIntervals << QStringLiteral("2~3");
        target.store.IntervalsToBeIncluded = true;
    }
};

TEST_F(IntervalStoreCopy, AllIntervalsWithEveryField)
{
    // Copy with 0 and 0 takes every source record and sets Count to the source's 10.
    target.store.Copy(source.store, 0, 0);
    ASSERT_EQ(target.store.Count(), 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(target.store.Record(i) == source.store.Record(i)) << i;
    // Fields an older copy lost: Pa2h, SEL, LEP,d and dose of channel B, flags, settings.
    const LogInterval &r = target.store.Record(4);
    EXPECT_EQ(r.Pa2hA, 11.5);
    EXPECT_EQ(r.SELBv, 16.0);
    EXPECT_EQ(r.LepdB, 17.5);
    EXPECT_EQ(r.DoseBv, 18.0);
    EXPECT_EQ(r.Pa2hB, 19.5);
    EXPECT_TRUE(r.OverloadedB);
    EXPECT_FALSE(r.OverloadedA);
    EXPECT_TRUE(target.store.Record(5).OverloadedA);
    EXPECT_EQ(r.mLngInterval, 64);
    EXPECT_EQ(r.mIntCriterion, 89);
    EXPECT_EQ(r.mIntExchange, 4);
}

TEST_F(IntervalStoreCopy, ARangeBecomesRecordsFromOne)
{
    // Range 3 to 7 gives five records numbered 1 to 5, so target record i is source record i+2.
    target.store.Copy(source.store, 3, 7);
    ASSERT_EQ(target.store.Count(), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(target.store.Record(i) == expectedRecord(i + 2, 33)) << i;
    // The capacity stays at the target's 5000 because five records fit.
    EXPECT_EQ(target.store.Capacity(), 5000);

    // A to of 0 runs to the last source record, so 8 to 10.
    target.store.Copy(source.store, 8, 0);   // to the end
    ASSERT_EQ(target.store.Count(), 3);
    EXPECT_TRUE(target.store.Record(3) == expectedRecord(10, 33));
}

// The cut ranges belong to each log; they are not taken over.
TEST_F(IntervalStoreCopy, KeepsItsOwnCutRanges)
{
    target.store.Copy(source.store, 0, 0);
    EXPECT_EQ(target.store.CutIntervals, QStringList{QStringLiteral("2~3")});
    EXPECT_TRUE(target.store.IntervalsToBeIncluded);
    // The target's own 2~3 with include set: 2 is kept and 4 is excluded, and the source's 1~10
    // plays no part.
    EXPECT_FALSE(target.store.Item(2).isExcluded);
    EXPECT_TRUE(target.store.Item(4).isExcluded);
}

// The bands written are those of the receiving log.
TEST_F(IntervalStoreCopy, WritesTheBandsOfItsOwnMode)
{
    StoreFixture octave(clsLogShared::modeFullOctave());
    // Third-octave source record 2 into a full-octave store: only 12 bands are written, so it
    // equals seed 2 with bands 0 to 11.
    octave.store.Copy(source.store, 2, 2);
    ASSERT_EQ(octave.store.Count(), 1);
    const LogInterval &r = octave.store.Record(1);
    EXPECT_EQ(r.mObjLeqA.size(), 12);
    EXPECT_EQ(r.mObjLnA.bands(), 12);
    EXPECT_TRUE(r == expectedRecord(2, 11));
}

// ---------------------------------------------------------------------------
// A store used before it is bound to a log

TEST(IntervalStoreUnbound, CommitRaisesInvalidCall)
{
    clsLogIntervals store;
    // Sized but never initialised with a shared log.
    store.setArraySize(1);
    clsLogInterval it;
    it.Initialize(makeShared(clsLogShared::modeBroadband()));
    // Commit and Add on the unbound store both raise ErrInvalidCall.
    expectError([&] { store.Commit(it, 1); }, ErrInvalidCall, QStringLiteral("Commit"));
    expectError([&] { store.Add(it); }, ErrInvalidCall, QStringLiteral("Add"));
}

// Reading an interval of an unbound store must fail with an error the caller can
// handle, as Commit does, not bring the program down. Run in a child process so
// that a crash fails this test only.
TEST(IntervalStoreUnboundDeathTest, ItemRaisesAnErrorInsteadOfCrashing)
{
    // The death-test style is saved and restored so that the tests after this one run with the
    // setting they started with.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs the child by starting the test binary again instead of only
    // forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            clsLogIntervals store;
            store.setArraySize(1);
            try {
                // Exit code 0 only when Item raises AppError; a normal return gives 1, and a crash
                // gives neither.
                store.Item(1);
            } catch (const AppError &) {
                // _Exit ends the child at once without running destructors or exit handlers, so
                // only the code chosen here decides the result.
                std::_Exit(0);
            }
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}
