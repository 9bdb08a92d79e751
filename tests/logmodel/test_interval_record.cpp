/*
 * Tests the interval record's value stores and the record built from them. BandValues grows only
 * as far as the highest band written, and LnValues does the same with ten Ln positions per band.
 * Reads outside what was written give 0 instead of failing. Writes outside the valid range raise
 * ErrSubscript through expectError and leave the store as it was. LogInterval has band fields that
 * behave like BandValues, Ln fields that behave like LnValues, and scalar fields. Its equality
 * treats unwritten bands as 0, and its copies must be independent.
 */
#include "AppError.h"
#include "LogModelTesting.h"
#include "LogInterval.h"

#include <gtest/gtest.h>

#include <functional>

// A record holds only the bands written; everything else reads as 0.
TEST(IntervalRecordBands, HoldsOnlyWrittenBandsAndReadsZeroBeyond)
{
    // A default store has size 0, yet every index reads 0 rather than raising, including negative
    // ones and those past the last band.
    BandValues v;
    EXPECT_EQ(v.size(), 0);
    for (int band : {-1, 0, 1, 33, 34, 1000})
        EXPECT_EQ(v[band], 0.0) << band;

    v.set(0, 85.5);
    EXPECT_EQ(v.size(), 1);   // a broadband value does not make room for 34 bands
    EXPECT_EQ(v[0], 85.5);
    EXPECT_EQ(v[1], 0.0);

    // Writing band 5 grows the size to 6, one past the highest index written; bands 1 to 4 are not
    // written and still read 0.
    v.set(5, 61.25);
    EXPECT_EQ(v.size(), 6);
    EXPECT_EQ(v[0], 85.5);    // earlier bands survive growing
    EXPECT_EQ(v[5], 61.25);
    for (int band : {1, 4, 6, 33, 34, -1})
        EXPECT_EQ(v[band], 0.0) << band;

    // Band 33 is the last one that may be written, so writing it brings the size to 33 + 1 = 34,
    // which is MaxBands.
    v.set(33, 40.0);
    EXPECT_EQ(v.size(), BandValues::MaxBands);
    EXPECT_EQ(v[33], 40.0);
    EXPECT_EQ(v[5], 61.25);

    v.set(5, 0.0);            // overwriting does not grow or shrink
    EXPECT_EQ(v.size(), BandValues::MaxBands);
    EXPECT_EQ(v[5], 0.0);
}

TEST(IntervalRecordBands, WritingOutsideTheBandsRaisesSubscriptErrorAndChangesNothing)
{
    BandValues v;
    v.set(2, 70.0);
    // The values -1 and 34 sit just past each edge of the range 0 to 33; the larger and the more
    // negative values cover indices further out.
    for (int band : {-1, 34, 35, 340, -34}) {
        // A copy taken before each attempt lets equality show that the failed write changed no
        // element, not only that the size stayed 3.
        BandValues before = v;
        expectError([&] { v.set(band, 99.0); }, ErrSubscript, "band");
        EXPECT_EQ(v.size(), 3) << band;
        EXPECT_TRUE(v == before) << band;
    }
}

// Element (band, position) is separate from every other element; positions
// outside 1 to 10 must not reach a neighbouring band.
TEST(IntervalRecordLn, EveryBandAndPositionIsItsOwnElement)
{
    LnValues ln;
    EXPECT_EQ(ln.bands(), 0);
    // Each element gets its own value b*100+n, so band 7 position 3 holds 703; two elements
    // sharing storage would overwrite each other and fail the check.
    for (int b = 0; b < BandValues::MaxBands; ++b)
        for (int n = 1; n <= LnValues::Positions; ++n)
            ln.set(b, n, b * 100 + n);
    EXPECT_EQ(ln.bands(), BandValues::MaxBands);
    for (int b = 0; b < BandValues::MaxBands; ++b)
        for (int n = 1; n <= LnValues::Positions; ++n)
            ASSERT_EQ(ln(b, n), double(b * 100 + n)) << "band " << b << " Ln " << n;

    // Each case lies just past one edge (position 0 or 11, band -1 or 34, or a negative position),
    // and every one must read 0 even though all in-range elements hold nonzero values.
    struct Case { int band, position; } beyond[] = {
        {0, 0}, {1, 0}, {0, 11}, {1, 11}, {33, 11}, {34, 1}, {-1, 10}, {-1, 1}, {0, -9},
    };
    for (const Case &c : beyond)
        EXPECT_EQ(ln(c.band, c.position), 0.0) << c.band << "/" << c.position;
}

TEST(IntervalRecordLn, BroadbandValuesStaySmall)
{
    LnValues ln;
    // Only band 0 is written, so bands() stays 1, and position 10 holds 50 + 10 = 60.
    for (int n = 1; n <= LnValues::Positions; ++n)
        ln.set(0, n, 50 + n);
    EXPECT_EQ(ln.bands(), 1);
    EXPECT_EQ(ln(0, 10), 60.0);
    EXPECT_EQ(ln(1, 1), 0.0);

    ln.set(11, 3, 42.0);   // a full-octave band makes room up to that band only
    EXPECT_EQ(ln.bands(), 12);
    EXPECT_EQ(ln(11, 3), 42.0);
    EXPECT_EQ(ln(11, 2), 0.0);
    EXPECT_EQ(ln(0, 10), 60.0);
}

TEST(IntervalRecordLn, WritingOutsideRaisesSubscriptErrorAndChangesNothing)
{
    LnValues ln;
    ln.set(1, 1, 30.0);
    // The cases test each edge on its own: a band outside 0 to 33 with a valid position, or a
    // valid band with a position outside 1 to 10.
    struct Case { int band, position; } cases[] = {
        {-1, 1}, {34, 1}, {34, 10}, {0, 0}, {0, 11}, {33, 0}, {33, 11}, {2, -1},
    };
    for (const Case &c : cases) {
        const LnValues before = ln;
        expectError([&] { ln.set(c.band, c.position, 99.0); }, ErrSubscript, "Ln");
        // Band 1 was written, so bands() is 2 and must still be 2 after every failed write.
        EXPECT_EQ(ln.bands(), 2) << c.band << "/" << c.position;
        EXPECT_TRUE(ln == before) << c.band << "/" << c.position;
    }
}

// A zero-filled slot and a record whose bands were written with 0 are the same
// record: a band never written reads as 0.
TEST(IntervalRecordEquality, UnwrittenBandsEqualBandsWrittenWithZero)
{
    LogInterval empty;
    LogInterval zeros;
    // Bands 0 to 11 are written with 0, so zeros stores twelve bands and empty stores none, yet
    // the two compare equal in both orders.
    for (int b = 0; b <= 11; ++b) {
        zeros.mObjLeqA.set(b, 0.0);
        zeros.mObjLnAv.set(b, 10, 0.0);
    }
    EXPECT_TRUE(empty == zeros);
    EXPECT_TRUE(zeros == empty);

    LogInterval broadband;
    broadband.mObjLeqA.set(0, 80.0);
    LogInterval octave = broadband;
    // Writing band 11 with 0 grows octave's store to 12 bands but keeps it equal to broadband;
    // only the write of 1.0 makes the records differ.
    octave.mObjLeqA.set(11, 0.0);
    EXPECT_TRUE(broadband == octave);
    octave.mObjLeqA.set(11, 1.0);
    EXPECT_FALSE(broadband == octave);
    EXPECT_FALSE(octave == broadband);
}

TEST(IntervalRecordEquality, EveryFieldTakesPart)
{
    // Each change alters one field of a default record, and comparing it with a fresh default
    // shows that field takes part in operator==. The band and Ln changes use both ends (band 0 and
    // 33, position 1 and 10) so that the comparison must reach the last element stored.
    const std::function<void(LogInterval &)> changes[] = {
        [](LogInterval &r) { r.mLngInterval = 60; },
        [](LogInterval &r) { r.mIntCriterion = 85; },
        [](LogInterval &r) { r.mIntExchange = 3; },
        [](LogInterval &r) { r.SampleDate = 45366; },
        [](LogInterval &r) { r.SampleTime = 1; },
        [](LogInterval &r) { r.mObjLeqAv.set(3, 1); },
        [](LogInterval &r) { r.mObjLminA.set(0, 1); },
        [](LogInterval &r) { r.mObjLmaxAv.set(33, 1); },
        [](LogInterval &r) { r.LmaxTimeA = 1; },
        [](LogInterval &r) { r.PeakAv = 1; },
        [](LogInterval &r) { r.Ltm5A = 1; },
        [](LogInterval &r) { r.mObjLnA.set(0, 10, 1); },
        [](LogInterval &r) { r.mObjLnAv.set(33, 1, 1); },
        [](LogInterval &r) { r.Pa2hAv = 1; },
        [](LogInterval &r) { r.OverloadedA = true; },
        [](LogInterval &r) { r.SELB = 1; },
        [](LogInterval &r) { r.Pa2hBv = 1; },
        [](LogInterval &r) { r.OverloadedB = true; },
    };
    // i names the change whose field went unnoticed.
    int i = 0;
    for (const auto &change : changes) {
        LogInterval r;
        change(r);
        EXPECT_FALSE(r == LogInterval()) << "change " << i;
        ++i;
    }
}

// Records are handed between threads by copy: a copy shares no storage.
TEST(IntervalRecordCopy, CopiesShareNoStorage)
{
    LogInterval a;
    a.mObjLeqA.set(0, 80.0);
    a.mObjLnA.set(0, 1, 75.0);
    LogInterval b = a;
    b.mObjLeqA.set(0, 90.0);
    // Writing band 33 grows only b's store; a must keep size 1, which would fail if the copy
    // shared a's buffer.
    b.mObjLeqA.set(33, 20.0);
    b.mObjLnA.set(0, 1, 10.0);
    EXPECT_EQ(a.mObjLeqA[0], 80.0);
    EXPECT_EQ(a.mObjLeqA.size(), 1);
    EXPECT_EQ(a.mObjLnA(0, 1), 75.0);
    EXPECT_EQ(a.mObjLnA.bands(), 1);
}
