/*
 * Holds hours, minutes and seconds as three signed 32-bit fields and converts them to and from
 * meter text, typed "h:m:s" text, file text, seconds and float hours. Readers clamp (AcquireTime),
 * round without range checks (readTime) or hand off to TimeField. The text getters and the
 * Is/Check pairs decide afterwards whether the fields can be shown or stored. Sums are made in 64
 * bits and narrowed by checkedInt32, which raises ErrOverflow.
 */
#include "clsTime.h"

#include "AppError.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basShared.h"

#include <limits>

namespace {

// Narrows a 64-bit intermediate, raising ErrOverflow rather than letting the value wrap; Add also
// calls it only for the check and drops the result.
qint32 checkedInt32(qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw AppError(ErrOverflow);
    return qint32(value);
}

QString twoDigits(qint32 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "hh:mm" or "hh:mm:ss" written straight into one string: charts and tables ask
// it of every row (100,000 of them in a long log). Parts of three digits or more
// go the general way.
QString clockText(qint32 hours, qint32 mins, qint32 secs, bool withSeconds)
{
    // Hours of three digits would not fit the fixed two-character slots below, so they take the
    // padded general path, giving for example "123:05".
    if (hours > 99)
        return withSeconds ? twoDigits(hours) + QLatin1Char(':') + twoDigits(mins) + QLatin1Char(':') + twoDigits(secs)
                           : twoDigits(hours) + QLatin1Char(':') + twoDigits(mins);
    // Correct only for single digits 0 to 9: hh_mm and hh_mm_ss reject negative parts first, and
    // hours above 99 have already returned.
    const auto digit = [](qint32 v) { return QChar(char16_t(u'0' + v)); };
    const QChar text[8] = {digit(hours / 10), digit(hours % 10), QLatin1Char(':'), digit(mins / 10),
                           digit(mins % 10),  QLatin1Char(':'),  digit(secs / 10), digit(secs % 10)};
    // Without seconds only "hh:mm" is kept, and the seconds slots (filled with 0 by hh_mm) are
    // dropped.
    return QString(text, withSeconds ? 8 : 5);
}

} // namespace

void clsTime::Copy(const clsTime &objPrevTime)
{
    Hours = objPrevTime.Hours;
    Mins = objPrevTime.Mins;
    Secs = objPrevTime.Secs;
}

void clsTime::AcquireTime(const QString &strData)
{
    const auto part = [](const QString &two) { return qint32(LeadingHexField(two)); };
    Hours = part(strData.mid(0, 2));
    Mins = part(strData.mid(2, 2));
    // A field shorter than six characters has no seconds: "1230" gives 0 seconds, while "123045"
    // reads its seconds from "45".
    Secs = strData.size() >= 6 ? part(strData.right(2)) : 0;
    if (Hours > 23)
        Hours = 0;
    if (Mins > 59)
        Mins = 0;
    if (Secs > 59)
        Secs = 0;
}

QString clsTime::hh_mm() const
{
    if (Hours < 0 || Mins < 0 || Mins >= 60)
        return {};
    return clockText(Hours, Mins, 0, false);
}

QString clsTime::hh_mm_ss() const
{
    // Without the hours and minutes the seconds alone would read as a time.
    if (Hours < 0 || Mins < 0 || Mins >= 60 || Secs < 0 || Secs >= 60)
        return {};
    return clockText(Hours, Mins, Secs, true);
}

qint16 clsTime::Add(const clsTime &objPrevTime, qint32 Interval, bool bResetHours)
{
    // The carries are whole divisions; a negative part is left as it is (no borrow).
    // Each sum must itself fit 32 bits, before any carry makes it small again.
    qint64 secs = checkedInt32(qint64(objPrevTime.Secs) + Interval);
    qint64 mins = objPrevTime.Mins;
    qint64 hours = objPrevTime.Hours;
    if (secs >= 60) {
        mins += secs / 60;
        secs %= 60;
    }
    checkedInt32(mins);
    if (mins >= 60) {
        hours += mins / 60;
        mins %= 60;
    }
    checkedInt32(hours);
    qint64 days = 0;
    // With Hours 23 and Mins 59, a one-minute carry makes 24 hours; with bResetHours that becomes
    // 1 day and hours 0, otherwise the hours stay 24.
    if (bResetHours && hours >= 24) {
        days = hours / 24;
        hours %= 24;
    }
    if (days > std::numeric_limits<qint16>::max())
        throw AppError(ErrOverflow);
    // The fields are written only after every check, so a throw leaves this object unchanged, even
    // when objPrevTime is this object.
    Hours = checkedInt32(hours);
    Mins = checkedInt32(mins);
    Secs = checkedInt32(secs);
    return qint16(days);
}

qint32 clsTime::getTimeAsSeconds() const
{
    return checkedInt32(qint64(Hours) * 3600 + qint64(Mins) * 60 + Secs);
}

float clsTime::getTimeAsHours() const
{
    const qint32 t = getTimeAsSeconds();
    // A negative total skips the split: h and m stay 0 and all of t counts as seconds.
    qint32 h = 0, m = 0, s = t;
    if (t >= 0) {
        m = t / 60;
        s = t % 60;
        h = m / 60;
        m %= 60;
    }
    // Each step is held as a 32-bit float, as the stored hours values were made.
    const float a = float(s / 60.0);
    const float b = float(double(a) + m);
    return HoursFromParts(h, b);
}

float HoursFromParts(qint32 hours, float minutes)
{
    const float part = float(double(minutes) / 60.0);
    return float(double(part) + double(hours));
}

void clsTime::setTimeFromSeconds(qint32 lngSeconds)
{
    // Passes itself as the starting time, so the seconds are added to what is held rather than
    // replacing it.
    Add(*this, lngSeconds, false);
}

void clsTime::setTime(const QString &strTime)
{
    setTime(strTime, CurrentSeparators().decimal);
}

void clsTime::setTime(const QString &strTime, QChar decimalSeparator)
{
    readTime(strTime, decimalSeparator);
}

bool clsTime::readTime(const QString &strTime, QChar decimalSeparator)
{
    const qsizetype p1 = strTime.indexOf(QLatin1Char(':'));
    if (p1 < 0)
        return false;
    const qsizetype p2 = strTime.indexOf(QLatin1Char(':'), p1 + 1);
    const QString hoursText = strTime.left(p1);
    // Example: "1:30" has no second colon, so the minutes are "30" and the seconds text is empty
    // (0 seconds); "1:30:15" splits at positions 1 and 4.
    const QString minsText = p2 < 0 ? strTime.mid(p1 + 1) : strTime.mid(p1 + 1, p2 - p1 - 1);
    const QString secsText = p2 < 0 ? QString() : strTime.mid(p2 + 1);
    double hours = 0, mins = 0, secs = 0;
    if (!ParseNumber(hoursText, &hours, decimalSeparator) || !ParseNumber(minsText, &mins, decimalSeparator))
        return false;
    if (!secsText.isEmpty() && !ParseNumber(secsText, &secs, decimalSeparator))
        return false;
    // All three parts are rounded before any field is assigned, so if rounding raises, no field
    // has changed yet.
    const qint32 h = RoundToInt32(hours);
    const qint32 m = RoundToInt32(mins);
    const qint32 s = RoundToInt32(secs);
    Hours = h;
    Mins = m;
    Secs = s;
    return true;
}

void clsTime::setFileTime(const QString &strTime)
{
    TimeField(strTime, *this, TimeKind::Duration);
}

void clsTime::CheckFileTime() const
{
    if (!IsFileTime())
        throw AppError(ErrTypeMismatch);
}

void clsTime::CheckTimeOfDay() const
{
    if (!IsTimeOfDay())
        throw AppError(ErrTypeMismatch);
}
