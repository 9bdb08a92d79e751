#include "basTimeText.h"

#include "AppError.h"
#include "basNumbers.h"

#include <cmath>

namespace {

qint16 timePart(const QString &text)
{
    double value = 0;
    if (!ParseNumber(text, &value))
        throw AppError(ErrTypeMismatch);
    return RoundToInt16(value);
}

// At least two digits, the sign in front of them.
QString twoDigits(double value)
{
    QString digits = QString::number(std::fabs(value), 'f', 0);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

bool allDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

float ParseTimeString(const QString &text)
{
    const qsizetype p = text.indexOf(QLatin1Char(':'));
    if (p < 0)
        throw AppError(ErrTypeMismatch);
    const QString rest = text.mid(p + 1);
    const qsizetype q = rest.indexOf(QLatin1Char(':'));
    if (q < 0)
        throw AppError(ErrTypeMismatch);
    const qint16 hours = timePart(text.left(p));
    const qint16 mins = timePart(rest.left(q));
    const qint16 secs = timePart(rest.mid(q + 1));
    return float(hours + mins / 60.0 + secs / 3600.0);
}

QString FormatHHMMSS(float hours)
{
    if (!std::isfinite(hours))
        throw AppError(ErrOverflow);
    // The hours are kept as a double so that the carry below stays exact for any float.
    double h = std::floor(double(hours));
    const float f = (hours - float(h)) * 60.0f;
    int m = int(std::floor(f));
    int s = int(std::nearbyint((f - float(m)) * 60.0f));
    // The float steps can leave a whole minute as 59.99... seconds; show it as the
    // next minute (and a whole hour as the next hour), never as 60.
    if (s >= 60) {
        s -= 60;
        ++m;
    }
    if (m >= 60) {
        m -= 60;
        h += 1;
    }
    return twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

QString NormaliseTimeString(const QString &text, bool duration)
{
    // Positions below are 0-based; `colon` is that of the first ":".
    QString t = text;
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    QString digits;   // hhmmss
    if (colon == 0 || colon >= 3)
        return {};
    if (colon > 0) {
        if (colon == 1)
            t.prepend(QLatin1Char('0'));   // the hour gets two digits; the colon is at 2
        const qsizetype second = t.indexOf(QLatin1Char(':'), 3);
        if (second < 0) {
            if (t.size() != 5)
                return {};
            // A duration typed with one colon is minutes and seconds; a time of day
            // is hours and minutes.
            digits = duration ? QLatin1String("00") + t.left(2) + t.mid(3, 2)
                              : t.left(2) + t.mid(3, 2) + QLatin1String("00");
        } else if (second == 5) {
            if (t.size() == 8)
                digits = t.left(2) + t.mid(3, 2) + t.mid(6, 2);
            else if (t.size() == 7)
                digits = t.left(2) + t.mid(3, 2) + QLatin1Char('0') + t.right(1);
            else
                return {};
        } else {
            return {};
        }
    } else {
        if (t.size() == 1 || t.size() == 3 || t.size() == 5)
            t.prepend(QLatin1Char('0'));
        const qsizetype n = t.size();
        if (n == 0) {
            return {};
        } else if (n == 2) {
            if (!duration)
                return {};
            digits = t + QLatin1String("0000");   // whole hours
        } else if (n == 4) {
            digits = t + QLatin1String("00");     // hours and minutes
        } else if (n == 6) {
            digits = t;
        } else {
            // A long duration: the digits in front of the last six can only be more
            // digits of the hours, and the hours may not pass 24, so they must be
            // leading zeros.
            if (!duration)
                return {};
            const QString cut = t.left(n - 6);
            for (QChar c : cut)
                if (c != QLatin1Char('0'))
                    return {};
            digits = t.right(6);
        }
    }
    // The parts are taken by position, so only six plain digits will do (no blanks,
    // signs or exponents).
    if (digits.size() != 6 || !allDigits(digits))
        return {};
    const int hh = digits.left(2).toInt();
    const int mm = digits.mid(2, 2).toInt();
    const int ss = digits.mid(4, 2).toInt();
    if (ss > 59 || mm > 59)
        return {};
    if (duration && hh > 24)
        return {};
    if (hh > 23 && !(duration && hh == 24 && mm == 0 && ss == 0))
        return {};
    return digits.left(2) + QLatin1Char(':') + digits.mid(2, 2) + QLatin1Char(':') + digits.mid(4, 2);
}
