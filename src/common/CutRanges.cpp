#include "CutRanges.h"

#include "AppError.h"
#include "basNumbers.h"

#include <cmath>

namespace {

// 0 when the text is a range, else the error a strict reading raises.
int ReadCutRange(const QString &range, CutRange &r)
{
    const qsizetype tilde = range.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        return ErrInvalidCall;
    double a = 0, b = 0;
    if (!ParseNumber(range.left(tilde), &a) || !ParseNumber(range.mid(tilde + 1), &b))
        return ErrTypeMismatch;
    a = std::nearbyint(a);
    b = std::nearbyint(b);
    const auto fits = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0; };
    if (!fits(a) || !fits(b))
        return ErrOverflow;
    r = CutRange{qint32(a), qint32(b)};
    return 0;
}

} // namespace

bool ParseCutRange(const QString &range, qint32 *first, qint32 *last)
{
    CutRange r;
    if (ReadCutRange(range, r) != 0)
        return false;
    *first = r.first;
    *last = r.last;
    return true;
}

CutRange ParseCutRangeStrict(const QString &range)
{
    CutRange r;
    if (const int error = ReadCutRange(range, r))
        throw AppError(error);
    return r;
}

CutRangeSet::CutRangeSet(const QStringList &ranges, bool intervalsToBeIncluded)
    : mIncluded(intervalsToBeIncluded)
{
    mRanges.reserve(std::size_t(ranges.size()));
    for (const QString &r : ranges)
        mRanges.push_back(ParseCutRangeStrict(r));
}

bool CutRangeSet::IsIntervalCut(qint32 n) const
{
    for (const CutRange &r : mRanges)
        if (r.first <= n && n <= r.last)
            return !mIncluded;
    return mIncluded;
}

CutRangeSet CutRangeSet::Lenient(const QStringList &ranges, bool intervalsToBeIncluded)
{
    CutRangeSet set;
    set.mIncluded = intervalsToBeIncluded;
    for (const QString &text : ranges) {
        CutRange r;
        if (ReadCutRange(text, r) == 0)
            set.mRanges.push_back(r);
    }
    return set;
}
