#include "LogInterval.h"

#include "AppError.h"

#include <algorithm>

namespace {

// Equal when every band either holds or lacks a value 0 alike: a band never
// written reads as 0, the same as a band written with 0.
bool sameValues(const std::vector<double> &a, const std::vector<double> &b)
{
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = i < a.size() ? a[i] : 0.0;
        const double y = i < b.size() ? b[i] : 0.0;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void BandValues::set(int band, double value)
{
    if (band < 0 || band >= MaxBands)
        throw AppError(ErrSubscript);
    if (band >= int(mValues.size()))
        mValues.resize(std::size_t(band) + 1, 0.0);
    mValues[std::size_t(band)] = value;
}

bool BandValues::operator==(const BandValues &other) const
{
    return sameValues(mValues, other.mValues);
}

void LnValues::set(int band, int position, double value)
{
    const int i = index(band, position);
    if (i < 0 || band >= BandValues::MaxBands)
        throw AppError(ErrSubscript);
    if (i >= int(mValues.size()))
        mValues.resize(std::size_t(band + 1) * Positions, 0.0);
    mValues[std::size_t(i)] = value;
}

bool LnValues::operator==(const LnValues &other) const
{
    return sameValues(mValues, other.mValues);
}
