#pragma once
// The record of one logging interval, the form in which intervals are stored by
// a log and handed to and from the background worker (by copy).
//
// Of each value pair the plain field holds the value in use and the field ending
// in "v" the value as read from the file or instrument. A value of 0 stands for
// "no value" (a record NotLoaded holds none at all). Band arrays are indexed 0 (overall) to 33; a record holds only the
// bands that were written, so a broadband record does not carry third-octave
// arrays, and reading a band it does not hold answers 0.

#include <QtGlobal>
#include <array>
#include <vector>

// Values indexed from 0 that grow as they are written; the first few live in
// the object itself, so a broadband record needs no allocation at all (a log
// of a hundred thousand intervals is moved and copied record by record).
template <int Inline>
class InlineValues {
public:
    double get(int i) const
    {
        if (i < 0 || i >= mSize)
            return 0.0;
        return i < Inline ? mInline[std::size_t(i)] : mMore[std::size_t(i - Inline)];
    }
    void put(int i, double value)
    {
        if (i >= mSize) {
            if (i + 1 > Inline)
                mMore.resize(std::size_t(i + 1 - Inline), 0.0);
            mSize = i + 1;
        }
        if (i < Inline)
            mInline[std::size_t(i)] = value;
        else
            mMore[std::size_t(i - Inline)] = value;
    }
    // Makes room for n values (those not written read 0).
    void grow(int n)
    {
        if (n > mSize) {
            if (n > Inline)
                mMore.resize(std::size_t(n - Inline), 0.0);
            mSize = n;
        }
    }
    // Makes room for n values without changing what is held, so that values
    // written up to n take no further allocation and no slack.
    void reserve(int n)
    {
        if (n > Inline)
            mMore.reserve(std::size_t(n - Inline));
    }
    int size() const { return mSize; }
    // Equal when every value either holds or lacks a value 0 alike: a value never
    // written reads as 0, the same as one written with 0.
    bool same(const InlineValues &other) const
    {
        const int n = mSize > other.mSize ? mSize : other.mSize;
        for (int i = 0; i < n; ++i)
            if (get(i) != other.get(i))
                return false;
        return true;
    }

private:
    std::array<double, Inline> mInline{};
    std::vector<double> mMore;
    int mSize = 0;
};

// Per-band values of one quantity (band 0 to 33).
class BandValues {
public:
    static constexpr int MaxBands = 34;

    double operator[](int band) const { return mValues.get(band); }
    // Writing a band outside 0 to 33 raises error 9.
    void set(int band, double value);
    int size() const { return mValues.size(); }
    // Room for `bands` bands; what is held stays as it is.
    void reserve(int bands) { mValues.reserve(bands); }
    bool operator==(const BandValues &other) const { return mValues.same(other.mValues); }

private:
    InlineValues<1> mValues;   // the overall value inline
};

// Ln values per band and Ln position (band 0 to 33, position 1 to 10).
class LnValues {
public:
    static constexpr int Positions = 10;

    double operator()(int band, int position) const { return mValues.get(index(band, position)); }
    // Writing outside the bands or positions raises error 9.
    void set(int band, int position, double value);
    int bands() const { return mValues.size() / Positions; }
    // Room for every position of `count` bands; what is held stays as it is.
    void reserveBands(int count) { mValues.reserve(count * Positions); }
    bool operator==(const LnValues &other) const { return mValues.same(other.mValues); }

private:
    static int index(int band, int position)
    {
        return (position < 1 || position > Positions || band < 0) ? -1 : band * Positions + (position - 1);
    }
    InlineValues<Positions> mValues;   // the overall value's positions inline
};

struct LogInterval {
    qint32 mLngInterval = 0;   // logging interval, seconds
    qint16 mIntCriterion = 0;  // dB
    qint16 mIntExchange = 0;   // dB
    double SampleDate = 0;     // date value of the interval's start (days since 30/12/1899)
    qint32 SampleTime = 0;     // start, seconds after midnight

    BandValues mObjLeqA, mObjLeqAv;
    BandValues mObjLminA, mObjLminAv;
    BandValues mObjLmaxA, mObjLmaxAv;
    qint32 LminTimeA = 0;
    qint32 LmaxTimeA = 0;
    double PeakA = 0, PeakAv = 0;
    qint32 PeakTimeA = 0;
    double DoseA = 0, DoseAv = 0;
    double LepdA = 0, LepdAv = 0;
    double SELA = 0, SELAv = 0;
    double Ltm3A = 0, Ltm3Av = 0;
    double Ltm5A = 0, Ltm5Av = 0;
    LnValues mObjLnA, mObjLnAv;
    double Pa2hA = 0, Pa2hAv = 0;
    bool OverloadedA = false;

    // Channel B has broadband values only.
    double LeqB = 0, LeqBv = 0;
    double LminB = 0, LminBv = 0;
    double LmaxB = 0, LmaxBv = 0;
    double PeakB = 0, PeakBv = 0;
    double SELB = 0, SELBv = 0;
    double LepdB = 0, LepdBv = 0;
    double DoseB = 0, DoseBv = 0;
    double Pa2hB = 0, Pa2hBv = 0;
    bool OverloadedB = false;

    // An interval whose record is not in: still to load, or in a range of the
    // file that could not be loaded. It holds no values, no time and no date,
    // and is shown as missing, never as an interval of zeros at midnight.
    bool NotLoaded = false;

    bool operator==(const LogInterval &other) const = default;
};

// The record an interval not loaded reads as (NotLoaded set, nothing else).
const LogInterval &NotLoadedRecord();
