/*
 * Tests clsValue, which holds a value alongside a calculated value and a format string, and
 * clsLogShared, which maps band labels to indexes depending on its mode. A Format call picks which
 * value to show, chooses a pattern when none is given, and can blank a zero. In these tests
 * setValue also sets the calculated value, so each test sets the value before the calculated
 * value.
 */
#include "AppError.h"
#include "basShared.h"
#include "clsLogShared.h"
#include "clsValue.h"

#include <gtest/gtest.h>

namespace {

// Order matters here: setValue also overwrites the calculated value, so setCalcValue must come
// second to keep the two values different.
clsValue makeValue(float value, float calc)
{
    clsValue v;
    v.setValue(value);
    v.setCalcValue(calc);
    return v;
}

} // namespace

// With original set, Value is shown; otherwise CalcValue is shown. An empty pattern becomes
// "##0.0", or "####" above 1000 (1000 gives "1000.0", 1500.4 gives "1500", -2000 keeps "##0.0").
// In the 80/1500 case the calculated 1500 picks "####" while 80 is shown. Blanking empties a shown
// zero.
TEST(ValueFormat, PatternChoiceAndBlanking)
{
    struct Case {
        float value, calc;
        bool blank, original;
        const char *pattern, *out;
    } cases[] = {
        {0, 0, false, false, "", "0.0"},
        {0, 0, true, false, "", ""},
        {1000, 1000, false, false, "", "1000.0"},
        {1500.4f, 1500.4f, false, false, "", "1500"},
        {999.96f, 999.96f, false, false, "", "1000.0"},
        {80, 1500, false, true, "", "80"},                   // "####" chosen by the value in use
        {-2000, -2000, false, false, "", "-2000.0"},
        {52.3f, 52.3f, false, false, "##0.0 %", "52.3 %"},
        {0, 0, true, false, "##0.0 %", ""},
        {2500, 2500, false, false, "##0.0", "2500.0"},      // a caller's pattern is used as given
        {85, 86, false, true, "", "85.0"},
        {85, 86, false, false, "", "86.0"},
        {0, 86, true, true, "", ""},                          // blanking looks at the value shown
    };
    // The global separator is saved and put back by hand. Only EXPECTs run in between, so the
    // restore is always reached.
    const QString saved = gStrDecimalSep;
    gStrDecimalSep = QStringLiteral(".");
    for (const Case &c : cases) {
        const clsValue v = makeValue(c.value, c.calc);
        EXPECT_EQ(v.Format(c.blank, c.original, QLatin1String(c.pattern)), QLatin1String(c.out))
            << c.value << "/" << c.calc << " '" << c.pattern << "'";
    }
    gStrDecimalSep = saved;
}

// Copy carries Value, CalcValue and FormatString. A later setValue(70) also resets the copy's
// CalcValue to 70.
TEST(ValueFields, SettingAndCopying)
{
    clsValue v;
    v.setValue(85);
    v.setCalcValue(86);
    EXPECT_EQ(v.Value(), 85.0f);
    EXPECT_EQ(v.CalcValue(), 86.0f);
    v.FormatString = QStringLiteral("0.00");
    clsValue copy;
    copy.Copy(v);
    EXPECT_EQ(copy.Value(), 85.0f);
    EXPECT_EQ(copy.CalcValue(), 86.0f);
    EXPECT_EQ(copy.FormatString, QStringLiteral("0.00"));
    copy.setValue(70);
    EXPECT_EQ(copy.CalcValue(), 70.0f);
}

// Mode 1 has octave bands from "16" at 1 to "16k" at 11, and mode 2 has third-octave bands from
// "12.5" at 1 to "20k" at 33. Mode 0, an unknown label, a wrong case ("1K") or "1000" gives 0. A
// BandKey built from a label must agree with e, while one built from a number is taken as the
// index itself.
TEST(LogSharedBands, LabelsAndIndexes)
{
    struct Case { qint16 mode; const char *label; qint16 index; } cases[] = {
        {1, "1k", 7}, {2, "1k", 20}, {0, "1k", 0},
        {1, "Last", 11}, {2, "Last", 33}, {0, "Last", 0},
        {1, "16", 1}, {2, "16", 2}, {2, "12.5", 1}, {2, "20k", 33}, {1, "16k", 11},
        {1, "1K", 0}, {2, "1000", 0}, {2, "20", 3}, {1, "20", 0}, {2, "", 0},
    };
    clsLogShared s;
    for (const Case &c : cases) {
        s.setMode(c.mode);
        EXPECT_EQ(s.e(QLatin1String(c.label)), c.index) << "mode " << c.mode << " " << c.label;
        EXPECT_EQ(BandKey(QLatin1String(c.label)).index(s), c.index);
    }
    s.setMode(2);
    EXPECT_EQ(BandKey(20).index(s), 20);   // a number is an index, not a label
}

// eStr is the inverse of e for every index from 1 to LastBand. Index 0 and LastBand + 1 give empty
// text, so index 12 is empty in mode 1 but "160" in mode 2.
TEST(LogSharedBands, LabelOfEveryIndexRoundTrips)
{
    clsLogShared s;
    for (qint16 mode : {1, 2}) {
        s.setMode(mode);
        for (qint16 i = 1; i <= s.LastBand(); ++i)
            EXPECT_EQ(s.e(s.eStr(i)), i);
        EXPECT_EQ(s.eStr(0), QString());
        EXPECT_EQ(s.eStr(s.LastBand() + 1), QString());
    }
    s.setMode(1);
    EXPECT_EQ(s.eStr(12), QString());
    s.setMode(2);
    EXPECT_EQ(s.eStr(12), QStringLiteral("160"));
    EXPECT_EQ(s.eStr(33), QStringLiteral("20k"));
    s.setMode(0);
    EXPECT_EQ(s.eStr(1), QString());
}

// Modes 0 to 2 are accepted. Mode 3 raises ErrInvalidMode and leaves the mode at its default of 0,
// and -1 is refused too.
TEST(LogSharedMode, InvalidModeIsRefused)
{
    clsLogShared s;
    EXPECT_EQ(s.Mode(), 0);
    try {
        s.setMode(3);
        FAIL() << "mode 3 accepted";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrInvalidMode);
    }
    EXPECT_EQ(s.Mode(), 0);
    EXPECT_THROW(s.setMode(-1), AppError);
}

// Copy carries the mode, LocationType and OctaveType. The named constants stand for "IND" and
// "Leq".
TEST(LogSharedMode, CopyTakesAllThree)
{
    clsLogShared a;
    a.setMode(2);
    a.LocationType = clsLogShared::NoiseAtWorkLocation();
    a.OctaveType = clsLogShared::LeqOctave();
    clsLogShared b;
    b.Copy(a);
    EXPECT_EQ(b.Mode(), 2);
    EXPECT_EQ(b.LocationType, QStringLiteral("IND"));
    EXPECT_EQ(b.OctaveType, QStringLiteral("Leq"));
}
