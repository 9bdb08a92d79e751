#pragma once
// The interval ranges a user cut or kept: texts "first~last" (both inclusive),
// each bound a whole number. With "included" set only the intervals inside a
// range count; otherwise those inside are left out.
//
// Every reader of the ranges (the interval tables, the log's durations, the
// background recalculation) reads them through this one grammar: optional blanks,
// an optional sign and digits on each side of the "~", nothing else, within 32
// bits. It does not depend on the locale.

#include <QStringList>
#include <QtGlobal>
#include <vector>

struct CutRange {
    qint32 first = 0;
    qint32 last = 0;
};

// Lenient: false for a text that is not two whole numbers joined by "~".
bool ParseCutRange(const QString &range, qint32 *first, qint32 *last);

// Strict, for a calculation handed texts that must all be ranges: a text without
// "~" raises error 5, a bound that is no whole number error 13, one beyond 32
// bits error 6.
CutRange ParseCutRangeStrict(const QString &range);

class CutRangeSet {
public:
    CutRangeSet() = default;
    // Parses every range strictly (errors as ParseCutRangeStrict).
    CutRangeSet(const QStringList &ranges, bool intervalsToBeIncluded);
    // Skips the texts that are no range (as ParseCutRange does).
    static CutRangeSet Lenient(const QStringList &ranges, bool intervalsToBeIncluded);
    // Whether interval n is left out of the cumulative values.
    bool IsIntervalCut(qint32 n) const;
    // How many of intervals 1 to count are kept, worked from the ranges alone (a
    // long log's million intervals are not walked).
    qint32 KeptCount(qint32 count) const;
    // The ranges kept, in order, written "first~last".
    QStringList Texts() const;
    // The same choice for intervals first to last alone, numbered from 1 there
    // (a zoomed copy's intervals): each range cut to them and moved. Where the
    // ranges were the only intervals kept and none of them reaches the part,
    // every interval of it is left out, and the set says so as one range left
    // out.
    CutRangeSet Within(qint32 first, qint32 last) const;
    bool Included() const { return mIncluded; }
    bool isEmpty() const { return mRanges.empty(); }

private:
    std::vector<CutRange> mRanges;
    bool mIncluded = false;
};
