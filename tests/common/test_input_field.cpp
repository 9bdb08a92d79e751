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
    return DateField(t, d, UnsetDate::Read) ? dateText(d) : QStringLiteral("none");
};
const Read hex = [](const QString &t) { return QString::number(HexField(t)); };
const Read hexTime = [](const QString &t) {
    clsTime time;
    HexTimeField(t, time);
    return timeText(time);
};
const Read hexDate = [](const QString &t) {
    clsDate d;
    HexDateField(t, d);
    return d.IsSet() ? d.FileText() : QStringLiteral("none");
};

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
    {"code", code, " FULL", "1"},
    {"code", code, "THIRD~", "2"},
    {"code left blank", code, " ", "-1"},
    {"truth value", truth, "true", "yes"},
    {"truth value", truth, " 0 ", "no"},
    {"truth value left blank", truth, "", "no"},
    {"time of day", clock, " 08:30 ", "08:30:00"},
    {"time of day", clock, "23:59:59~", "23:59:59"},
    {"time left blank", clock, "", "none"},
    {"duration", duration, "100:00:00", "100:00:00"},
    {"date", date, " 01/03/2024 ", "1/3/2024"},
    {"date of two digits", date, "05/06/24", "5/6/24"},
    {"date never set", date, "00/00/0000", "0/0/0"},
    {"hexadecimal", hex, " 1F ", "31"},
    {"hexadecimal time", hexTime, "0C1E2D", "12:30:45"},
    {"hexadecimal time", hexTime, "0c1e", "12:30:00"},
    {"hexadecimal time left blank", hexTime, "", "00:00:00"},
    {"hexadecimal date", hexDate, "1F0C13", "31/12/2019"},
    {"hexadecimal date", hexDate, "1D021C", "29/02/2028"},
    {"hexadecimal date never set", hexDate, "000000", "none"},

    // A letter after the digits: refused, never read as its first digits.
    {"number", number, "6O.0", "E13"},
    {"number", number, "85 dB", "E13"},
    {"number without its decimal comma", number, "7,5", "E13"},
    {"level", level, "85x", "E13"},
    {"whole number", whole, "12AB", "E13"},
    {"code", code, "SLMX", "E13"},
    {"code in other capitals", code, "slm", "E13"},
    {"truth value", truth, "yes", "E13"},
    {"time of day", clock, "08:3O", "E13"},
    {"date", date, "01/03/2O24", "E13"},
    {"hexadecimal", hex, "1G", "E13"},
    {"hexadecimal time", hexTime, "0C1G2D", "E13"},
    {"hexadecimal date", hexDate, "1F0C1O", "E13"},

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
    {"date", date, "01.5/03/2024", "E13"},

    // A time or date no clock or calendar has.
    {"time of day at hour 24", clock, "24:00", "E13"},
    {"time of day at minute 60", clock, "08:60", "E13"},
    {"time with a part left blank", clock, "08:", "E13"},
    {"date on day 32", date, "32/01/2024", "E13"},
    {"date in month 13", date, "01/13/2024", "E13"},
    {"hexadecimal time at hour 24", hexTime, "181E2D", "E13"},
    {"hexadecimal time at minute 60", hexTime, "0C3C00", "E13"},
    {"hexadecimal time at second 60", hexTime, "0C1E3C", "E13"},
    {"hexadecimal time cut short", hexTime, "0C1", "E13"},
    {"hexadecimal date on day 32", hexDate, "200113", "E13"},
    {"hexadecimal date in month 13", hexDate, "010D13", "E13"},
    {"hexadecimal date on 30 February", hexDate, "1E0213", "E13"},
    {"hexadecimal date of 2029, no leap year", hexDate, "1D021D", "E13"},
};
// clang-format on

} // namespace

TEST(InputField, EachKindIsReadWholeOrRefused)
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
    EXPECT_THROW(DateField(QStringLiteral("32/01/2024"), date), AppError);
    EXPECT_EQ(date.Day, 9);
    EXPECT_THROW(DateField(QStringLiteral("00/00/0000"), date, UnsetDate::Refused), AppError)
        << "a date never set where the format writes none";
    EXPECT_TRUE(DateField(QStringLiteral("01.03.2024"), date, UnsetDate::Refused, QStringLiteral(".")))
        << "the separator of the computer that wrote the file";
    EXPECT_EQ(date.Month, 3);
}
