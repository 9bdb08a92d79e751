#include "AppError.h"
#include "LogModelTesting.h"
#include "clsLogInterval.h"
#include "clsLogShared.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::shared_ptr<clsLogShared> makeShared(qint16 mode)
{
    auto s = std::make_shared<clsLogShared>();
    s->setMode(mode);
    return s;
}

void setPair(clsValue &v, float asRead, float inUse)
{
    v.setValue(asRead);
    v.setCalcValue(inUse);
}

void expectPair(const clsValue &v, float asRead, float inUse, const QString &what)
{
    EXPECT_EQ(v.Value(), asRead) << qPrintable(what);
    EXPECT_EQ(v.CalcValue(), inUse) << qPrintable(what);
}

// The single values of an interval, by name.
struct SingleValue {
    const char *name;
    clsValue clsLogInterval::*member;
};
const SingleValue kSingleValues[] = {
    {"PeakA", &clsLogInterval::PeakA}, {"DoseA", &clsLogInterval::DoseA}, {"LepdA", &clsLogInterval::LepdA},
    {"SELA", &clsLogInterval::SELA},   {"Ltm3A", &clsLogInterval::Ltm3A}, {"Ltm5A", &clsLogInterval::Ltm5A},
    {"Pa2hA", &clsLogInterval::Pa2hA}, {"LeqB", &clsLogInterval::LeqB},   {"LminB", &clsLogInterval::LminB},
    {"LmaxB", &clsLogInterval::LmaxB}, {"PeakB", &clsLogInterval::PeakB}, {"SELB", &clsLogInterval::SELB},
    {"LepdB", &clsLogInterval::LepdB}, {"DoseB", &clsLogInterval::DoseB}, {"Pa2hB", &clsLogInterval::Pa2hB},
};

// Fills every member of a bound interval; the value in use differs from the value
// as read everywhere, and no two values are alike. All values are exact in floats.
void fill(clsLogInterval &it, float base)
{
    it.mLngInterval = qint32(base) + 1;
    it.mIntCriterion = qint16(base) + 2;
    it.mIntExchange = qint16(base) + 3;
    it.SampleDate.Day = 15;
    it.SampleDate.Month = 3;
    it.SampleDate.Year = 2024;
    it.SampleTime.setTime(QStringLiteral("13:45:30"));
    it.LminTimeA.setTime(QStringLiteral("13:46:01"));
    it.LmaxTimeA.setTime(QStringLiteral("13:47:02"));
    it.PeakTimeA.setTime(QStringLiteral("13:48:03"));
    float k = base;
    for (const SingleValue &s : kSingleValues) {
        setPair(it.*(s.member), k, k + 0.5f);
        k += 1;
    }
    for (int b = 0; b <= it.LastBand(); ++b) {
        setPair(it.LeqA(b), base + 100 + b, base + 100.25f + b);
        setPair(it.LminA(b), base + 200 + b, base + 200.25f + b);
        setPair(it.LmaxA(b), base + 300 + b, base + 300.25f + b);
        for (qint16 n = 1; n <= 10; ++n)
            setPair(it.LnA(n, b), base + 1000 + 40 * n + b, base + 1000.5f + 40 * n + b);
    }
    it.OverloadedA = true;
    it.OverloadedB = true;
}

void expectFilled(const clsLogInterval &it, float base, int last)
{
    EXPECT_EQ(it.mLngInterval, qint32(base) + 1);
    EXPECT_EQ(it.mIntCriterion, qint16(base) + 2);
    EXPECT_EQ(it.mIntExchange, qint16(base) + 3);
    EXPECT_EQ(it.SampleDate.Day, 15);
    EXPECT_EQ(it.SampleDate.Month, 3);
    EXPECT_EQ(it.SampleDate.Year, 2024);
    EXPECT_EQ(it.SampleTime.hh_mm_ss(), QStringLiteral("13:45:30"));
    EXPECT_EQ(it.LminTimeA.hh_mm_ss(), QStringLiteral("13:46:01"));
    EXPECT_EQ(it.LmaxTimeA.hh_mm_ss(), QStringLiteral("13:47:02"));
    EXPECT_EQ(it.PeakTimeA.hh_mm_ss(), QStringLiteral("13:48:03"));
    float k = base;
    for (const SingleValue &s : kSingleValues) {
        expectPair(it.*(s.member), k, k + 0.5f, QLatin1String(s.name));
        k += 1;
    }
    ASSERT_EQ(it.LastBand(), last);
    for (int b = 0; b <= last; ++b) {
        const QString band = QStringLiteral(" band %1").arg(b);
        expectPair(it.LeqA(b), base + 100 + b, base + 100.25f + b, QStringLiteral("Leq") + band);
        expectPair(it.LminA(b), base + 200 + b, base + 200.25f + b, QStringLiteral("Lmin") + band);
        expectPair(it.LmaxA(b), base + 300 + b, base + 300.25f + b, QStringLiteral("Lmax") + band);
        for (qint16 n = 1; n <= 10; ++n)
            expectPair(it.LnA(n, b), base + 1000 + 40 * n + b, base + 1000.5f + 40 * n + b,
                       QStringLiteral("Ln%1").arg(n) + band);
    }
    EXPECT_TRUE(it.OverloadedA);
    EXPECT_TRUE(it.OverloadedB);
}

class LogIntervalBandArrays : public ::testing::TestWithParam<qint16> {};

} // namespace

// ---------------------------------------------------------------------------
// Band arrays

TEST_P(LogIntervalBandArrays, ArraysCoverTheBandsOfTheModeAndNoMore)
{
    const qint16 mode = GetParam();
    const int last = clsLogShared::LastBandOfMode(mode);
    clsLogInterval it;
    it.Initialize(makeShared(mode));
    EXPECT_EQ(it.LastBand(), last);

    // Every band and Ln position is an element of its own.
    fill(it, 0);
    expectFilled(it, 0, last);

    struct Case { const char *what; std::function<void()> call; } cases[] = {
        {"LeqA(Last+1)", [&] { it.LeqA(last + 1); }},
        {"LminA(Last+1)", [&] { it.LminA(last + 1); }},
        {"LmaxA(Last+1)", [&] { it.LmaxA(last + 1); }},
        {"LeqA(-1)", [&] { it.LeqA(-1); }},
        {"LnA(1, Last+1)", [&] { it.LnA(1, last + 1); }},
        {"LnA(0, 0)", [&] { it.LnA(0, 0); }},
        {"LnA(11, 0)", [&] { it.LnA(11, 0); }},
        {"LnA(-1, 0)", [&] { it.LnA(-1, 0); }},
    };
    for (const Case &c : cases)
        expectError(c.call, ErrSubscript, QStringLiteral("mode %1 %2").arg(mode).arg(QLatin1String(c.what)));
    // Nothing was changed by the failing calls.
    expectFilled(it, 0, last);
}

INSTANTIATE_TEST_SUITE_P(LogIntervalModes, LogIntervalBandArrays,
                         ::testing::Values(clsLogShared::modeBroadband(), clsLogShared::modeFullOctave(),
                                           clsLogShared::modeThirdOctave()));

TEST(LogIntervalBands, NoBandBeforeTheArraysAreMade)
{
    clsLogInterval it;
    EXPECT_EQ(it.LastBand(), -1);
    expectError([&] { it.LeqA(0); }, ErrSubscript, QStringLiteral("LeqA"));
    expectError([&] { it.LnA(1, 0); }, ErrSubscript, QStringLiteral("LnA"));
    // The single values exist from the start, at 0.
    expectPair(it.PeakA, 0, 0, QStringLiteral("PeakA"));
    expectPair(it.Pa2hB, 0, 0, QStringLiteral("Pa2hB"));
    EXPECT_EQ(it.SampleTime.hh_mm_ss(), QStringLiteral("00:00:00"));
}

// An index is used as it is: one beyond the 16-bit range is no band at all and
// must not wrap round to a low band.
TEST(LogIntervalBands, IndexBeyondSixteenBitsIsNoBand)
{
    clsLogInterval it;
    it.Initialize(makeShared(clsLogShared::modeFullOctave()));
    for (int index : {65536, 65537, 65536 + 11, -65536})
        expectError([&] { it.LeqA(index); }, ErrSubscript, QStringLiteral("LeqA(%1)").arg(index));
    expectError([&] { it.LnA(1, 65536); }, ErrSubscript, QStringLiteral("LnA(1, 65536)"));
}

TEST(LogIntervalBands, LabelsSelectBandsOfTheLogsMode)
{
    struct Case { qint16 mode; const char *label; int band; } cases[] = {
        {clsLogShared::modeFullOctave(), "16", 1},
        {clsLogShared::modeFullOctave(), "1k", 7},
        {clsLogShared::modeFullOctave(), "16k", 11},
        {clsLogShared::modeFullOctave(), "1K", 0},      // labels compare exactly
        {clsLogShared::modeFullOctave(), "1000", 0},
        {clsLogShared::modeFullOctave(), "12.5", 0},    // a third-octave label only
        {clsLogShared::modeFullOctave(), "Last", 11},
        {clsLogShared::modeThirdOctave(), "20", 3},     // a text is a label, never an index
        {clsLogShared::modeThirdOctave(), "12.5", 1},
        {clsLogShared::modeThirdOctave(), "1k", 20},
        {clsLogShared::modeThirdOctave(), "20k", 33},
        {clsLogShared::modeThirdOctave(), "", 0},
        {clsLogShared::modeBroadband(), "1k", 0},
        {clsLogShared::modeBroadband(), "Last", 0},
    };
    for (const Case &c : cases) {
        clsLogInterval it;
        it.Initialize(makeShared(c.mode));
        const QString label = QString::fromLatin1(c.label);
        it.LeqA(label).setValue(77);
        it.LnA(4, label).setValue(66);
        EXPECT_EQ(it.LeqA(c.band).Value(), 77.0f) << c.mode << " '" << c.label << "'";
        EXPECT_EQ(it.LnA(4, c.band).Value(), 66.0f) << c.mode << " '" << c.label << "'";
        EXPECT_EQ(&it.LeqA(label), &it.LeqA(c.band));
    }
}

TEST(LogIntervalBands, GetterGivesTheStoredObject)
{
    clsLogInterval it;
    it.Initialize(makeShared(clsLogShared::modeFullOctave()));
    clsValue &first = it.LeqA(3);
    EXPECT_EQ(&first, &it.LeqA(3));
    first.setValue(81);
    first.setCalcValue(82);
    expectPair(it.LeqA(3), 81, 82, QStringLiteral("LeqA(3)"));
    expectPair(it.LminA(3), 0, 0, QStringLiteral("LminA(3)"));
    expectPair(it.LmaxA(3), 0, 0, QStringLiteral("LmaxA(3)"));
    expectPair(it.LnA(1, 3), 0, 0, QStringLiteral("LnA(1, 3)"));
}

// Initialize makes empty arrays for the mode at that time and leaves the single
// values, so a reused object keeps the previous interval's values until overwritten.
TEST(LogIntervalBands, InitializeDropsBandValuesOnlyAndFollowsTheMode)
{
    auto shared = makeShared(clsLogShared::modeFullOctave());
    clsLogInterval it;
    it.Initialize(shared);
    it.LeqA(11).setValue(70);
    it.LnA(10, 0).setValue(60);
    it.PeakA.setValue(120);
    it.mLngInterval = 60;

    shared->setMode(clsLogShared::modeThirdOctave());
    EXPECT_EQ(it.LastBand(), 11);   // arrays keep their size when the mode changes later
    expectError([&] { it.LeqA(12); }, ErrSubscript, QStringLiteral("LeqA(12) after the mode changed"));

    it.Initialize(shared);
    EXPECT_EQ(it.LastBand(), 33);
    expectPair(it.LeqA(11), 0, 0, QStringLiteral("LeqA(11)"));
    expectPair(it.LnA(10, 0), 0, 0, QStringLiteral("LnA(10, 0)"));
    expectPair(it.LeqA(33), 0, 0, QStringLiteral("LeqA(33)"));
    expectPair(it.PeakA, 120, 120, QStringLiteral("PeakA"));
    EXPECT_EQ(it.mLngInterval, 60);
}

// The interval refers to the log's settings: a change through one interval is a
// change of the log and of every interval bound to it.
TEST(LogIntervalShared, SettingsAreTheLogsOwn)
{
    auto shared = makeShared(clsLogShared::modeBroadband());
    clsLogInterval a, b;
    a.Initialize(shared);
    b.Initialize(shared);
    a.setMode(clsLogShared::modeFullOctave());
    a.setLocationType(clsLogShared::NoiseAtWorkLocation());
    a.setOctaveType(clsLogShared::ManualOctave());
    EXPECT_EQ(shared->Mode(), clsLogShared::modeFullOctave());
    EXPECT_EQ(b.Mode(), clsLogShared::modeFullOctave());
    EXPECT_EQ(b.LocationType(), QStringLiteral("IND"));
    EXPECT_EQ(b.OctaveType(), QStringLiteral("Manual"));
    EXPECT_EQ(b.e(QStringLiteral("1k")), 7);
    EXPECT_EQ(b.eStr(11), QStringLiteral("16k"));

    expectError([&] { b.setMode(3); }, ErrInvalidMode, QStringLiteral("mode 3"));
    EXPECT_EQ(a.Mode(), clsLogShared::modeFullOctave());

    clsLogInterval unbound;
    expectError([&] { unbound.Mode(); }, ErrInvalidCall, QStringLiteral("unbound Mode"));
}

// ---------------------------------------------------------------------------
// Copy

class LogIntervalCopy : public ::testing::Test {
protected:
    std::shared_ptr<clsLogShared> sourceShared = makeShared(clsLogShared::modeThirdOctave());
    std::shared_ptr<clsLogShared> targetShared = makeShared(clsLogShared::modeFullOctave());
    clsLogInterval source;
    clsLogInterval target;

    void SetUp() override
    {
        source.Initialize(sourceShared);
        fill(source, 10);
        source.isExcluded = true;
        source.InsName = QStringLiteral("source");
        source.FirmwareVersion = 2.5f;
        source.LeqA(5).FormatString = QStringLiteral("0.00");

        // A reused object that holds another interval.
        target.Initialize(targetShared);
        fill(target, 500);
        target.OverloadedA = false;
        target.OverloadedB = false;
        target.isExcluded = false;
        target.InsName = QStringLiteral("target");
        target.FirmwareVersion = 1.25f;
    }
};

TEST_F(LogIntervalCopy, CopiesTheWholeRecord)
{
    target.Copy(source, false);
    expectFilled(target, 10, 33);   // every value pair, date, times, flags, interval settings
    EXPECT_EQ(target.LeqA(5).FormatString, QStringLiteral("0.00"));
    // What is not part of an interval's record stays as it was.
    EXPECT_FALSE(target.isExcluded);
    EXPECT_EQ(target.InsName, QStringLiteral("target"));
    EXPECT_EQ(target.FirmwareVersion, 1.25f);
}

TEST_F(LogIntervalCopy, OverloadFlagsAreCopiedBothWays)
{
    for (bool a : {false, true}) {
        for (bool b : {false, true}) {
            source.OverloadedA = a;
            source.OverloadedB = b;
            target.OverloadedA = !a;
            target.OverloadedB = !b;
            target.Copy(source, false);
            EXPECT_EQ(target.OverloadedA, a);
            EXPECT_EQ(target.OverloadedB, b);
        }
    }
}

TEST_F(LogIntervalCopy, WithoutNewSharedBindsToTheOthersSettings)
{
    target.Copy(source, false);
    EXPECT_EQ(target.objLogShared, sourceShared);
    EXPECT_EQ(targetShared->Mode(), clsLogShared::modeFullOctave());
}

TEST_F(LogIntervalCopy, WithNewSharedCopiesTheSettingsIntoItsOwn)
{
    sourceShared->LocationType = clsLogShared::EnvironmentLocation();
    sourceShared->OctaveType = clsLogShared::LeqOctave();
    target.Copy(source, true);
    EXPECT_EQ(target.objLogShared, targetShared);
    EXPECT_EQ(targetShared->Mode(), clsLogShared::modeThirdOctave());
    EXPECT_EQ(targetShared->LocationType, QStringLiteral("ENV"));
    EXPECT_EQ(targetShared->OctaveType, QStringLiteral("Leq"));
    expectFilled(target, 10, 33);
}

// The arrays take the other interval's size, so a never-initialised object can be filled.
TEST_F(LogIntervalCopy, FillsAnIntervalThatWasNeverInitialised)
{
    clsLogInterval fresh;
    fresh.Copy(source, false);
    expectFilled(fresh, 10, 33);

    // Going the other way, the larger arrays are replaced by the smaller ones.
    clsLogInterval octave;
    octave.Initialize(targetShared);
    fill(octave, 40);
    source.Copy(octave, false);
    expectFilled(source, 40, 11);
    expectError([&] { source.LeqA(12); }, ErrSubscript, QStringLiteral("LeqA(12) after copying an octave interval"));
}

TEST_F(LogIntervalCopy, CopyIsIndependentOfItsSource)
{
    target.Copy(source, false);
    source.LeqA(0).setValue(1);
    source.LnA(10, 33).setValue(1);
    source.PeakA.setValue(1);
    source.Pa2hB.setValue(1);
    source.SampleDate.Day = 1;
    source.SampleTime.Hours = 1;
    expectFilled(target, 10, 33);
}

// ---------------------------------------------------------------------------
// read: one machine-log record

namespace {

struct ReadFixture {
    std::shared_ptr<clsLogShared> shared;
    clsLogInterval it;
    explicit ReadFixture(qint16 mode) : shared(makeShared(mode)) { it.Initialize(shared); }
};

// A record of the given fields, each ended by a comma and the line end.
QString record(const QStringList &fields, const QString &lineEnd)
{
    QString text;
    for (const QString &f : fields)
        text += f + QLatin1Char(',') + lineEnd;
    return text;
}

const QStringList kBroadband = {
    "13:45:30", "85.3", "60.5", "101.2", "130.7",           // time, Leq, Lmin, Lmax, peak
    "42.5", "999", "83.25", "888", "110.5", "90.75", "91.5", // dose, -, LEP,d, -, SEL, Ltm3, Ltm5
};
const QStringList kChannelB = {"71.5", "50.25", "95.5", "120.5"};

void expectBroadband(const clsLogInterval &it)
{
    EXPECT_EQ(it.SampleTime.hh_mm_ss(), QStringLiteral("13:45:30"));
    expectPair(it.LeqA(0), 85.3f, 85.3f, QStringLiteral("Leq"));
    expectPair(it.LminA(0), 60.5f, 60.5f, QStringLiteral("Lmin"));
    expectPair(it.LmaxA(0), 101.2f, 101.2f, QStringLiteral("Lmax"));
    expectPair(it.PeakA, 130.7f, 130.7f, QStringLiteral("Peak"));
    expectPair(it.DoseA, 42.5f, 42.5f, QStringLiteral("Dose"));
    expectPair(it.LepdA, 83.25f, 83.25f, QStringLiteral("LEP,d"));
    expectPair(it.SELA, 110.5f, 110.5f, QStringLiteral("SEL"));
    expectPair(it.Ltm3A, 90.75f, 90.75f, QStringLiteral("Ltm3"));
    expectPair(it.Ltm5A, 91.5f, 91.5f, QStringLiteral("Ltm5"));
}

} // namespace

TEST(LogIntervalRead, FieldCountDependsOnModeAndChannelBOnly)
{
    struct Case { qint16 mode; bool channelB; qint16 count; } cases[] = {
        {clsLogShared::modeBroadband(), false, 12},  {clsLogShared::modeBroadband(), true, 16},
        {clsLogShared::modeFullOctave(), false, 38}, {clsLogShared::modeFullOctave(), true, 42},
        {clsLogShared::modeThirdOctave(), false, 104}, {clsLogShared::modeThirdOctave(), true, 108},
    };
    for (const Case &c : cases) {
        // The first field is the interval's time.
        QStringList fields = {QStringLiteral("10:00:00")};
        for (int i = 1; i < c.count + 5; ++i)
            fields << QString::number(i + 1);
        for (const QString &text : {QString(), record(kBroadband, QStringLiteral("\n")),
                                    record(fields, QStringLiteral("\r\n")), QStringLiteral("10:00,2,3")}) {
            ReadFixture f(c.mode);
            EXPECT_EQ(f.it.read(text, QStringLiteral("\n"), c.channelB, true), c.count)
                << c.mode << " B " << c.channelB << " text length " << text.size();
            EXPECT_EQ(f.it.read(text, QStringLiteral("\n"), c.channelB, false), 0);
        }
    }
}

TEST(LogIntervalRead, FieldsEndedByCommaAndLineEnd)
{
    for (const QString &lineEnd : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        ReadFixture f(clsLogShared::modeBroadband());
        const QString text = record(kBroadband + kChannelB, lineEnd) + QStringLiteral("13:46:30,1,2,") + lineEnd;
        f.it.read(text, lineEnd, true, false);
        SCOPED_TRACE(lineEnd.size());
        expectBroadband(f.it);
        expectPair(f.it.LeqB, 71.5f, 71.5f, QStringLiteral("LeqB"));
        expectPair(f.it.LminB, 50.25f, 50.25f, QStringLiteral("LminB"));
        expectPair(f.it.LmaxB, 95.5f, 95.5f, QStringLiteral("LmaxB"));
        expectPair(f.it.PeakB, 120.5f, 120.5f, QStringLiteral("PeakB"));
    }
}

// A bare comma ends a field when no comma with a line end follows: the next field
// starts right after it, whatever the length of the line end.
TEST(LogIntervalRead, BareCommasEndFieldsWithoutLosingCharacters)
{
    struct Case { const char *what; QString text; QString lineEnd; } cases[] = {
        {"bare commas, LF", kBroadband.join(QLatin1Char(',')) + QLatin1Char(','), QStringLiteral("\n")},
        {"bare commas, CRLF", kBroadband.join(QLatin1Char(',')) + QLatin1Char(','), QStringLiteral("\r\n")},
        {"comma and CR only, CRLF", record(kBroadband, QStringLiteral("\r")), QStringLiteral("\r\n")},
        {"line end first, then bare commas",
         QStringLiteral("13:45:30,\r\n85.3,\r\n") + kBroadband.mid(2).join(QLatin1Char(',')) + QLatin1Char(','),
         QStringLiteral("\r\n")},
    };
    for (const Case &c : cases) {
        ReadFixture f(clsLogShared::modeBroadband());
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.it.read(c.text, c.lineEnd, false, true), 12);
        expectBroadband(f.it);
    }
}

TEST(LogIntervalRead, FullOctaveBandsComeHighestFirst)
{
    // time, then for Leq, Lmin and Lmax: overall, 16k ... 16 Hz; then peak
    QStringList fields{QStringLiteral("08:00:00")};
    for (int q = 1; q <= 3; ++q) {
        fields << QString::number(q * 100);
        for (int b = 11; b >= 1; --b)
            fields << QString::number(q * 100 + b);
    }
    fields << QStringLiteral("140");
    ReadFixture f(clsLogShared::modeFullOctave());
    f.it.DoseA.setValue(5);   // not part of a band record
    EXPECT_EQ(f.it.read(record(fields, QStringLiteral("\n")), QStringLiteral("\n"), false, true), 38);
    for (int b = 0; b <= 11; ++b) {
        EXPECT_EQ(f.it.LeqA(b).Value(), float(100 + b)) << b;
        EXPECT_EQ(f.it.LminA(b).Value(), float(200 + b)) << b;
        EXPECT_EQ(f.it.LmaxA(b).CalcValue(), float(300 + b)) << b;
    }
    EXPECT_EQ(f.it.LeqA(QStringLiteral("16k")).Value(), 111.0f);
    EXPECT_EQ(f.it.LeqA(QStringLiteral("16")).Value(), 101.0f);
    EXPECT_EQ(f.it.PeakA.Value(), 140.0f);
    EXPECT_EQ(f.it.DoseA.Value(), 5.0f);
}

// A field is its number, blanks around it aside; one with more than a number
// ("85.3dB", "6O.0" with a letter O, "8 5.3", "85,3" with the comma the logger
// never writes) was read as its first digits, and is refused.
TEST(LogIntervalRead, NumbersAreTheWholeField)
{
    struct Case { const char *field; bool read; float value; } cases[] = {
        {"85.3", true, 85.3f}, {"1E2", true, 100}, {" 7\t", true, 7}, {"-3.5", true, -3.5f}, {"+85.3", true, 85.3f},
        {"", true, 0}, {"0.1234567891", true, 0.1234567891f},
        {"85.3dB", false, 0}, {"6O.0", false, 0}, {"8 5.3", false, 0}, {"85,3", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        ReadFixture f(clsLogShared::modeBroadband());
        f.it.LeqA(0).setValue(50);
        QStringList fields = kBroadband;
        fields[1] = QLatin1String(c.field);
        if (!c.read) {
            qint32 failed = 0;
            try {
                f.it.read(record(fields, QStringLiteral("\n")), QStringLiteral("\n"), false, false, &failed);
                ADD_FAILURE() << "read";
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), ErrTypeMismatch);
            }
            EXPECT_EQ(failed, 2);
            continue;
        }
        f.it.read(record(fields, QStringLiteral("\n")), QStringLiteral("\n"), false, false);
        expectPair(f.it.LeqA(0), c.value, c.value, QStringLiteral("'%1'").arg(QLatin1String(c.field)));
        expectPair(f.it.LminA(0), 60.5f, 60.5f, QStringLiteral("field after '%1'").arg(QLatin1String(c.field)));
    }
}

// A value no level can hold is refused, and the reader learns which field it
// stood in; "1e999" was read as 0 and infinity and NaN as 0 without a word. So
// is a text that is no number ("abc" read as 0): some other line stands there.
TEST(LogIntervalRead, AValueNoLevelCanHoldIsAnOverflowAtItsField)
{
    for (const char *value : {"1e999", "inf", "-INF", "nan", "4e38", "1.#INF", "Infinity dB", "abc", "dB 85"}) {
        const bool text = std::string(value) == "abc" || std::string(value) == "dB 85" || std::string(value) == "Infinity dB";
        for (const int field : {1, 2, 7}) {
            SCOPED_TRACE(std::string(value) + " in field " + std::to_string(field + 1));
            ReadFixture f(clsLogShared::modeBroadband());
            QStringList fields = kBroadband;
            fields[field] = QLatin1String(value);
            qint32 failed = 0;
            try {
                f.it.read(record(fields, QStringLiteral("\n")), QStringLiteral("\n"), false, false, &failed);
                ADD_FAILURE() << "read";
            } catch (const AppError &e) {
                EXPECT_EQ(e.number(), text ? ErrTypeMismatch : ErrOverflow);
            }
            EXPECT_EQ(failed, field + 1);
        }
    }
}

// Fields past the last comma are empty: every value they would fill becomes 0,
// and text after the last comma is not a field.
TEST(LogIntervalRead, MissingFieldsReadAsZero)
{
    ReadFixture f(clsLogShared::modeBroadband());
    f.it.SampleTime.setTime(QStringLiteral("01:02:03"));
    for (const SingleValue &s : kSingleValues)
        setPair(f.it.*(s.member), 33, 34);
    f.it.LmaxA(0).setValue(33);
    f.it.LminA(0).setValue(33);

    EXPECT_EQ(f.it.read(QStringLiteral("13:45:30,\n85.3,\n60.5"), QStringLiteral("\n"), true, true), 16);
    EXPECT_EQ(f.it.SampleTime.hh_mm_ss(), QStringLiteral("13:45:30"));
    expectPair(f.it.LeqA(0), 85.3f, 85.3f, QStringLiteral("Leq"));
    expectPair(f.it.LminA(0), 0, 0, QStringLiteral("Lmin after the last comma"));
    expectPair(f.it.LmaxA(0), 0, 0, QStringLiteral("Lmax"));
    for (const char *name : {"PeakA", "DoseA", "LepdA", "SELA", "Ltm3A", "Ltm5A", "LeqB", "LminB", "LmaxB", "PeakB"})
        for (const SingleValue &s : kSingleValues)
            if (QLatin1String(s.name) == QLatin1String(name))
                expectPair(f.it.*(s.member), 0, 0, QString::fromLatin1(name));

    // An empty text leaves the start time as it was (it is no time) and zeroes the rest.
    f.it.LeqA(0).setValue(10);
    f.it.read(QString(), QStringLiteral("\n"), false, false);
    EXPECT_EQ(f.it.SampleTime.hh_mm_ss(), QStringLiteral("13:45:30"));
    expectPair(f.it.LeqA(0), 0, 0, QStringLiteral("Leq of an empty text"));
}

// read fills only the fields of the record; everything else keeps its value.
TEST(LogIntervalRead, LeavesWhatTheRecordDoesNotCarry)
{
    struct Case { qint16 mode; bool channelB; } cases[] = {
        {clsLogShared::modeBroadband(), false},
        {clsLogShared::modeFullOctave(), true},
        {clsLogShared::modeThirdOctave(), false},
    };
    for (const Case &c : cases) {
        ReadFixture f(c.mode);
        fill(f.it, 10);
        const int last = f.it.LastBand();
        f.it.read(QStringLiteral("23:59:59,1,1,1,"), QStringLiteral("\n"), c.channelB, false);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(f.it.SampleTime.hh_mm_ss(), QStringLiteral("23:59:59"));
        EXPECT_EQ(f.it.SampleDate.Year, 2024);
        EXPECT_EQ(f.it.LminTimeA.hh_mm_ss(), QStringLiteral("13:46:01"));
        EXPECT_EQ(f.it.LmaxTimeA.hh_mm_ss(), QStringLiteral("13:47:02"));
        EXPECT_EQ(f.it.PeakTimeA.hh_mm_ss(), QStringLiteral("13:48:03"));
        EXPECT_EQ(f.it.mLngInterval, 11);
        EXPECT_EQ(f.it.mIntCriterion, 12);
        EXPECT_EQ(f.it.mIntExchange, 13);
        EXPECT_TRUE(f.it.OverloadedA);
        EXPECT_TRUE(f.it.OverloadedB);
        for (int b = 0; b <= last; ++b)
            for (qint16 n = 1; n <= 10; ++n)
                ASSERT_EQ(f.it.LnA(n, b).CalcValue(), 1010.5f + 40 * n + b) << n << "/" << b;
        // Read as 0 (past the end of the text) or left alone, by mode and channel B.
        const bool broadband = c.mode == clsLogShared::modeBroadband();
        float k = 10;
        for (const SingleValue &s : kSingleValues) {
            const QString name = QString::fromLatin1(s.name);
            const bool readA = name == QLatin1String("PeakA")
                               || (broadband && !name.endsWith(QLatin1String("B"))
                                   && name != QLatin1String("Pa2hA"));
            const bool readB = c.channelB
                               && (name == QLatin1String("LeqB") || name == QLatin1String("LminB")
                                   || name == QLatin1String("LmaxB") || name == QLatin1String("PeakB"));
            if (readA || readB)
                expectPair(f.it.*(s.member), 0, 0, name + QStringLiteral(" (read)"));
            else
                expectPair(f.it.*(s.member), k, k + 0.5f, name + QStringLiteral(" (kept)"));
            k += 1;
        }
    }
}

// The bands are reached through the arrays made by Initialize: a mode changed
// afterwards needs a new Initialize.
TEST(LogIntervalRead, NeedsArraysForTheCurrentMode)
{
    ReadFixture f(clsLogShared::modeBroadband());
    f.shared->setMode(clsLogShared::modeFullOctave());
    expectError([&] { f.it.read(QStringLiteral("1:00:00,80,"), QStringLiteral("\n"), false, true); }, ErrSubscript,
                QStringLiteral("read with broadband arrays in full octave"));
    f.it.Initialize(f.shared);
    EXPECT_EQ(f.it.read(QStringLiteral("1:00:00,80,"), QStringLiteral("\n"), false, true), 38);
}
