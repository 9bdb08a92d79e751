/*
 * Bounds-checked writes into band and Ln stores, and the one shared record that stands for an
 * interval not loaded.
 */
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
    // Position 3 of band 2 is index 22, and the grow then makes room for 30 values; an index of -1
    // marks a bad position or negative band.
    const int i = index(band, position);
    if (i < 0 || band >= BandValues::MaxBands)
        throw AppError(ErrSubscript);
    // A band's positions come whole: bands() counts bands, not values.
    mValues.grow((band + 1) * Positions);
    mValues.put(i, value);
}

const LogInterval &NotLoadedRecord()
{
    // Built once, on the first call.
    static const LogInterval record = [] {
        LogInterval r;
        r.NotLoaded = true;
        return r;
    }();
    return record;
}
