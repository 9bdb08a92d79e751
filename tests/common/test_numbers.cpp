/*
 * Tests the number readers and writers: whole-text parsing, leading-number reading, file fields
 * that refuse values no field can hold, conversion to Single, rounding to whole numbers and to
 * decimals, shortest text with significant digits, and display patterns. Reading and writing
 * depend on the global separators gStrDecimalSep and gStrDateSep, so each test that needs
 * particular ones sets them through SeparatorScope. That scope puts the old separators back when
 * it ends, so no test leaks its separators into the next one. File fields and rounding report a
 * value no type can hold as error 6, and outcomeOf sorts that error by its text.
 */
#include "AppError.h"
#include "basNumbers.h"
#include "basShared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

// Runs a block with given separators and restores the previous ones.
struct SeparatorScope {
    // Member initializers run before the constructor body, so these hold the separators in force
    // before the scope changes them.
    QString dec = gStrDecimalSep, date = gStrDateSep;
    SeparatorScope(const char *d, const char *ds) { gStrDecimalSep = QLatin1String(d); gStrDateSep = QLatin1String(ds); }
    // Runs even when an ASSERT leaves the test early, so the next test starts with the separators
    // it had before.
    ~SeparatorScope() { gStrDecimalSep = dec; gStrDateSep = date; }
};

} // namespace

// The whole text must be one number. Blanks are allowed around it, along with one sign, an
// exponent and a point on either side of the digits. A unit suffix, inner blanks, hex, inf or nan,
// a doubled sign, or a comma while the separator is "." all fail.
TEST(NumbersParse, WhatCountsAsANumber)
{
    struct Case { const char *text; bool ok; double value; } cases[] = {
        {"85.25", true, 85.25}, {" -3 ", true, -3}, {"+4", true, 4}, {"1E-05", true, 1e-5},
        {"2.5e3", true, 2500}, {".5", true, 0.5}, {"5.", true, 5},
        {"", false, 0}, {" ", false, 0}, {"abc", false, 0}, {"3.75dB", false, 0}, {"1 2", false, 0},
        {"1.2.3", false, 0}, {"-", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0},
        {"1,5", false, 0}, {"+-4", false, 0}, {"-+4", false, 0}, {"+", false, 0},
    };
    SeparatorScope scope(".", "/");
    for (const Case &c : cases) {
        // The start value is -999, so a parse that reports success without writing the value shows
        // up as a mismatch.
        double v = -999;
        EXPECT_EQ(ParseNumber(QString::fromLatin1(c.text), &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumbersParse, LocaleSeparatorAlsoAccepted)
{
    SeparatorScope scope(",", ".");
    double v = 0;
    ASSERT_TRUE(ParseNumber(QStringLiteral("85,25"), &v));
    EXPECT_DOUBLE_EQ(v, 85.25);
    ASSERT_TRUE(ParseNumber(QStringLiteral("85.25"), &v));   // files keep "." whatever the locale
    EXPECT_DOUBLE_EQ(v, 85.25);
}

// ValLeading reads as much of the start as forms a number and skips blanks between digits, so " 1
// 2 3" gives 123. It stops at the first character that cannot continue the number: "12e" drops the
// bare exponent and gives 12. Text with no leading digits gives 0.
TEST(NumbersVal, LeadingNumber)
{
    struct Case { const char *text; double value; } cases[] = {
        {"3.75 dB", 3.75}, {"abc", 0}, {"", 0}, {" 1 2 3", 123}, {"-2.5e2x", -250},
        {"12e", 12}, {"7.", 7}, {".", 0}, {"+1.5", 1.5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ValLeading(QString::fromLatin1(c.text)), c.value) << c.text;
}

namespace {

// Error 6 of a number no field can hold, by what it is (a NaN was "Overflow").
enum Outcome { Number, NoNumber, TooLarge, Infinite, NotANumber };

// Checks that the error is ErrOverflow and tells the three error 6 texts apart. Any text other
// than the first two is counted as NotANumber, after an EXPECT that it reads exactly "6: Not a
// number".
Outcome outcomeOf(const AppError &e)
{
    EXPECT_EQ(e.number(), ErrOverflow);
    const QString text = e.text();
    if (text == QLatin1String("6: Number too large"))
        return TooLarge;
    if (text == QLatin1String("6: Infinite number"))
        return Infinite;
    EXPECT_EQ(text, QStringLiteral("6: Not a number"));
    return NotANumber;
}

} // namespace

// A number field of a file: a number, no number (the field's default), or a
// number no field can hold, which is refused as error 6 saying what it is rather
// than read as no number (and so as 0).
TEST(NumbersParse, FileFieldsRefuseNumbersNoFieldCanHold)
{
    // An underflow such as 1e-400 is no number, and so is a word that only begins like inf or nan
    // ("nancy", "information"). "0.000001e315" is 1e309 and too large, so the limit applies to the
    // value, not to the exponent written. So does the check on the digit string of over three
    // hundred characters.
    struct Case { const char *text; Outcome outcome; double value; } cases[] = {
        {"85.25", Number, 85.25},        {" -3 ", Number, -3},          {"1E+308", Number, 1e308},
        {"1e-400", NoNumber, 0},         {"abc", NoNumber, 0},          {"", NoNumber, 0},
        {"nancy", NoNumber, 0},          {"information", NoNumber, 0},  {"3.75dB", NoNumber, 0},
        {"1e400", TooLarge, 0},          {"-1e400", TooLarge, 0},       {"1.8e308", TooLarge, 0},
        {"0.000001e315", TooLarge, 0},   {"inf", Infinite, 0},          {"-inf", Infinite, 0},
        {"+INF", Infinite, 0},           {"Infinity", Infinite, 0},     {" -Infinity ", Infinite, 0},
        {"nan", NotANumber, 0},          {"NaN", NotANumber, 0},        {"-nan", NotANumber, 0},
        {"\xe2\x88\x9e", Infinite, 0},     {"-\xe2\x88\x9e", Infinite, 0},   {"\xe2\x88\x9e" "1", NoNumber, 0},
        {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         TooLarge, 0},
    };
    SeparatorScope scope(".", "/");
    for (const Case &c : cases) {
        // Each case is read twice: once as a QString and once as bytes with "." passed as the
        // separator. Both paths must give the same outcome.
        for (const bool wide : {false, true}) {
            double v = -999;
            Outcome outcome = NoNumber;
            try {
                const bool read = wide ? ParseFileNumber(QString::fromUtf8(c.text), &v)
                                       : ParseFileNumber(std::string_view(c.text), &v, QLatin1Char('.'));
                outcome = read ? Number : NoNumber;
            } catch (const AppError &e) {
                outcome = outcomeOf(e);
            }
            EXPECT_EQ(outcome, c.outcome) << c.text << (wide ? " (text)" : " (bytes)");
            // The value is compared only when a number was both expected and read. On any other
            // outcome, v holds nothing meaningful.
            if (c.outcome == Number && outcome == Number) {
                EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            }
        }
    }
}

// A value no Single holds, as every reader refuses a level: error 6 saying what
// it is.
TEST(NumbersSingle, AValueNoSingleHoldsSaysWhatItIs)
{
    // The largest float is about 3.4028e38, so ±3.4e38 convert and 4e38 is too large. A double far
    // beyond that, an infinity or a NaN is each reported as its own kind of error 6.
    struct Case { double value; Outcome outcome; } cases[] = {
        {3.4e38, Number},
        {-3.4e38, Number},
        {4e38, TooLarge},
        {-1e300, TooLarge},
        {std::numeric_limits<double>::infinity(), Infinite},
        {-std::numeric_limits<double>::infinity(), Infinite},
        {std::numeric_limits<double>::quiet_NaN(), NotANumber},
    };
    for (const Case &c : cases) {
        Outcome outcome = Number;
        try {
            EXPECT_FLOAT_EQ(SingleOf(c.value), float(c.value)) << c.value;
        } catch (const AppError &e) {
            outcome = outcomeOf(e);
        }
        EXPECT_EQ(outcome, c.outcome) << c.value;
    }
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2. 32767.4 fits, but
// 32767.5 rounds to the even 32768, which is beyond the 16-bit range and so is TooLarge.
TEST(NumbersRounding, WholeNumbersHalvesToEven)
{
    struct Case { double in; qint16 out; } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {32767.4, 32767}, {-32768.4, -32768},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundToInt16(c.in), c.out) << c.in;
    EXPECT_EQ(RoundToInt32(2147483647.0), 2147483647);
    // Beyond the type, error 6 says what the number is.
    const struct { std::function<void()> round; Outcome outcome; } beyond[] = {
        {[] { RoundToInt16(32767.5); }, TooLarge},
        {[] { RoundToInt16(-40000); }, TooLarge},
        {[] { RoundToInt16(std::nan("")); }, NotANumber},
        {[] { RoundToInt32(3e9); }, TooLarge},
        {[] { RoundToInt32(-std::numeric_limits<double>::infinity()); }, Infinite},
    };
    // A lambda that does not throw leaves the outcome as Number, which no case expects, so the
    // test fails.
    for (const auto &c : beyond) {
        Outcome outcome = Number;
        try {
            c.round();
        } catch (const AppError &e) {
            outcome = outcomeOf(e);
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

// Rounding works on the decimal text, not the binary value. 0.15, 1.005 and 2.675 are stored just
// below their halves, yet they round up to 0.2, 1.01 and 2.68. Ties go away from zero (-0.25 gives
// -0.3), 999.96 carries to 1000, and 1e20 stays as it is.
TEST(NumbersRounding, DecimalsHalvesAwayOnTheDecimalText)
{
    struct Case { double in; int decimals; double out; } cases[] = {
        {0.15, 1, 0.2}, {0.25, 1, 0.3}, {-0.25, 1, -0.3}, {1.005, 2, 1.01}, {2.675, 2, 2.68},
        {999.96, 1, 1000.0}, {0.04, 1, 0.0}, {0.06, 1, 0.1}, {0.0004, 1, 0.0}, {12345.5, 0, 12346},
        {-0.5, 0, -1}, {85.0, 1, 85.0}, {1e20, 2, 1e20},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundHalfAway(c.in, c.decimals), c.out) << c.in << " to " << c.decimals;
}

TEST(NumbersText, ShortestTextWithSignificantDigits)
{
    struct Case { double in; int digits; const char *out; } cases[] = {
        {85.25, 7, "85.25"}, {double(0.1f), 7, "0.1"}, {1e-5, 7, "1E-05"}, {0.0001, 7, "0.0001"},
        {12345678, 7, "1.234568E+07"}, {1234567, 7, "1234567"}, {-3.5, 7, "-3.5"}, {0, 7, "0"},
        {100, 7, "100"}, {1.0 / 3, 15, "0.333333333333333"}, {1e15, 15, "1E+15"},
        {123456789012345.0, 15, "123456789012345"}, {double(85.3f), 7, "85.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberText(c.in, c.digits), QLatin1String(c.out)) << c.in;
    // LocaleNumberText writes the locale separator, while NumberText always writes ".".
    SeparatorScope scope(",", ".");
    EXPECT_EQ(LocaleNumberText(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(NumberText(12.5), QStringLiteral("12.5"));
}

// The fast characters of the general form must be exactly what the C library's
// %.*g gives (with "E"): levels, doses and exposures of every size, the values a
// meter stores with one or two decimals, and random single-precision values.
TEST(NumbersText, GeneralCharsAreThoseOfTheCLibrary)
{
    // Compares the fast text with snprintf's %.*G, which is the reference. On a mismatch it prints
    // the value in hexfloat so the exact bits can be rebuilt, and it returns false so the callers
    // can count failures.
    const auto expectSame = [](double value, int digits) {
        char reference[64];
        std::snprintf(reference, sizeof reference, "%.*G", digits, value);
        char fast[64];
        const std::size_t length = GeneralNumberChars(value, digits, fast);
        const std::string got(fast, length);
        if (got != reference) {
            ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " (" << value << "), "
                          << digits << " digits: " << got << " instead of " << reference;
            return false;
        }
        return true;
    };
    int failures = 0;
    // Values with one or two decimals are passed through float, as a meter stores them;
    // thousandths stay double. Counting stops after ten failures to keep the output short.
    for (int k = -100000; k <= 100000 && failures < 10; ++k) {
        failures += !expectSame(double(float(k / 10.0)), 7);
        failures += !expectSame(double(float(k / 100.0)), 7);
        failures += !expectSame(k / 1000.0, 7);
    }
    // The fixed seed makes every run test the same random bit patterns. Each pattern is
    // reinterpreted as a float through memcpy, infinities and NaNs are skipped, and the digit
    // count cycles from 1 to 9 through i % 9.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 300000 && failures < 10; ++i) {
        std::uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (!std::isfinite(f))
            continue;
        failures += !expectSame(double(f), 7);
        failures += !expectSame(double(f), 1 + i % 9);
    }
    // Rounding ties and carries into the next power of ten.
    for (double v : {0.5, 2.5, 4194304.5, 9999999.5, 9999999.4, 99999.995, 0.00012345675, 1e-4, 9.99999e-5,
                     0.000099999996, 1e7, 123456789.0, -63.5, -0.001})
        for (int digits = 1; digits <= 9; ++digits)
            expectSame(v, digits);
}

// "#" is an optional digit and "0" a forced one. Integer digits beyond the pattern are still
// written (12345678 gives 12345678.0). A zero under "####" gives empty text, "%" multiplies by 100
// (0.523 gives 52.3 %), trailing text is kept, and -0.04 rounds to "0.0" with no sign. A pattern
// with no digit places comes back as it is.
TEST(NumbersPattern, DisplayPatterns)
{
    struct Case { double v; const char *pattern; const char *out; } cases[] = {
        {0, "##0.0", "0.0"}, {85.25, "##0.0", "85.3"}, {-85.25, "##0.0", "-85.3"}, {1000, "##0.0", "1000.0"},
        {1500.4, "####", "1500"}, {0, "####", ""}, {0.4, "####", ""}, {12345678, "##0.0", "12345678.0"},
        {0.523, "##0.0 %", "52.3 %"}, {85.04, "##0.0 dB", "85.0 dB"}, {7, "000", "007"},
        {1.5, "0.0#", "1.5"}, {1.567, "0.0#", "1.57"}, {-0.04, "0.0", "0.0"}, {2.5, "0", "3"},
        {0.15, "0.0", "0.2"}, {5, "abc", "abc"},
    };
    SeparatorScope scope(".", "/");
    for (const Case &c : cases)
        EXPECT_EQ(FormatPattern(c.v, QLatin1String(c.pattern)), QLatin1String(c.out)) << c.v << " " << c.pattern;
    // Nested inside the first scope; it restores "." and "/" first, and the outer scope then
    // restores the originals.
    SeparatorScope comma(",", ".");
    EXPECT_EQ(FormatPattern(85.25, QStringLiteral("##0.0")), QStringLiteral("85,3"));
}
