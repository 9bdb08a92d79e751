#include "LogInterval.h"

#include "AppError.h"

void BandValues::set(int band, double value)
{
    if (band < 0 || band >= MaxBands)
        throw AppError(ErrSubscript);
    mValues.put(band, value);
}

void LnValues::set(int band, int position, double value)
{
    const int i = index(band, position);
    if (i < 0 || band >= BandValues::MaxBands)
        throw AppError(ErrSubscript);
    // A band's positions come whole: bands() counts bands, not values.
    mValues.grow((band + 1) * Positions);
    mValues.put(i, value);
}

double MeasuredOverall::operator[](int i) const
{
    if (i < 0 || i >= Count)
        throw AppError(ErrSubscript);
    return mValues ? (*mValues)[std::size_t(i)] : 0.0;
}

void MeasuredOverall::set(int i, double value)
{
    if (i < 0 || i >= Count)
        throw AppError(ErrSubscript);
    if (!mValues)
        mValues = std::make_unique<Values>();
    (*mValues)[std::size_t(i)] = value;
}

bool MeasuredOverall::operator==(const MeasuredOverall &other) const
{
    for (int i = 0; i < Count; ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

void LogInterval::KeepMeasuredOverallA()
{
    MeasuredA.set(MeasuredOverall::Leq, mObjLeqA[0]);
    MeasuredA.set(MeasuredOverall::Lmin, mObjLminA[0]);
    MeasuredA.set(MeasuredOverall::Lmax, mObjLmaxA[0]);
    for (int n = 1; n <= LnValues::Positions; ++n)
        MeasuredA.set(MeasuredOverall::Ln(n), mObjLnA(0, n));
}

void LogInterval::RestoreMeasuredOverallA()
{
    mObjLeqA.set(0, MeasuredA[MeasuredOverall::Leq]);
    mObjLminA.set(0, MeasuredA[MeasuredOverall::Lmin]);
    mObjLmaxA.set(0, MeasuredA[MeasuredOverall::Lmax]);
    for (int n = 1; n <= LnValues::Positions; ++n) {
        const double v = MeasuredA[MeasuredOverall::Ln(n)];
        // A position without a value stays unwritten, as a record read without it.
        if (v != 0 || mObjLnA(0, n) != 0)
            mObjLnA.set(0, n, v);
    }
    MeasuredA.clear();
}

const LogInterval &NotLoadedRecord()
{
    static const LogInterval record = [] {
        LogInterval r;
        r.NotLoaded = true;
        return r;
    }();
    return record;
}
