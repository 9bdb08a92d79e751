#pragma once
// A time of day or a duration as hours, minutes and seconds. A time of day keeps
// hours 0 to 23; a duration may have more. Assignments are not range-checked: the
// readers of outside input check what they read (InputField), AcquireTime
// clamps, and the text getters answer empty for parts out of range.

#include <QString>
#include <QtGlobal>

// Hours from whole hours and the minutes past them (their seconds a fraction of
// a minute, already held as a 32-bit float): the part of an hour is held as a
// 32-bit float before the hours are added, and so is the sum. Durations in hours
// are made this way wherever they are made, so they agree to the last place.
float HoursFromParts(qint32 hours, float minutes);

class clsTime {
public:
    qint32 Hours = 0;
    qint32 Mins = 0;
    qint32 Secs = 0;

    void Copy(const clsTime &objPrevTime);

    // Reads a meter's time: hours from the first two characters and minutes from
    // the third and fourth, each the hexadecimal digits they begin with
    // (LeadingHexField); the seconds from the last two characters when there are
    // six or more, else 0. A part out of range (hours above 23, minutes or
    // seconds above 59, as an erased field gives) becomes 0 on its own.
    void AcquireTime(const QString &strData);

    // "hh:mm" (hours with at least two digits), or empty when hours or minutes are
    // negative or the minutes are 60 or more.
    QString hh_mm() const;
    // "hh:mm:ss", or empty when hh_mm is empty or the seconds are out of 0 to 59.
    QString hh_mm_ss() const;

    // This = objPrevTime plus Interval seconds, carrying seconds into minutes and
    // minutes into hours. A negative Interval is added to the seconds as it is,
    // without borrowing. With bResetHours whole days are taken out of the hours and
    // their number is returned (else 0). objPrevTime may be this object. A result
    // beyond the 32-bit range (or more than 32767 days) raises error 6 and leaves the
    // object unchanged.
    qint16 Add(const clsTime &objPrevTime, qint32 Interval, bool bResetHours = false);

    // Hours × 3600 + Mins × 60 + Secs; error 6 beyond the 32-bit range.
    qint32 getTimeAsSeconds() const;
    // The time in hours (a negative total counts as seconds only).
    float getTimeAsHours() const;

    // Adds the seconds to the time held (a new object holds 0, so this sets it).
    void setTimeFromSeconds(qint32 lngSeconds);

    // Reads "h:m" or "h:m:s" (numbers in the locale's reading, rounded to whole
    // numbers, not range-checked). A text it cannot use changes nothing; a number
    // beyond the 32-bit range raises error 6 and changes nothing.
    void setTime(const QString &strTime);
    // The same with the locale's decimal separator given (for code that must not
    // read the global one).
    void setTime(const QString &strTime, QChar decimalSeparator);

    // Reads a time as a data file holds it, a time field of outside input read
    // as a duration (TimeField): a blank text is no time written and leaves the
    // time as it is; any other text must be one the file can hold again ("h:mm"
    // or "h:mm:ss" of whole numbers, hours not negative, minutes and seconds 0 to
    // 59), or error 13 is raised and nothing changes: a time a save would leave
    // out is refused rather than lost.
    void setFileTime(const QString &strTime);
    // Whether the fields hold a time a data file can hold (hh_mm_ss is not empty).
    bool IsFileTime() const { return Hours >= 0 && Mins >= 0 && Mins < 60 && Secs >= 0 && Secs < 60; }
    // Raises error 13 unless IsFileTime: for readers that set the fields one by one.
    void CheckFileTime() const;
    // Whether the fields hold a time of day, a clock's reading: IsFileTime with
    // hours 0 to 23 (a duration may have more).
    bool IsTimeOfDay() const { return IsFileTime() && Hours <= 23; }
    // Raises error 13 unless IsTimeOfDay: for readers of fields that are clock times.
    void CheckTimeOfDay() const;

private:
    // setTime's reading: false when the text is no "h:m" or "h:m:s" of numbers.
    bool readTime(const QString &strTime, QChar decimalSeparator);
};
