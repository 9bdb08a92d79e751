#pragma once
// A calendar date as day, month and year fields, as instruments report it and as
// data files and the display show it.
//
// The date 1 January 1900 stands for "no date": new objects hold it, CalcDate
// falls back to it, and the default format shows it as an empty text. setDate
// marks a rejected text with 0/0/0 instead. A year of 0 to 99 is a two-digit year, completed
// by the window 0-29 → 2000-2029 and 30-99 → 1930-1999; a full year lies from 1900
// to 2100.
//
// A date value is the days since 30 December 1899 at midnight, with the time of day
// as its fraction.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

class QDateTime;
class clsTime;
struct LocaleSeparators;

// The date value of a calendar date and time (local time as it stands).
double DateValueFromDateTime(const QDateTime &dateTime);

class clsDate {
public:
    qint16 Day = 1;
    qint16 Month = 1;
    qint16 Year = 1900;

    // This = objPrevDate moved on by intDays days. With no days to add, or from a
    // date that is not valid, the fields are only copied. After moving on, the
    // year has four digits.
    void Copy(const clsDate &objPrevDate, qint16 intDays);

    // Reads a meter's date: day from the first two characters, month from the
    // third and fourth and the two-digit year from the last two, each the
    // hexadecimal digits they begin with (LeadingHexField). Fields that form no
    // date (an erased "FFFFFF", 30 February, zeros never set) give no date, 1
    // January 1900.
    void CalcDate(const QString &strData);

    bool IsDate() const;
    // Whether the date was ever given: a valid date other than the no-date
    // 01/01/1900 (what FileText writes).
    bool IsSet() const;

    // The date for display, in the user's locale. Format codes: "d"/"dd" day,
    // "m"/"mm" month, "mmm"/"mmmm" month names, "yy"/"yyyy" year, "/" the locale's
    // date separator; the named format "long date" is the locale's long date. An
    // empty format means "dd/mm/yyyy". Empty for a date that is not valid and for
    // the no-date 01/01/1900.
    QString Format(const QString &strFormat = QString()) const;

    // The date as data files hold it: "dd/mm/yyyy" with "/" whatever the locale, so
    // that a file written under one locale reads back under any other. Empty where
    // Format is.
    QString FileText() const;

    // Reads day, month and year separated by "/" or, failing that, by the locale's
    // date separator (both separators must be the same character). A text that
    // cannot be split into three numbers changes nothing; three numbers that form
    // no valid date leave 0/0/0. A part beyond the 16-bit range raises error 6 and
    // changes nothing.
    void setDate(const QString &strDate);
    // The same with the separators given (for code that must not read the globals).
    void setDate(const QString &strDate, const LocaleSeparators &separators);

    // Reads a date of a file or of a meter as setDate reads it (DateField),
    // blanks around it and its parts aside: a date never set ("00/00/0000") or
    // one no calendar has ("31/02/2024") leaves 0/0/0, a text that is not three
    // numbers changes nothing, a part beyond the 16-bit range raises error 6
    // and changes nothing.
    void setDateOrNone(const QString &strDate);
    void setDateOrNone(const QString &strDate, const LocaleSeparators &separators);
    // Sets day, month and year as setDate sets them: fields that form no date
    // leave 0/0/0. For readers that take the three as numbers of their own.
    void setDayMonthYear(qint16 day, qint16 month, qint16 year);

    // The date value, plus the time of day of objTime when given. A date that is not
    // valid contributes nothing (so an invalid date with a time gives the time of day
    // alone, and without one gives 0). A time whose text is empty counts as no time;
    // one that is no time of day (hours above 23) raises error 13.
    double getDate(const clsTime *objTime = nullptr) const;

    // The calendar date of a date value (its time of day dropped); a value whose
    // date falls outside the years this type holds gives 0/0/0, as a rejected
    // date text does.
    static clsDate FromDateValue(double value);

private:
    // The calendar date of the fields, or a null QDate when they form none.
    QDate ValidateDate() const;
};
