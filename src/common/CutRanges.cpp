/*
 * Reads texts such as "3~7" as ranges of interval numbers and answers questions about them. A
 * range marks intervals either kept (included) or cut (excluded), according to the set's flag. A
 * strict reading throws the AppError whose number the private readers return, while ParseCutRange
 * and Lenient just report or skip texts that do not read. KeptCount merges overlaps before
 * counting, and Within renumbers a set for a slice of the intervals.
 */
#include "CutRanges.h"

#include "AppError.h"

#include <algorithm>
#include <limits>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A whole number: blanks around it, an optional sign, digits. 0 when it is one
// (in 32 bits), else the error a strict reading raises.
int ReadBound(QStringView text, qint32 &value)
{
    // Only spaces and tabs are trimmed; any other character, inner blanks included, is a type
    // mismatch.
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty())
        return ErrTypeMismatch;
    qint64 v = 0;
    bool overflow = false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return ErrTypeMismatch;
        if (!overflow) {
            v = v * 10 + (c.unicode() - '0');
            // Accumulation stops once the value passes 2147483648, so long digit strings cannot
            // overflow qint64. Exactly 2147483648 is kept, so "-2147483648" still reads as the
            // minimum, while "2147483648" gives ErrOverflow.
            overflow = v > qint64(std::numeric_limits<qint32>::max()) + 1;
        }
    }
    if (negative)
        v = -v;
    if (overflow || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return ErrOverflow;
    value = qint32(v);
    return 0;
}

// 0 when the text is a range, else the error a strict reading raises.
int ReadCutRange(const QString &range, CutRange &r)
{
    const qsizetype tilde = range.indexOf(QLatin1Char('~'));
    // The first tilde splits the bounds; a text with no tilde is an invalid call, and "5~" fails
    // on its empty right bound as a type mismatch.
    if (tilde < 0)
        return ErrInvalidCall;
    CutRange read;
    if (const int error = ReadBound(QStringView(range).left(tilde), read.first))
        return error;
    if (const int error = ReadBound(QStringView(range).mid(tilde + 1), read.last))
        return error;
    // r is written only after both bounds read, so a failure leaves the caller's range as it was.
    r = read;
    return 0;
}

} // namespace

bool ParseCutRange(const QString &range, qint32 *first, qint32 *last)
{
    CutRange r;
    // On failure *first and *last are left untouched.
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

// A range with first greater than last matches no interval.
bool CutRangeSet::IsIntervalCut(qint32 n) const
{
    for (const CutRange &r : mRanges)
        if (r.first <= n && n <= r.last)
            return !mIncluded;
    return mIncluded;
}

// Ranges 2~5 and 4~8 with count 10 clip and sort unchanged. The first adds 4 (end 5); the second
// starts at max(4, 6) = 6 and adds 3. That gives 7 in ranges: 7 kept if included, 3 if excluded.
qint32 CutRangeSet::KeptCount(qint32 count) const
{
    if (count <= 0)
        return 0;
    // The ranges within 1..count, merged where they overlap or touch.
    std::vector<CutRange> within;
    for (const CutRange &r : mRanges) {
        const CutRange clipped{std::max<qint32>(r.first, 1), std::min(r.last, count)};
        if (clipped.first <= clipped.last)
            within.push_back(clipped);
    }
    std::sort(within.begin(), within.end(), [](const CutRange &a, const CutRange &b) { return a.first < b.first; });
    qint64 inRanges = 0;
    qint64 end = 0;   // the last interval counted so far
    for (const CutRange &r : within) {
        const qint64 from = std::max<qint64>(r.first, end + 1);
        if (from <= r.last) {
            inRanges += r.last - from + 1;
            end = r.last;
        }
    }
    return mIncluded ? qint32(inRanges) : qint32(count - inRanges);
}

CutRangeSet CutRangeSet::Lenient(const QStringList &ranges, bool intervalsToBeIncluded)
{
    CutRangeSet set;
    set.mIncluded = intervalsToBeIncluded;
    // Unreadable texts are dropped silently rather than thrown.
    for (const QString &text : ranges) {
        CutRange r;
        if (ReadCutRange(text, r) == 0)
            set.mRanges.push_back(r);
    }
    return set;
}

QStringList CutRangeSet::Texts() const
{
    QStringList texts;
    // The texts are rebuilt from the numbers, so blanks and plus signs in the input are not kept.
    for (const CutRange &r : mRanges)
        texts.append(QString::number(r.first) + QLatin1Char('~') + QString::number(r.last));
    return texts;
}

CutRangeSet CutRangeSet::Within(qint32 first, qint32 last) const
{
    CutRangeSet part;
    part.mIncluded = mIncluded;
    for (const CutRange &r : mRanges) {
        const qint64 from = std::max<qint64>(r.first, first);
        const qint64 to = std::min<qint64>(r.last, last);
        if (from <= to)
            part.mRanges.push_back({qint32(from - first + 1), qint32(to - first + 1)});
    }
    // An included set with no range in the slice becomes one excluded range over the whole slice,
    // so each of its intervals still reads as cut.
    if (mIncluded && !mRanges.empty() && part.mRanges.empty() && first <= last) {
        part.mIncluded = false;
        part.mRanges.push_back({1, qint32(qint64(last) - first + 1)});
    }
    return part;
}
