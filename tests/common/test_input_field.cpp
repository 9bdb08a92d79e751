// The one reader of the fields of outside input: each kind of field read whole
// against the damages a file or a reply brings, read as written or refused.

#include "AppError.h"
#include "InputField.h"
#include "clsDate.h"
#include "clsTime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a field read as: its value as a text, or "E13" / "E6" for a refusal.
using Read = std::function<QString(const QString &)>;

QString outcome(const Read &read, const QString &text)
{
    try {
        return read(text);
    } catch (const AppError &e) {
        return QStringLiteral("E%1").arg(e.number());
    }
}

QString timeText(const clsTime &t)
{
    return t.hh_mm_ss();
}

QString dateText(const clsDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.Day).arg(d.Month).arg(d.Year);
}

const QString kNbsp = QStringLiteral("\u00a0");

struct KindCase {
    const char *kind;
    Read read;
    const char *text;   // "~" stands for a no-break space
    const char *expected;
};

// clang-format off
const Read number = [](const QString &t) { return QString::number(NumberField(t)); };
const Read commaNumber = [](const QString &t) { return QString::number(NumberField(t, DecimalComma::Read)); };
const Read level = [](const QString &t) { return QString::number(LevelField(t)); };
const Read whole = [](const QString &t) { return QString::number(WholeField16(t)); };
const Read code = [](const QString &t) { return QString::number(CodeField(t, {"SLM", "FULL", "THIRD"})); };
const Read truth = [](const QString &t) { return TruthField(t, DecimalComma::Read) ? QStringLiteral("yes") : QStringLiteral("no"); };
const Read clock = [](const QString &t) {
    clsTime time;
    time.Secs = 7;
    return TimeField(t, time, TimeKind::TimeOfDay) ? timeText(time) : QStringLiteral("none");
};
const Read duration = [](const QString &t) {
    clsTime time;
    return TimeField(t, time, TimeKind::Duration) ? timeText(time) : QStringLiteral("none");
};
const Read date = [](const QString &t) {
    clsDate d;
    return DateField(t, d) ? dateText(d) : QStringLiteral("none");
};
const Read hex = [](const QString &t) { return QString::number(HexField(t)); };
const Read leadingNumber = [](const QString &t) { return QString::number(LeadingNumberField(t)); };
const Read leadingHex = [](const QString &t) { return QString::number(LeadingHexField(t)); };
const Read mark = [](const QString &t) { return MarkField(t, "Y") ? QStringLiteral("yes") : QStringLiteral("no"); };

const KindCase kKindCases[] = {
    // Read as written: the field's text, the blanks around it aside.
    {"number", number, "85.3", "85.3"},
    {"number", number, " 85.3\r\n", "85.3"},
    {"number", number, "~85.3~", "85.3"},
    {"number", number, "", "0"},
    {"number", number, "-2.5E+1", "-25"},
    {"number with a decimal comma read", commaNumber, "7,5", "7.5"},
    {"whole number", whole, " 3 ", "3"},
    {"whole number", whole, "3~", "3"},
    {"whole number written with a point", whole, "85.0", "85"},
    {"truth value", truth, "true", "yes"},
    {"truth value", truth, " 0 ", "no"},
    {"truth value left blank", truth, "", "no"},
    {"time of day", clock, " 08:30 ", "08:30:00"},
    {"time of day", clock, "23:59:59~", "23:59:59"},
    {"time left blank", clock, "", "none"},
    {"duration", duration, "100:00:00", "100:00:00"},
    {"date", date, " 01/03/2024 ", "1/3/2024"},
    {"date of two digits", date, "05/06/24", "5/6/24"},
    {"date left blank", date, " ", "none"},
    {"hexadecimal", hex, " 1F ", "31"},

    // A letter after the digits: refused, never read as its first digits.
    {"number", number, "6O.0", "E13"},
    {"number", number, "85 dB", "E13"},
    {"number without its decimal comma", number, "7,5", "E13"},
    {"level", level, "85x", "E13"},
    {"whole number", whole, "12AB", "E13"},
    {"truth value", truth, "yes", "E13"},
    {"time of day", clock, "08:3O", "E13"},
    {"hexadecimal", hex, "1G", "E13"},

    // Infinity or NaN, also as Windows programs wrote them: no field holds them.
    {"number", number, "1.#INF", "E6"},
    {"number", number, "-1.#IND", "E6"},
    {"number", number, "NaN", "E6"},
    {"level", level, "4e38", "E6"},
    {"whole number", whole, "1.#INF", "E6"},
    {"whole number beyond 16 bits", whole, "70000", "E6"},
    {"time of day", clock, "1.#INF:00", "E6"},

    // A fraction where a whole number stands: refused, never rounded.
    {"whole number", whole, "3.5", "E13"},
    {"whole number", whole, "1.5", "E13"},
    {"time of day", clock, "08:30.5", "E13"},
    {"time of day", clock, "08:30:00.5", "E13"},

    // A time no clock has.
    {"time of day at hour 24", clock, "24:00", "E13"},
    {"time of day at minute 60", clock, "08:60", "E13"},
    {"time with a part left blank", clock, "08:", "E13"},

    // A date is read as a date given to the program is read: three numbers
    // that form no date are no date, and a text that is not three numbers
    // leaves it as it was.
    {"date", date, "~01/03/2024\t", "1/3/2024"},
    {"date with blanks inside", date, "1 / 3 / 24", "1/3/24"},
    {"date never set", date, "00/00/0000", "0/0/0"},
    {"date on day 32", date, "32/01/2024", "0/0/0"},
    {"date on 31 February", date, "31/02/2024", "0/0/0"},
    {"date in month 13", date, "01/13/2024", "0/0/0"},
    {"date in a year no meter sets", date, "01/03/1850", "0/0/0"},
    {"date with a fraction", date, "01.5/03/2024", "2/3/2024"},
    {"date that is a word", date, "x", "none"},
    {"date in another order", date, "2024-01-01", "none"},
    {"date with a part left blank", date, "01//2024", "none"},
    {"date of four parts", date, "01/03/2024/5", "none"},
    {"date with a letter O", date, "01/03/2O24", "none"},
    {"date beyond 16 bits", date, "01/03/99999", "E6"},
    {"date of infinity", date, "1.#INF/03/2024", "E6"},

    // Fields whose format says how any text of them reads: never refused.
    // A code is compared exactly as written; another text is no code.
    {"code", code, "FULL", "1"},
    {"code with a blank before it", code, " FULL", "-1"},
    {"code with a no-break space after it", code, "THIRD~", "-1"},
    {"code with a letter more", code, "SLMX", "-1"},
    {"code in other capitals", code, "slm", "-1"},
    {"code left blank", code, " ", "-1"},
    {"mark", mark, "Y", "yes"},
    {"mark in other capitals", mark, "y", "no"},
    {"mark with a blank after it", mark, "Y ", "no"},
    // A flag or type code by its numeric value as far as the text forms one.
    {"numeric value", leadingNumber, "01", "1"},
    {"numeric value of a number with a letter after it", leadingNumber, "6O", "6"},
    {"numeric value of a fraction", leadingNumber, " .5", "0.5"},
    {"numeric value of a dash", leadingNumber, "-", "0"},
    {"numeric value of a word", leadingNumber, "No", "0"},
    {"numeric value of infinity as a Windows program wrote it", leadingNumber, "1.#INF", "1"},
    {"numeric value left blank", leadingNumber, "", "0"},
    // A meter's time and date part by the hexadecimal digits it begins with.
    {"hexadecimal digits", leadingHex, "1f", "31"},
    {"hexadecimal digits with a letter after them", leadingHex, "1G", "1"},
    {"hexadecimal digits none", leadingHex, "ZZ", "0"},
    {"hexadecimal digits after a blank", leadingHex, " C", "0"},
};
// clang-format on

} // namespace

TEST(InputField, EachKindIsReadAsItsFormatReadsItOrRefused)
{
    for (const KindCase &c : kKindCases) {
        const QString text = QString::fromUtf8(c.text).replace(QLatin1Char('~'), kNbsp);
        SCOPED_TRACE(testing::Message() << c.kind << ": \"" << c.text << "\"");
        EXPECT_EQ(outcome(c.read, text), QString::fromLatin1(c.expected));
    }
}

// A field refused leaves what it was to go into as it was.
TEST(InputField, ARefusedTimeOrDateChangesNothing)
{
    clsTime time;
    time.Hours = 7;
    EXPECT_THROW(TimeField(QStringLiteral("24:00"), time, TimeKind::TimeOfDay), AppError);
    EXPECT_EQ(time.Hours, 7);
    clsDate date;
    date.Day = 9;
    EXPECT_THROW(DateField(QStringLiteral("01/03/99999"), date), AppError);
    EXPECT_EQ(date.Day, 9);
    EXPECT_FALSE(DateField(QStringLiteral("2024-01-01"), date));
    EXPECT_EQ(date.Day, 9);
    EXPECT_TRUE(DateField(QStringLiteral("01.03.2024"), date, QStringLiteral(".")))
        << "the separator of the computer that wrote the file";
    EXPECT_EQ(date.Month, 3);
}
