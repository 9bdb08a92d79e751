// The field readers of the meters' hexadecimal replies.

#include "TextFamilyTesting.h"   // for the printers of texts and bytes

#include "AppError.h"
#include "TextProtocol.h"
#include "clsDate.h"
#include "clsTime.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <functional>

using texttest::LocaleGuard;

namespace {

qint64 ErrorNumberOf(const std::function<void()> &call, QString *description = nullptr)
{
    try {
        call();
    } catch (const AppError &e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

// A meter's reply of this text, framed as a record (ETX right after the text).
QByteArray Framed(const QByteArray &text)
{
    return "\x02" + QByteArray::number(text.size(), 16).toUpper().rightJustified(4, '0') + text + "\x03";
}

ReplyPayload RecordOf(const QByteArray &command, const QByteArray &text)
{
    return ReplyPayload::OfFrame(command, Framed(text), TextFrame{1});
}

} // namespace

TEST(HexPairToValue, DecodesBothPairOrdersAndScales)
{
    const struct {
        const char *text;
        qint16 scale;
        bool firstHigh;
        float expected;
    } cases[] = {
        {"092D", 100, true, 94.5f},
        {"0385", 256, true, 90.1f},
        {"2D09", 100, false, 94.5f},
        {"8503", 256, false, 90.1f},
        {"FFFF", 256, true, float((255.0 * 256 + 255) / 10)},
        {"FFFF", 100, true, float((255.0 * 100 + 255) / 10)},
        {"ffff", 256, true, float((255.0 * 256 + 255) / 10)},
        {"", 256, true, 0.0f},
        {"0000", 100, false, 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(HexPairToValue(QString::fromLatin1(c.text), c.scale, c.firstHigh), c.expected)
            << c.text << " scale " << c.scale << (c.firstHigh ? " first high" : " second high");
}

TEST(HexPairToValue, CharactersThatAreNotHexadecimalAreATypeMismatch)
{
    for (const char *text : {"0G2D", "09 D", "-12D", "09.5"})
        EXPECT_EQ(ErrorNumberOf([&] { HexPairToValue(QString::fromLatin1(text), 100, true); }), ErrTypeMismatch)
            << text;
}

TEST(TextProtocol, LogIndexesAndEntryCounts)
{
    EXPECT_EQ(HexIndex(2), "0002");
    EXPECT_EQ(HexIndex(0x1AB), "01AB");
    EXPECT_EQ(HexIndex(-1), "FFFF");

    // Halves go to the even number: 27 / 18 = 1.5 gives 2, 45 / 18 = 2.5 gives 2.
    const struct {
        qsizetype length, size;
        qint32 count;
    } cases[] = {{36, 18, 2}, {27, 18, 2}, {45, 18, 2}, {63, 18, 4}, {8, 18, 0}, {0, 18, 0}, {39, 13, 3}, {26, 13, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(EntryCount(c.length, c.size), c.count) << c.length << " / " << c.size;
}

TEST(TextProtocol, PayloadLosesExactlyItsFrameAndPadding)
{
    const QByteArray reply("\x02" "0005" "SER42" "   " "0\x03");
    EXPECT_EQ(ReplyPayload::OfFrame("05", reply, TextFrame{2, true}).bytes(), "SER42");
    EXPECT_EQ(ReplyPayload::OfFrame("03", QByteArray("\x02" "0005" "SER42" "0\x03"), TextFrame{2}).bytes(), "SER42");
    // A text longer than four digits can count: the digits give its length's last four.
    const QByteArray longText(0x10003, 'A');
    EXPECT_EQ(ReplyPayload::OfFrame("01", "\x02" "0003" + longText + "00\x03", TextFrame{3}).size(), 0x10003);

    QString description;
    EXPECT_EQ(ErrorNumberOf([] { ReplyPayload::OfFrame("01", QByteArray("\x02" "00", 3), TextFrame{3}); }, &description),
              ErrInvalidCall);
    EXPECT_TRUE(description.contains(QLatin1String("\"01\""))) << description.toStdString();
}

// A reply is taken only when its text is exactly as long as its frame says: a
// character more or less inside it moves every field after it.
TEST(TextProtocol, AFrameMustHoldExactlyItsLength)
{
    const struct {
        const char *name;
        QByteArray reply;
        TextFrame frame;
        const char *problem;   // none: whole
    } cases[] = {
        {"whole", "\x02" "0004" "ABCD" "00\x03", {3}, nullptr},
        {"a character more", "\x02" "0004" "ABCDE" "00\x03", {3}, "it holds more than its length of 4 characters"},
        {"a character less", "\x02" "0004" "ABC" "00\x03", {3}, "its length of 4 characters is more than it holds"},
        {"without its end", "\x02" "0004" "ABCD" "00", {3}, "it does not end with ETX"},
        {"blanks where none pad it", "\x02" "0004" "ABCD" " 0\x03", {2}, "it holds more than its length of 4 characters"},
        {"blanks that pad it", "\x02" "0004" "ABCD" "   0\x03", {2, true}, nullptr},
        {"no blank between text and trailer", "\x02" "0004" "ABCDx" "0\x03", {2, true},
         "it holds more than its length of 4 characters"},
        {"a character lost before the blanks", "\x02" "0004" "ABC" "   0\x03", {2, true},
         "its length of 4 characters is more than it holds"},
        {"no length digits", "\x02" "00G4" "ABCD" "\x03", {1}, "it does not begin with STX and four hexadecimal digits"},
        {"shorter than its trailer", "\x02" "0000" "\x03", {3}, "the reply holds 6 bytes where its frame needs 8"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextFrameProblem(c.reply, c.frame), c.problem ? QString::fromLatin1(c.problem) : QString()) << c.name;
}

TEST(TextProtocol, NumericFieldsOfAPayload)
{
    const ReplyPayload p = RecordOf("x", "8000FFFF12.50 7.5x1,25");
    // Counts are unsigned: 8000 is 32768 intervals, not a negative number.
    EXPECT_EQ(p.unsignedHex(1, 4), 32768u);
    EXPECT_EQ(p.unsignedHex(5, 4), 65535u);
    EXPECT_EQ(p.signedHex16(1), -32768);
    EXPECT_EQ(p.signedHex16(5), -1);
    EXPECT_EQ(p.unsignedHex(100, 4), 0u) << "a field past the end reads as 0";
    EXPECT_EQ(ErrorNumberOf([&] { p.unsignedHex(10, 4); }), ErrTypeMismatch);

    // Decimal fields use "." whatever the computer's locale says.
    for (const char *name : {"de_DE", "fr_FR", "en_US"}) {
        LocaleGuard locale{QLocale(QString::fromLatin1(name))};
        EXPECT_FLOAT_EQ(p.decimal(9, 5), 12.5f) << name;
        EXPECT_FLOAT_EQ(p.decimal(14, 4), 7.5f) << name;
        EXPECT_EQ(ErrorNumberOf([&] { p.decimal(19, 4); }), ErrTypeMismatch) << name << ": 1,25";
    }
}

// A level a meter sends that no level can hold is refused as error 6 that says
// what the number is and where it stood, never read as 0 or taken for a mere
// non-number.
TEST(TextProtocol, ALevelNoSingleCanHoldIsAnOverflow)
{
    const ReplyPayload p = RecordOf("x", "  nan  inf-INF 1e99 3e38 4e38");
    const struct {
        qsizetype from, length;
        const char *what;   // none: a level
    } cases[] = {{1, 5, "Not a number"},     {6, 5, "Infinite number"},  {11, 4, "Infinite number"},
                 {15, 5, "Number too large"}, {20, 5, nullptr},           {25, 5, "Number too large"}};
    for (const auto &c : cases) {
        QString description;
        const qint64 error = ErrorNumberOf([&] { p.decimal(c.from, c.length); }, &description);
        EXPECT_EQ(error, c.what ? qint64(ErrOverflow) : qint64(0)) << c.from << ": " << description.toStdString();
        if (c.what) {
            EXPECT_TRUE(description.startsWith(QLatin1String(c.what) + QStringLiteral(": \"")))
                << description.toStdString();
            EXPECT_TRUE(description.contains(QStringLiteral("character %1").arg(c.from))) << description.toStdString();
        }
    }
    // A flag counts by the number its text begins with: these words begin with none.
    EXPECT_EQ(p.leadingNumber(6, 5), 0.0) << "inf";
    EXPECT_EQ(p.leadingNumber(1, 5), 0.0) << "nan";
}

// A reply's fields against the damages a reply brings: a letter after the
// digits, "1.#INF", a fraction, a no-break space or a blank more around the
// value (a reply cut short is refused by its frame, above). A level, a count or
// a decimal is read whole or refused naming where it stood; a flag, a code, a
// time and a date are read as the meters' fields read, never refused: the flag
// by its numeric value, a code the program does not name left unset, a time
// part out of range as 0 and a date that is none as no date.
TEST(TextProtocol, EachFieldIsReadAsTheMetersFieldsRead)
{
    const auto read = [](const char *text, const std::function<QString(const ReplyPayload &)> &field) {
        const ReplyPayload p = RecordOf("02000100", QByteArray(text));
        try {
            return field(p);
        } catch (const AppError &e) {
            return QStringLiteral("E%1").arg(e.number());
        }
    };
    using P = const ReplyPayload &;
    const auto level = [](P p) { return QString::number(p.value(1, 256, true)); };
    const auto count = [](P p) { return QString::number(p.unsignedHex(1, 4)); };
    const auto decimal = [](P p) { return QString::number(p.decimal(1, 5)); };
    const auto flag = [](P p) { return QString::number(p.leadingNumber(1, 2)); };
    const auto weighting = [](P p) { return QString::number(p.code(1, 2, {"00", "01", "02"})); };
    const auto time = [](P p) {
        clsTime t;
        p.time(1, 6, t);
        return t.hh_mm_ss();
    };
    const auto date = [](P p) {
        clsDate d;
        p.date(1, d);
        return d.IsSet() ? d.FileText() : QStringLiteral("none");
    };
    const struct {
        const char *what;
        const char *text;
        std::function<QString(P)> field;
        const char *expected;
    } cases[] = {
        {"a level", "1A2B", level, "669.9"},
        {"a count", "00A5", count, "165"},
        {"a decimal", "12.50", decimal, "12.5"},
        {"an overload flag", "01", flag, "1"},
        {"a weighting code", "02", weighting, "2"},
        {"a weighting code the program does not name", "05", weighting, "-1"},
        {"a time", "0C1E2D", time, "12:30:45"},
        {"a date", "1F0C13", date, "31/12/2019"},
        {"a date never set", "000000", date, "none"},
        // A letter after the digits.
        {"a level", "1A2G", level, "E13"},
        {"a count", "00AX", count, "E13"},
        {"a decimal", "12.5x", decimal, "E13"},
        {"an overload flag", "6O", flag, "6"},
        {"an overload flag of letters", "AB", flag, "0"},
        {"a weighting code", "0G", weighting, "-1"},
        {"a time", "0C1G2D", time, "12:01:45"},
        {"a date", "1F0C1O", date, "31/12/2001"},
        // Infinity or NaN.
        {"a decimal", "  inf", decimal, "E6"},
        {"a decimal", "1.#IN", decimal, "E13"},
        // A fraction.
        {"an overload flag", ".5", flag, "0.5"},
        // A time or date no clock or calendar has.
        {"a time at hour 24", "181E2D", time, "00:30:45"},
        {"a time at minute 60", "0C3C00", time, "12:00:00"},
        {"a time at second 60", "0C1E3C", time, "12:30:00"},
        {"an erased time", "FFFFFF", time, "00:00:00"},
        {"a date on day 32", "200113", date, "none"},
        {"a date in month 13", "010D13", date, "none"},
        {"a date on 30 February", "1E0213", date, "none"},
        {"an erased date", "FFFFFF", date, "none"},
        // A no-break space or a blank more around the value.
        {"a decimal", " 0.75", decimal, "0.75"},
        {"a decimal", "0.75\xa0", decimal, "0.75"},
        {"an overload flag", " 1", flag, "1"},
        {"an overload flag", "1\xa0", flag, "1"},
        {"a weighting code", " 1", weighting, "-1"},
        // A blank more inside a field of fixed width: a level's is a digit lost;
        // a time's part reads the digits it begins with, " C" none, hour 0.
        {"a level", " 1A2", level, "E13"},
        {"a time", " C1E2D", time, "00:30:45"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ": \"" << c.text << "\"");
        EXPECT_EQ(read(c.text, c.field), QString::fromLatin1(c.expected));
    }
}

TEST(TextProtocol, ErrorsSayWhereTheReplyWasWrong)
{
    const ReplyPayload p = RecordOf("02000100", "ABCD0G2D");
    const ReplyPayload entry = p.entry(1, 4);
    QString description;
    EXPECT_EQ(ErrorNumberOf([&] { entry.value(1, 100, true); }, &description), ErrTypeMismatch);
    EXPECT_TRUE(description.contains(QLatin1String("\"0G2D\""))) << description.toStdString();
    EXPECT_TRUE(description.contains(QLatin1String("character 5"))) << "position within the whole payload: "
                                                                    << description.toStdString();
    EXPECT_TRUE(description.contains(QLatin1String("02000100"))) << description.toStdString();
}

// A time or date field is read where it stands in the payload, each part by the
// hexadecimal digits it begins with: one that is no digit ends the part.
TEST(TextProtocol, ATimeOrDateIsReadWhereItStands)
{
    const ReplyPayload p = RecordOf("02000100", "0C1E2D1F0C130C1G2D1F0C1O");
    clsTime time;
    p.time(1, 6, time);
    EXPECT_EQ(time.hh_mm_ss(), QStringLiteral("12:30:45"));
    clsDate date;
    p.date(7, date);
    EXPECT_EQ(date.FileText(), QStringLiteral("31/12/2019"));
    p.time(13, 6, time);
    EXPECT_EQ(time.hh_mm_ss(), QStringLiteral("12:01:45"));
    p.date(19, date);
    EXPECT_EQ(date.FileText(), QStringLiteral("31/12/2001"));
}
