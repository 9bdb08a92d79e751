#include "CutRanges.h"

#include "AppError.h"
#include "basNumbers.h"

bool ParseCutRange(const QString &range, qint32 *first, qint32 *last)
{
    try {
        const CutRange r = ParseCutRangeStrict(range);
        *first = r.first;
        *last = r.last;
        return true;
    } catch (const AppError &) {
        return false;
    }
}

CutRange ParseCutRangeStrict(const QString &range)
{
    const qsizetype tilde = range.indexOf(QLatin1Char('~'));
    if (tilde < 0)
        throw AppError(ErrInvalidCall);
    double a = 0, b = 0;
    if (!ParseNumber(range.left(tilde), &a) || !ParseNumber(range.mid(tilde + 1), &b))
        throw AppError(ErrTypeMismatch);
    return CutRange{RoundToInt32(a), RoundToInt32(b)};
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
