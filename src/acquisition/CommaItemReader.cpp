/*
 * Splits the text into items by walking one cursor, mPos, forward. Each item read by next records
 * where it began (mLastStart) and its unaltered span (mWrittenFrom and mWrittenLength) for
 * asWritten and lineOfLast. item and line wrap next and the raw line scan and raise error 62 at
 * the end. Line numbers are counted lazily: lineAt keeps a running count up to mCountedTo, so
 * asking about later positions costs only the characters in between.
 */
#include "CommaItemReader.h"

#include "AppError.h"
#include "basOldFormats.h"

#include <algorithm>
#include <limits>

bool CommaItemReader::isBlank(qsizetype pos) const
{
    // No bounds check here: every caller passes a position inside the text.
    const QChar c = mText.at(pos);
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool CommaItemReader::isLineEnd(qsizetype pos) const
{
    const QChar c = mText.at(pos);
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

void CommaItemReader::skipSeparator()
{
    if (mPos >= mText.size())
        return;
    const QChar c = mText.at(mPos);
    ++mPos;
    // CR LF is taken as one separator; a comma, lone CR or lone LF is taken alone.
    if (c == QLatin1Char('\r') && mPos < mText.size() && mText.at(mPos) == QLatin1Char('\n'))
        ++mPos;
}

bool CommaItemReader::next(QString &item)
{
    const qsizetype n = mText.size();
    // A line end reached with nothing but blanks since the line began ends an
    // empty line.
    bool lineStart = mPos == 0 || isLineEnd(mPos - 1);
    qsizetype lineBegin = mPos;
    while (mPos < n && (isBlank(mPos) || isLineEnd(mPos))) {
        if (!isLineEnd(mPos)) {
            ++mPos;
            continue;
        }
        if (lineStart)
            mEmptyLineAt = lineBegin;
        skipSeparator();
        lineStart = true;
        lineBegin = mPos;
    }
    if (mPos >= n)
        return false;
    // The item's first character, past any skipped blanks and empty lines, so lineOfLast names the
    // item's own line.
    mLastStart = mPos;

    if (mText.at(mPos) == QLatin1Char('"')) {
        const qsizetype close = mText.indexOf(QLatin1Char('"'), mPos + 1);
        mWrittenFrom = mPos + 1;
        if (close < 0) {
            // An unclosed quote takes the rest of the text.
            item = mText.mid(mPos + 1);
            mWrittenLength = item.size();
            mPos = n;
            return true;
        }
        item = mText.mid(mPos + 1, close - mPos - 1);
        mWrittenLength = item.size();
        mPos = close + 1;
        // Text between the closing quote and the next comma or line end is skipped, not added to
        // the item.
        while (mPos < n && mText.at(mPos) != QLatin1Char(',') && !isLineEnd(mPos))
            ++mPos;
        skipSeparator();
        return true;
    }

    const qsizetype start = mPos;
    while (mPos < n && mText.at(mPos) != QLatin1Char(',') && !isLineEnd(mPos))
        ++mPos;
    qsizetype end = mPos;
    mWrittenFrom = start;
    mWrittenLength = end - start;
    // Only trailing blanks need trimming; the loop above already passed the leading ones.
    while (end > start && isBlank(end - 1))
        --end;
    item = mText.mid(start, end - start);
    skipSeparator();
    return true;
}

bool CommaItemReader::restIsBlank() const
{
    // Older files may end with an end-of-file character.
    for (qsizetype pos = mPos; pos < mText.size(); ++pos)
        if (!isBlank(pos) && !isLineEnd(pos) && mText.at(pos) != QLatin1Char('\x1a'))
            return false;
    return true;
}

QString CommaItemReader::item()
{
    QString value;
    if (!next(value))
        throw InputPastEndError();
    return value;
}

QString CommaItemReader::line()
{
    const qsizetype n = mText.size();
    if (mPos >= n)
        throw InputPastEndError();
    const qsizetype start = mPos;
    // Unlike next, line keeps leading blanks and does not skip empty lines.
    mLastStart = start;
    while (mPos < n && !isLineEnd(mPos))
        ++mPos;
    const QString value = mText.mid(start, mPos - start);
    skipSeparator();
    return value;
}

qint32 CommaItemReader::lineOfLast()
{
    return lineAt(mLastStart);
}

qint32 CommaItemReader::lastEmptyLine()
{
    return mEmptyLineAt < 0 ? 0 : lineAt(mEmptyLineAt);
}

qint32 CommaItemReader::lineAt(qsizetype pos)
{
    // The count only runs forward; an earlier position restarts it from the text's start.
    if (pos < mCountedTo) {
        mCountedTo = 0;
        mCountedLines = 0;
    }
    for (; mCountedTo < pos; ++mCountedTo) {
        const QChar c = mText.at(mCountedTo);
        // CR LF is one line end: the LF of the pair counts it.
        const bool crBeforeLf = mCountedTo + 1 < mText.size() && mText.at(mCountedTo + 1) == QLatin1Char('\n');
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !crBeforeLf))
            ++mCountedLines;
    }
    // Clamped so a huge text cannot wrap the 32-bit line number.
    return qint32(std::min<qsizetype>(mCountedLines + 1, std::numeric_limits<qint32>::max()));
}
