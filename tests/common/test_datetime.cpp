#include <gtest/gtest.h>

#include "AppError.h"
#include "QtPrinters.h"
#include "basShared.h"
#include "basTimeText.h"
#include "clsDate.h"
#include "clsTime.h"

#include <QLocale>

#include <limits>
#include <ostream>

namespace {

// Dates depend on the locale's separators: every date test runs in a known locale and
// puts the previous locale and separators back afterwards.
class DateLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedLocale = QLocale();
        mSavedDecimalSep = gStrDecimalSep;
        mSavedDateSep = gStrDateSep;
        useLocale(QLocale::English, QLocale::UnitedKingdom);
    }
    void TearDown() override
    {
        QLocale::setDefault(mSavedLocale);
        gStrDecimalSep = mSavedDecimalSep;
        gStrDateSep = mSavedDateSep;
    }
    static void useLocale(QLocale::Language language, QLocale::Country country)
    {
        QLocale::setDefault(QLocale(language, country));
        GetLocaleSeparators();
    }
    static void useGerman() { useLocale(QLocale::German, QLocale::Germany); }

    static clsDate date(int day, int month, int year)
    {
        clsDate d;
        d.Day = qint16(day);
        d.Month = qint16(month);
        d.Year = qint16(year);
        return d;
    }
    static clsTime time(qint32 hours, qint32 mins, qint32 secs)
    {
        clsTime t;
        t.Hours = hours;
        t.Mins = mins;
        t.Secs = secs;
        return t;
    }

private:
    QLocale mSavedLocale;
    QString mSavedDecimalSep;
    QString mSavedDateSep;
};

::testing::AssertionResult HasFields(const clsDate &d, int day, int month, int year)
{
    if (d.Day == day && d.Month == month && d.Year == year)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fields " << d.Day << "/" << d.Month << "/" << d.Year
                                         << ", expected " << day << "/" << month << "/" << year;
}

::testing::AssertionResult HasFields(const clsTime &t, qint32 hours, qint32 mins, qint32 secs)
{
    if (t.Hours == hours && t.Mins == mins && t.Secs == secs)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fields " << t.Hours << ":" << t.Mins << ":" << t.Secs
                                         << ", expected " << hours << ":" << mins << ":" << secs;
}

template <typename F>
qint64 errorNumberOf(F &&f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.number();
    }
    return 0;
}

// ---------------------------------------------------------------- clsDate

using DateTest = DateLocaleTest;

TEST_F(DateTest, NewDateIsTheNoDate)
{
    const clsDate d;
    EXPECT_TRUE(HasFields(d, 1, 1, 1900));
    EXPECT_TRUE(d.IsDate());
    EXPECT_EQ(d.Format(), QString());
    EXPECT_EQ(d.FileText(), QString());
    EXPECT_DOUBLE_EQ(d.getDate(), 2.0);   // 1 January 1900 is day 2 of the date values
    // Shown as nothing in a locale that writes it with full stops, too.
    useGerman();
    EXPECT_EQ(d.Format(), QString());
}

TEST_F(DateTest, IsDateChecksRangesMonthLengthsAndTheTwoDigitWindow)
{
    const struct {
        int day, month, year;
        bool valid;
    } cases[] = {
        {25, 4, 2019, true},
        {0, 0, 0, false},
        {31, 4, 2019, false},
        {1, 13, 2019, false},
        {0, 4, 2019, false},
        {-1, 4, 2019, false},
        {29, 2, 1900, false},   // 1900 was no leap year
        {29, 2, 2000, true},
        {1, 1, 2100, true},
        {1, 1, 2101, false},
        {31, 12, 1899, false},
        {1, 1, 100, false},     // neither a two-digit nor a full year
        {1, 1, 99, true},
        {29, 2, 0, true},       // 2000
        {29, 2, 28, true},      // 2028
        {29, 2, 29, false},     // 2029
        {29, 2, 96, true},      // 1996
        {29, 2, 30, false},     // 1930
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year);
        EXPECT_EQ(date(c.day, c.month, c.year).IsDate(), c.valid);
    }
}

// A meter's date fields: two characters each, read as the hexadecimal digits
// they begin with; fields that form no date give the no-date.
TEST_F(DateTest, CalcDateReadsHexFieldsAndFallsBackToTheNoDate)
{
    const struct {
        const char *data;
        int day, month, year;
        const char *formatted;
    } cases[] = {
        {"1F0C13", 31, 12, 19, "31/12/2019"},
        {"1f0c13", 31, 12, 19, "31/12/2019"},
        {"190413", 25, 4, 19, "25/04/2019"},
        {"1E0213", 1, 1, 1900, ""},             // 30 February
        {"1D021C", 29, 2, 28, "29/02/2028"},
        {"1D021D", 1, 1, 1900, ""},             // 2029 is no leap year
        {"01011D", 1, 1, 29, "01/01/2029"},
        {"01011E", 1, 1, 30, "01/01/1930"},
        {"FFFFFF", 1, 1, 1900, ""},             // an erased field
        {"000000", 1, 1, 1900, ""},             // a date never set
        {"1G0413", 1, 4, 19, "01/04/2019"},     // reading stops at the first non-hex character
        {"ZZ0413", 1, 1, 1900, ""},             // no digit: day 0
        {"0104xx0713", 1, 4, 19, "01/04/2019"}, // the year is in the last two characters
        {"", 1, 1, 1900, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        clsDate d;
        d.Day = 9;
        d.CalcDate(QString::fromLatin1(c.data));
        EXPECT_TRUE(HasFields(d, c.day, c.month, c.year));
        EXPECT_EQ(d.Format(), QString::fromLatin1(c.formatted));
    }
}

TEST_F(DateTest, CopyMovesOnOnlyValidDatesByPositiveDays)
{
    const struct {
        int day, month, year, days;
        int eDay, eMonth, eYear;
    } cases[] = {
        {28, 2, 2019, 1, 1, 3, 2019},
        {28, 2, 2020, 1, 29, 2, 2020},
        {31, 12, 19, 1, 1, 1, 2020},       // moving on gives a four-digit year
        {31, 12, 2019, 366, 31, 12, 2020},
        {28, 2, 2019, 0, 28, 2, 2019},     // no days: only copied, two-digit years too
        {28, 2, 19, 0, 28, 2, 19},
        {28, 2, 2019, -3, 28, 2, 2019},
        {31, 2, 2019, 5, 31, 2, 2019},     // an invalid date is only copied
        {0, 0, 0, 5, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year << " + " << c.days);
        clsDate d;
        d.Copy(date(c.day, c.month, c.year), qint16(c.days));
        EXPECT_TRUE(HasFields(d, c.eDay, c.eMonth, c.eYear));
    }
}

TEST_F(DateTest, FormatCodesUseTheLocaleSeparator)
{
    const struct {
        bool german;
        int day, month, year;
        const char *format;
        const char *expected;
    } cases[] = {
        {false, 5, 3, 2019, "", "05/03/2019"},
        {false, 5, 3, 2019, "dd/mm/yyyy", "05/03/2019"},
        {false, 5, 3, 2019, "dd/mm/yy", "05/03/19"},
        {false, 5, 3, 2019, "dd/mm", "05/03"},
        {false, 5, 3, 2019, "d/m/yyyy", "5/3/2019"},
        {false, 5, 3, 2019, "DD-MMM-YYYY", "05-Mar-2019"},
        {false, 5, 3, 19, "", "05/03/2019"},          // a two-digit year is completed
        {false, 5, 3, 2001, "dd/mm/yy", "05/03/01"},
        {false, 31, 2, 2019, "", ""},                 // invalid
        {false, 0, 0, 0, "dd/mm", ""},
        {false, 1, 1, 1900, "dd/mm", "01/01"},        // only the full no-date text is blanked
        {true, 5, 3, 2019, "", "05.03.2019"},
        {true, 5, 3, 2019, "dd/mm", "05.03"},
        {true, 5, 3, 2019, "mmmm", "März"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month << "/" << c.year << " '" << c.format
                                        << (c.german ? "' de" : "' en"));
        if (c.german)
            useGerman();
        else
            useLocale(QLocale::English, QLocale::UnitedKingdom);
        EXPECT_EQ(date(c.day, c.month, c.year).Format(QString::fromLatin1(c.format)), QString::fromUtf8(c.expected));
    }
}

TEST_F(DateTest, FormatLongDateIsTheLocalesLongDate)
{
    EXPECT_EQ(date(5, 3, 19).Format("long date"), QLocale().toString(QDate(2019, 3, 5), QLocale::LongFormat));
    EXPECT_TRUE(date(5, 3, 2019).Format("Long Date").contains("March"));
    EXPECT_EQ(date(30, 2, 2019).Format("long date"), QString());
}

TEST_F(DateTest, FormatFallsBackToTheLocaleWhenSeparatorsWereNotRead)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    gStrDateSep.clear();
    EXPECT_EQ(date(5, 3, 2019).Format(), "05.03.2019");
}

TEST_F(DateTest, SetDateSplitsAtSlashOrTheLocaleSeparator)
{
    const struct {
        bool german;
        const char *text;
        int day, month, year;   // 7/7/2007 is the value before the call: unchanged
    } cases[] = {
        {false, "25/04/2019", 25, 4, 2019},
        {false, "25/04/19", 25, 4, 19},
        {false, " 3 / 4 / 2019 ", 3, 4, 2019},
        {false, "31/02/2019", 0, 0, 0},       // numbers, but no date
        {false, "1/1/1899", 0, 0, 0},
        {false, "25042019", 7, 7, 2007},      // no separator
        {false, "25/042019", 7, 7, 2007},     // one separator
        {false, "25/xx/2019", 7, 7, 2007},    // a part that is no number
        {false, "//", 7, 7, 2007},
        {false, "25.04.2019", 7, 7, 2007},    // not this locale's separator
        {true, "25.04.2019", 25, 4, 2019},
        {true, "25/04/2019", 25, 4, 2019},    // "/" is looked for first
        {true, "25/04.2019", 7, 7, 2007},     // both separators must be the same character
        {true, "31.02.2019", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << (c.german ? "' de" : "' en"));
        if (c.german)
            useGerman();
        else
            useLocale(QLocale::English, QLocale::UnitedKingdom);
        clsDate d = date(7, 7, 2007);
        d.setDate(QString::fromLatin1(c.text));
        EXPECT_TRUE(HasFields(d, c.day, c.month, c.year));
    }
}

TEST_F(DateTest, SetDateOverflowRaisesErrorSixAndChangesNothing)
{
    clsDate d = date(7, 7, 2007);
    EXPECT_EQ(errorNumberOf([&] { d.setDate("25/04/70000"); }), ErrOverflow);
    EXPECT_TRUE(HasFields(d, 7, 7, 2007));
}

TEST_F(DateTest, FileTextAlwaysUsesSlashAndReadsBackUnderAnyLocale)
{
    // Written under a full-stop locale, read under a slash locale ...
    useGerman();
    const clsDate written = date(25, 4, 19);
    EXPECT_EQ(written.Format(), "25.04.2019");
    const QString fileText = written.FileText();
    EXPECT_EQ(fileText, "25/04/2019");
    useLocale(QLocale::English, QLocale::UnitedKingdom);
    clsDate read;
    read.setDate(fileText);
    EXPECT_TRUE(HasFields(read, 25, 4, 2019));

    // ... and the other way round.
    const QString fromSlashLocale = date(1, 12, 2020).FileText();
    useGerman();
    clsDate readGerman;
    readGerman.setDate(fromSlashLocale);
    EXPECT_TRUE(HasFields(readGerman, 1, 12, 2020));
    EXPECT_EQ(readGerman.FileText(), "01/12/2020");

    // Nothing is written for no date or an invalid one.
    EXPECT_EQ(date(1, 1, 1900).FileText(), QString());
    EXPECT_EQ(date(0, 0, 0).FileText(), QString());
    EXPECT_EQ(date(31, 4, 2019).FileText(), QString());
}

TEST_F(DateTest, GetDateAddsTheTimeOfDay)
{
    const clsTime noon = time(12, 0, 0);
    const clsTime six = time(6, 0, 0);
    const clsTime late = time(23, 59, 59);
    const clsTime noText = time(12, 0, 60);   // hh_mm_ss is empty: date only
    const struct {
        clsDate d;
        const clsTime *t;
        double expected;
    } cases[] = {
        {date(25, 4, 2019), &noon, 43580.5},
        {date(25, 4, 19), nullptr, 43580.0},
        {date(25, 4, 2019), &noText, 43580.0},
        {date(25, 4, 2019), &late, 43580.0 + 86399.0 / 86400.0},
        {date(31, 12, 1900), nullptr, 366.0},
        {date(0, 0, 0), &six, 0.25},              // invalid date: the time of day alone
        {date(0, 0, 0), nullptr, 0.0},
        {date(31, 2, 2019), &noText, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.d.Day << "/" << c.d.Month << "/" << c.d.Year);
        EXPECT_DOUBLE_EQ(c.d.getDate(c.t), c.expected);
    }
}

TEST_F(DateTest, GetDateWithHoursBeyondADayIsATypeMismatch)
{
    const clsTime duration = time(24, 0, 0);
    EXPECT_EQ(errorNumberOf([&] { date(25, 4, 2019).getDate(&duration); }), ErrTypeMismatch);
    const clsTime long_ = time(100, 0, 0);
    EXPECT_EQ(errorNumberOf([&] { date(0, 0, 0).getDate(&long_); }), ErrTypeMismatch);
}

// ---------------------------------------------------------------- clsTime

// A meter's time fields: hours and minutes from the first four characters,
// seconds from the last two of six or more, each the hexadecimal digits it
// begins with; a part out of range is 0 on its own.
TEST(TimeAcquire, ReadsHexFieldsAndClampsOutOfRangeParts)
{
    const struct {
        const char *data;
        qint32 hours, mins, secs;
    } cases[] = {
        {"0C1E2D", 12, 30, 45},
        {"0c1e2d", 12, 30, 45},
        {"0C1E", 12, 30, 0},
        {"0C1E2", 12, 30, 0},          // seconds only from six characters on
        {"181E2D", 0, 30, 45},         // 24 hours
        {"0C3C00", 12, 0, 0},          // 60 minutes
        {"0C1E3C", 12, 30, 0},         // 60 seconds
        {"FFFFFF", 0, 0, 0},           // an erased field
        {"0C1EZZ", 12, 30, 0},
        {"0C1G2D", 12, 1, 45},         // reading stops at the first non-hex character
        {"0C1E2D3B", 12, 30, 59},      // seconds are the last two characters
        {"0C1", 12, 1, 0},
        {"", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        clsTime t;
        t.Secs = 33;
        t.AcquireTime(QString::fromLatin1(c.data));
        EXPECT_TRUE(HasFields(t, c.hours, c.mins, c.secs));
    }
}

TEST(TimeText, HoursMinutesAndSecondsTexts)
{
    const struct {
        qint32 hours, mins, secs;
        const char *hhmm;
        const char *hhmmss;
    } cases[] = {
        {7, 5, 3, "07:05", "07:05:03"},
        {0, 0, 0, "00:00", "00:00:00"},
        {23, 59, 59, "23:59", "23:59:59"},
        {100, 0, 0, "100:00", "100:00:00"},
        {1, 2, 60, "01:02", ""},
        {1, 2, -1, "01:02", ""},
        {12, 75, 0, "", ""},           // no ":00" without hours and minutes
        {-1, 0, 0, "", ""},
        {0, -1, 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.mins << ":" << c.secs);
        clsTime t;
        t.Hours = c.hours;
        t.Mins = c.mins;
        t.Secs = c.secs;
        EXPECT_EQ(t.hh_mm(), QString::fromLatin1(c.hhmm));
        EXPECT_EQ(t.hh_mm_ss(), QString::fromLatin1(c.hhmmss));
    }
}

TEST(TimeAdd, CarriesSecondsMinutesAndOptionallyDays)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    const struct {
        qint32 hours, mins, secs, interval;
        bool reset;
        qint32 eHours, eMins, eSecs;
        qint16 days;
    } cases[] = {
        {23, 30, 0, 3700, true, 0, 31, 40, 1},
        {23, 30, 0, 3700, false, 24, 31, 40, 0},
        {0, 0, 0, 3 * 86400 + 5, true, 0, 0, 5, 3},
        {0, 0, 0, 3 * 86400 + 5, false, 72, 0, 5, 0},
        {10, 20, 30, -100, false, 10, 20, -70, 0},   // no borrow from the minutes
        {12, 125, 0, 0, false, 14, 5, 0, 0},         // carries what the previous time held
        {50, 0, 0, 0, true, 2, 0, 0, 2},
        {0, 0, 0, kMax, true, 3, 14, 7, 24855},      // 596523 h 14 min 7 s
        {0, 0, 0, 59, false, 0, 0, 59, 0},
        {0, 0, 0, 60, false, 0, 1, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.mins << ":" << c.secs << " + " << c.interval
                                        << (c.reset ? " reset" : ""));
        clsTime prev;
        prev.Hours = c.hours;
        prev.Mins = c.mins;
        prev.Secs = c.secs;
        clsTime t;
        t.Hours = 99;
        EXPECT_EQ(t.Add(prev, c.interval, c.reset), c.days);
        EXPECT_TRUE(HasFields(t, c.eHours, c.eMins, c.eSecs));
    }
}

TEST(TimeAdd, MayAddToItself)
{
    clsTime t;
    t.Hours = 1;
    t.Mins = 59;
    t.Secs = 59;
    EXPECT_EQ(t.Add(t, 1), 0);
    EXPECT_TRUE(HasFields(t, 2, 0, 0));

    // setTimeFromSeconds adds to what the object holds.
    clsTime s;
    s.setTimeFromSeconds(3725);
    EXPECT_TRUE(HasFields(s, 1, 2, 5));
    s.setTimeFromSeconds(55);
    EXPECT_TRUE(HasFields(s, 1, 3, 0));
}

TEST(TimeAdd, OverflowRaisesErrorSixAndLeavesTheTimeAsItWas)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    const struct {
        qint32 hours, mins, secs, interval;
        bool reset;
    } cases[] = {
        {0, 0, kMax, 1, false},                 // seconds beyond 32 bits
        {0, 0, std::numeric_limits<qint32>::min(), -1, false},
        {0, kMax, 60, 0, false},                // the minutes carry overflows
        {kMax, 60, 0, 0, false},                // the hours carry overflows
        {kMax, 0, 0, 0, true},                  // more days than a 16-bit count holds
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.mins << ":" << c.secs << " + " << c.interval);
        clsTime prev;
        prev.Hours = c.hours;
        prev.Mins = c.mins;
        prev.Secs = c.secs;
        clsTime t;
        t.Hours = 4;
        t.Mins = 5;
        t.Secs = 6;
        EXPECT_EQ(errorNumberOf([&] { t.Add(prev, c.interval, c.reset); }), ErrOverflow);
        EXPECT_TRUE(HasFields(t, 4, 5, 6));
    }
}

TEST(TimeConvert, SecondsAndHours)
{
    const struct {
        qint32 hours, mins, secs;
        qint32 seconds;
        float asHours;
    } cases[] = {
        {1, 30, 0, 5400, 1.5f},
        {0, 1, 30, 90, 0.025f},
        {0, 0, 0, 0, 0.0f},
        {2, 20, 0, 8400, 2.3333333f},
        {0, 0, -30, -30, -0.5f / 60.0f},           // a negative total counts as seconds only
        {-1, 0, 0, -3600, -1.0f},
        {0, 90, 0, 5400, 1.5f},                    // unnormalised parts count in full
        {596523, 14, 7, std::numeric_limits<qint32>::max(), 596523.25f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << ":" << c.mins << ":" << c.secs);
        clsTime t;
        t.Hours = c.hours;
        t.Mins = c.mins;
        t.Secs = c.secs;
        EXPECT_EQ(t.getTimeAsSeconds(), c.seconds);
        EXPECT_FLOAT_EQ(t.getTimeAsHours(), c.asHours);
    }
}

// The part of an hour is held as a 32-bit float before the hours are added: for
// these durations that gives a different last place than one rounding of the sum.
TEST(TimeConvert, HoursRoundThePartOfAnHourFirst)
{
    const struct {
        qint32 seconds;
        float asHours;
        float roundedOnce;   // (part / 60 + hours) rounded once: not the value wanted
    } cases[] = {
        {4053, 1.12583327f, 1.12583339f},
        {4065, 1.1291666f, 1.12916672f},
        {4082, 1.13388896f, 1.13388884f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        clsTime t;
        t.setTimeFromSeconds(c.seconds);
        EXPECT_EQ(t.getTimeAsHours(), c.asHours);
        EXPECT_NE(t.getTimeAsHours(), c.roundedOnce);
        const float minutes = float(double(float((c.seconds % 60) / 60.0)) + (c.seconds / 60) % 60);
        EXPECT_EQ(HoursFromParts(c.seconds / 3600, minutes), c.asHours);
    }
}

TEST(TimeConvert, SecondsBeyond32BitsRaiseErrorSix)
{
    clsTime t;
    t.Hours = 596524;   // 2147486400 s
    EXPECT_EQ(errorNumberOf([&] { t.getTimeAsSeconds(); }), ErrOverflow);
    EXPECT_EQ(errorNumberOf([&] { t.getTimeAsHours(); }), ErrOverflow);
    t.Hours = -596524;
    EXPECT_EQ(errorNumberOf([&] { t.getTimeAsSeconds(); }), ErrOverflow);
}

TEST(TimeSet, ReadsColonSeparatedNumbersWithoutRangeChecks)
{
    const struct {
        const char *text;
        qint32 hours, mins, secs;   // 7:7:7 before the call: unchanged
    } cases[] = {
        {"8:5", 8, 5, 0},
        {"10:20:30", 10, 20, 30},
        {"12:75:00", 12, 75, 0},
        {"-1:30", -1, 30, 0},
        {"8:5:", 8, 5, 0},           // an empty seconds text is 0
        {"1.6:2:3", 2, 2, 3},        // rounded to the nearest
        {"2.5:0", 2, 0, 0},          // halves to even
        {"830", 7, 7, 7},
        {"a:5", 7, 7, 7},
        {"8::5", 7, 7, 7},
        {":5", 7, 7, 7},
        {"8:5:x", 7, 7, 7},
        {"8:5:6:7", 7, 7, 7},        // the seconds text "6:7" is no number
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        clsTime t;
        t.Hours = t.Mins = t.Secs = 7;
        t.setTime(QString::fromLatin1(c.text));
        EXPECT_TRUE(HasFields(t, c.hours, c.mins, c.secs));
    }
}

TEST(TimeSet, NumberBeyond32BitsRaisesErrorSixAndChangesNothing)
{
    clsTime t;
    t.Hours = t.Mins = t.Secs = 7;
    EXPECT_EQ(errorNumberOf([&] { t.setTime("1:2:99999999999"); }), ErrOverflow);
    EXPECT_TRUE(HasFields(t, 7, 7, 7));
}

// ---------------------------------------------------------------- time texts

TEST(TimeParseString, HoursFromHoursMinutesAndSeconds)
{
    const struct {
        const char *text;
        float hours;
    } cases[] = {
        {"01:30:36", 1.51f},
        {"00:00:00", 0.0f},
        {"24:00:00", 24.0f},
        {"1:2:3", float(1 + 2 / 60.0 + 3 / 3600.0)},
        {"0:90:0", 1.5f},
        {"1.6:0:0", 2.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(ParseTimeString(QString::fromLatin1(c.text)), c.hours);
    }
}

TEST(TimeParseString, MalformedTextRaisesErrors)
{
    const struct {
        const char *text;
        qint64 error;
    } cases[] = {
        {"01:30", ErrTypeMismatch},
        {"013036", ErrTypeMismatch},
        {"", ErrTypeMismatch},
        {"aa:00:00", ErrTypeMismatch},
        {"01::36", ErrTypeMismatch},
        {"01:30:36:00", ErrTypeMismatch},
        {"40000:00:00", ErrOverflow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorNumberOf([&] { ParseTimeString(QString::fromLatin1(c.text)); }), c.error);
    }
}

TEST(TimeFormatHHMMSS, FormatsHoursWithCarry)
{
    const struct {
        float hours;
        const char *text;
    } cases[] = {
        {1.5f, "01:30:00"},
        {0.25f, "00:15:00"},
        {0.0f, "00:00:00"},
        {100.5f, "100:30:00"},
        {2.3333333f, "02:20:00"},     // 59.99 s is carried into the minute
        {23.999999f, "24:00:00"},     // and 60 minutes into the hour
        {1.51f, "01:30:36"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatHHMMSS(c.hours), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(errorNumberOf([] { FormatHHMMSS(std::numeric_limits<float>::infinity()); }), ErrOverflow);
}

// Every time of day (and 24:00:00) survives the trip through hours and back, so no
// text ever shows 60 seconds or 60 minutes.
TEST(TimeFormatHHMMSS, RoundTripsEveryTimeOfDay)
{
    int failures = 0;
    for (int t = 0; t <= 86400 && failures < 5; ++t) {
        const QString text = QStringLiteral("%1:%2:%3")
                                 .arg(t / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(t % 60, 2, 10, QLatin1Char('0'));
        const QString back = FormatHHMMSS(ParseTimeString(text));
        if (back != text) {
            ADD_FAILURE() << text.toStdString() << " came back as " << back.toStdString();
            ++failures;
        }
    }
}

TEST(TimeNormalise, AcceptsTheTypedForms)
{
    const struct {
        const char *text;
        bool duration;
        const char *expected;   // empty: rejected
    } cases[] = {
        // A time of day.
        {"8:30", false, "08:30:00"},
        {"08:30", false, "08:30:00"},
        {"0830", false, "08:30:00"},
        {"830", false, "08:30:00"},
        {"83015", false, "08:30:15"},
        {"083015", false, "08:30:15"},
        {"8:30:5", false, "08:30:05"},
        {"8:30:15", false, "08:30:15"},
        {"23:59:59", false, "23:59:59"},
        {"0", false, ""},
        {"8", false, ""},
        {"24:00:00", false, ""},
        {"2400", false, ""},
        {"123:00", false, ""},
        {"0083000", false, ""},
        {"", false, ""},
        {":30", false, ""},
        {"8:3", false, ""},
        {"8:300", false, ""},
        {"8:30:", false, ""},
        {"8:30:150", false, ""},
        {"8:3:15", false, ""},        // second colon in the wrong place
        {"12:30:45:00", false, ""},
        {"08:60", false, ""},
        {"08:30:60", false, ""},
        {"2360", false, ""},
        {"8:3a", false, ""},
        {"-1:30", false, ""},
        {"+8:30", false, ""},
        {" 8:30", false, ""},
        {"1e0300", false, ""},
        // A duration.
        {"8", true, "08:00:00"},
        {"12", true, "12:00:00"},
        {"24", true, "24:00:00"},
        {"24:00:00", true, "24:00:00"},
        {"2400", true, "24:00:00"},
        {"240000", true, "24:00:00"},
        {"24:00:01", true, ""},
        {"2401", true, ""},
        {"25", true, ""},
        {"8:30", true, "00:08:30"},   // one colon: minutes and seconds
        {"24:00", true, "00:24:00"},
        {"8:75", true, ""},
        {"8:30:15", true, "08:30:15"},
        {"0830", true, "08:30:00"},
        {"0000083015", true, "08:30:15"},   // leading zeros beyond six digits
        {"0000000", true, "00:00:00"},
        {"0240000", true, "24:00:00"},
        {"1083015", true, ""},        // hours beyond 24
        {"a083015", true, ""},
        {"", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'" << (c.duration ? " duration" : ""));
        const QString result = NormaliseTimeString(QString::fromLatin1(c.text), c.duration);
        EXPECT_EQ(result, QString::fromLatin1(c.expected));
        // What it produces, it accepts again unchanged.
        if (!result.isEmpty()) {
            EXPECT_EQ(NormaliseTimeString(result, c.duration), result);
        }
    }
}

} // namespace
