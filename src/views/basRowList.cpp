/*
 * Turns a typed row list such as "2:4,9" into the sorted, duplicate-free rows it names, each from
 * 1 to rowCount. Malformed text, a row out of range or a reversed range gives an empty list, so
 * empty means rejected. ParseInsertRowCount reads a count of rows to insert from 1 to 100, giving
 * 0 otherwise.
 */
#include "basRowList.h"

#include "basNumbers.h"
#include "basStrings.h"

#include <algorithm>

namespace {

// The digits of a token as a row number from 1 to rowCount, or 0 when they are
// none; a number beyond the rows stops being read at once, so no length of
// digits can overflow.
qint32 rowNumber(QStringView token, qint32 rowCount)
{
    if (token.isEmpty())
        return 0;
    qint64 value = 0;
    for (QChar c : token) {
        // Only digits reach here. Leading zeros are read, so "007" is 7, while "0" is rejected.
        value = value * 10 + (c.unicode() - '0');
        if (value > rowCount)
            return 0;
    }
    return value >= 1 ? qint32(value) : 0;
}

bool isSeparator(QChar c) { return c == QLatin1Char(':') || c == QLatin1Char(','); }

} // namespace

std::vector<qint32> ParseRowList(const QString &text, qint32 rowCount)
{
    const QString s = TrimBlanks(text);

    // Only digits and separators remain, each separator after a digit.
    QString cleaned;
    cleaned.reserve(s.size());
    bool digit = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // Spaces inside the text are dropped, so "1 2" reads as row 12.
        if (c == QLatin1Char(' '))
            continue;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            cleaned += c;
            digit = true;
        } else if (isSeparator(c)) {
            // A separator may not start the text, follow another separator or end it: ",3", "3,,4"
            // and "3:" are all rejected.
            if (i == s.size() - 1 || !digit)
                return {};
            cleaned += c;
            digit = false;
        } else {
            return {};
        }
    }

    std::vector<qint32> rows;
    QStringView rest(cleaned);
    qint32 rangeStart = 0;   // 0: no range open
    for (;;) {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const bool lastToken = colon < 0 && comma < 0;
        const bool opensRange = colon >= 0 && (comma < 0 || colon < comma);
        QStringView token;
        if (lastToken) {
            token = rest;
        } else if (opensRange) {
            if (rangeStart != 0)
                return {};   // two ":" in one range
            token = rest.left(colon);
            rest = rest.mid(colon + 1);
        } else {
            token = rest.left(comma);
            rest = rest.mid(comma + 1);
        }
        const qint32 value = rowNumber(token, rowCount);
        if (value == 0)
            return {};
        // For "2:4,9", "2" opens a range, "4" closes it and adds 2, 3 and 4, and the last token
        // adds 9.
        if (opensRange) {
            rangeStart = value;
        } else if (rangeStart != 0) {
            if (rangeStart > value)
                return {};
            for (qint32 n = rangeStart; n <= value; ++n)
                rows.push_back(n);
            rangeStart = 0;
        } else {
            rows.push_back(value);
        }
        if (lastToken)
            break;
    }
    // Overlapping items merge: "3,1:4" gives 1, 2, 3, 4.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

qint32 ParseInsertRowCount(const QString &answer)
{
    const QString s = answer.trimmed();
    double value = 0;
    if (s.size() > 3 || !ParseNumber(s, &value))
        return 0;
    // The range test runs first, so the cast only sees values from 1 to 100; the equality test
    // then rejects fractions such as 2.5.
    if (value < 1 || value > 100 || value != double(qint32(value)))
        return 0;
    return qint32(value);
}
