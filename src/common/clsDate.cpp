#include "clsDate.h"

#include <cmath>

#include "AppError.h"
#include "InputField.h"
#include "basNumbers.h"
#include "basShared.h"
#include "clsTime.h"

#include <QLocale>

namespace {

// Day 0 of the date values.
const QDate kDateZero(1899, 12, 30);

// The date separator for display and for typed dates: the one read at start-up, or
// the locale's own while that has not been read (in tools and tests).
QString dateSeparator()
{
    return CurrentSeparators().date;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Formats a date with the day/month/year codes; anything else is copied as it stands.
// Runs of a code letter are taken as the longest code they hold, as format codes are
// usually read ("ddmm" is day and month, "yyyyy" a four-digit year and a day of year).
QString formatDate(const QDate &date, const QString &format, const QString &separator)
{
    const QLocale locale;
    QString out;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i).toLower();
        if (c == 'd' || c == 'm' || c == 'y') {
            qsizetype run = 1;
            while (i + run < n && format.at(i + run).toLower() == c)
                ++run;
            i += run;
            while (run > 0) {
                const qsizetype take = qMin<qsizetype>(run, 4);
                if (c == 'd') {
                    if (take == 1)
                        out += QString::number(date.day());
                    else if (take == 2)
                        out += twoDigits(date.day());
                    else
                        out += locale.dayName(date.dayOfWeek(), take == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                    run -= take;
                } else if (c == 'm') {
                    if (take == 1)
                        out += QString::number(date.month());
                    else if (take == 2)
                        out += twoDigits(date.month());
                    else
                        out += locale.monthName(date.month(), take == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                    run -= take;
                } else if (take == 4) {
                    out += QString::number(date.year());
                    run -= 4;
                } else if (take >= 2) {
                    out += twoDigits(date.year() % 100);
                    run -= 2;
                } else {
                    out += QString::number(date.dayOfYear());
                    run -= 1;
                }
            }
        } else {
            out += c == '/' ? separator : QString(format.at(i));
            ++i;
        }
    }
    return out;
}

} // namespace

QDate clsDate::ValidateDate() const
{
    if (int(Day) + int(Month) + int(Year) <= 0)
        return {};
    int year = Year;
    if (year >= 0 && year <= 99)
        year += year < 30 ? 2000 : 1900;
    else if (year < 1900 || year > 2100)
        return {};
    // QDate checks the month and the days of that month (leap years included).
    const QDate date(year, Month, Day);
    return date.isValid() ? date : QDate();
}

bool clsDate::IsDate() const
{
    return ValidateDate().isValid();
}

void clsDate::Copy(const clsDate &objPrevDate, qint16 intDays)
{
    Day = objPrevDate.Day;
    Month = objPrevDate.Month;
    Year = objPrevDate.Year;
    if (intDays <= 0)
        return;
    const QDate date = ValidateDate();
    if (!date.isValid())
        return;
    const QDate moved = date.addDays(intDays);
    Day = qint16(moved.day());
    Month = qint16(moved.month());
    Year = qint16(moved.year());
}

void clsDate::CalcDate(const QString &strData)
{
    const auto part = [](const QString &two) { return qint16(LeadingHexField(two)); };
    Day = part(strData.mid(0, 2));
    Month = part(strData.mid(2, 2));
    Year = part(strData.right(2));
    if (!IsDate()) {
        Day = 1;
        Month = 1;
        Year = 1900;
    }
}

QString clsDate::Format(const QString &strFormat) const
{
    const QDate date = ValidateDate();
    if (!date.isValid())
        return {};
    const QString separator = dateSeparator();
    const QString text = strFormat.compare(QLatin1String("long date"), Qt::CaseInsensitive) == 0
        ? QLocale().toString(date, QLocale::LongFormat)
        : formatDate(date, strFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy") : strFormat, separator);
    // The no-date shows as nothing, whichever separator the locale writes it with.
    const QString noDate = QLatin1String("01") + separator + QLatin1String("01") + separator + QLatin1String("1900");
    if (text == QLatin1String("01/01/1900") || text == noDate)
        return {};
    return text;
}

bool clsDate::IsSet() const
{
    const QDate date = ValidateDate();
    return date.isValid() && date != QDate(1900, 1, 1);
}

QString clsDate::FileText() const
{
    if (!IsSet())
        return {};
    return formatDate(ValidateDate(), QStringLiteral("dd/mm/yyyy"), QStringLiteral("/"));
}

void clsDate::setDate(const QString &strDate)
{
    setDate(strDate, CurrentSeparators());
}

void clsDate::setDate(const QString &strDate, const LocaleSeparators &separators)
{
    // Files always write "/"; typed dates may use the locale's separator.
    QString separator = QStringLiteral("/");
    qsizetype p1 = strDate.indexOf(separator);
    if (p1 < 0) {
        separator = separators.date;
        p1 = strDate.indexOf(separator);
        if (p1 < 0)
            return;
    }
    const qsizetype p2 = strDate.indexOf(separator, p1 + separator.size());
    if (p2 < 0)
        return;
    const QString dayText = strDate.left(p1);
    const QString monthText = strDate.mid(p1 + separator.size(), p2 - p1 - separator.size());
    const QString yearText = strDate.mid(p2 + separator.size());
    double day = 0, month = 0, year = 0;
    if (!ParseNumber(dayText, &day, separators.decimal) || !ParseNumber(monthText, &month, separators.decimal)
        || !ParseNumber(yearText, &year, separators.decimal))
        return;
    // Convert all three before assigning, so that an overflow leaves the date as it was.
    const qint16 d = RoundToInt16(day);
    const qint16 m = RoundToInt16(month);
    const qint16 y = RoundToInt16(year);
    setDayMonthYear(d, m, y);
}

void clsDate::setDayMonthYear(qint16 day, qint16 month, qint16 year)
{
    Day = day;
    Month = month;
    Year = year;
    if (!IsDate()) {
        Day = 0;
        Month = 0;
        Year = 0;
    }
}

void clsDate::setDateOrNone(const QString &strDate)
{
    setDateOrNone(strDate, CurrentSeparators());
}

void clsDate::setDateOrNone(const QString &strDate, const LocaleSeparators &separators)
{
    DateField(strDate, *this, separators.date);
}

double clsDate::getDate(const clsTime *objTime) const
{
    double value = 0;
    const QDate date = ValidateDate();
    if (date.isValid())
        value = double(kDateZero.daysTo(date));
    if (objTime) {
        const QString time = objTime->hh_mm_ss();
        if (!time.isEmpty()) {
            // hh_mm_ss guarantees minutes and seconds 0 to 59 and hours 0 or more; a
            // date value holds a time of day only.
            if (objTime->Hours > 23)
                throw AppError(ErrTypeMismatch);
            value += (objTime->Hours * 3600 + objTime->Mins * 60 + objTime->Secs) / 86400.0;
        }
    }
    return value;
}

double DateValueFromDateTime(const QDateTime &dateTime)
{
    const double days = double(kDateZero.daysTo(dateTime.date()));
    return days + double(dateTime.time().msecsSinceStartOfDay()) / 86400000.0;
}

clsDate clsDate::FromDateValue(double value)
{
    clsDate d;
    const QDate date = std::isfinite(value) ? kDateZero.addDays(qint64(std::floor(value))) : QDate();
    if (!date.isValid() || date.year() < 1900 || date.year() > 2100) {
        d.Day = d.Month = d.Year = 0;
        return d;
    }
    d.Day = qint16(date.day());
    d.Month = qint16(date.month());
    d.Year = qint16(date.year());
    return d;
}
