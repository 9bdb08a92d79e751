// The measurement log as an object: its fields and their start values, the band
// and Ln stores behind the mode, the weightings and texts, the location rules,
// the Ln validity rules, and the parameter captions built from a log.

#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "AppError.h"
#include "LogModelTesting.h"
#include "QtPrinters.h"
#include "basCaptions.h"
#include "basModelRules.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsLogOptions.h"
#include "clsOptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <ostream>

namespace {

// Passed as the band text to mean no band: in the caption tests it adds no band part, whereas a
// label such as 1k adds " 1k Hz".
const QString kNoBand = QStringLiteral("\u00ac");

// Checks both halves of a clsValue, the value as read (Value) and the value in use (CalcValue);
// what names the value in the failure message.
void expectPair(const clsValue &v, float asRead, float inUse, const QString &what)
{
    EXPECT_EQ(v.Value(), asRead) << qPrintable(what);
    EXPECT_EQ(v.CalcValue(), inUse) << qPrintable(what);
}

// Intervals of one minute from 08:00, for the rules that read the log's length.
void addMinuteIntervals(clsLog &log, int n)
{
    // Each interval is bound to the log's shared settings before it is added. Its time steps by 60
    // s from 8*3600 = 28800 s, matching the Interval of 60 set afterwards.
    for (int i = 0; i < n; ++i) {
        clsLogInterval item;
        item.Initialize(log.objLogShared);
        item.SampleTime.setTimeFromSeconds(8 * 3600 + 60 * i);
        log.LogIntervals.Add(item);
    }
    log.Interval = 60;
}

// Every test runs with the branding and the caption texts of the program loaded.
class LogTestBase : public ::testing::Test {
protected:
    // InitFirm and LoadCaptionGlobals set state for the whole program, and TearDown resets the
    // branding so that each test starts from the same state.
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
    }
    void TearDown() override { ResetBranding(); }
};

// These empty subclasses only sort the tests into separate suite names; they all share the base
// set-up.
class LogFields : public LogTestBase {};
class LogFieldsBands : public LogTestBase {};
class LogFieldsTexts : public LogTestBase {};
class LogFieldsLocation : public LogTestBase {};

// The single values of channel A, reached through their getters.
struct SingleValue {
    const char *name;
    // get returns a reference, so tests can both compare addresses and write through it.
    clsValue &(*get)(clsLog &);
};
// Besides the channel-A getters, the table also holds the channel-B values, which are reached as
// public fields; the tests treat every entry the same way.
const SingleValue kSingleValuesA[] = {
    {"PeakCumA", [](clsLog &l) -> clsValue & { return l.PeakCumA(); }},
    {"DoseETCumA", [](clsLog &l) -> clsValue & { return l.DoseETCumA(); }},
    {"DoseMTCumA", [](clsLog &l) -> clsValue & { return l.DoseMTCumA(); }},
    {"DoseHourA", [](clsLog &l) -> clsValue & { return l.DoseHourA(); }},
    {"LepdETCumA", [](clsLog &l) -> clsValue & { return l.LepdETCumA(); }},
    {"LepdMTCumA", [](clsLog &l) -> clsValue & { return l.LepdMTCumA(); }},
    {"SELCumA", [](clsLog &l) -> clsValue & { return l.SELCumA(); }},
    {"Pa2hCumA", [](clsLog &l) -> clsValue & { return l.Pa2hCumA(); }},
    {"LAvgCumA", [](clsLog &l) -> clsValue & { return l.LAvgCumA(); }},
    {"TWACumA", [](clsLog &l) -> clsValue & { return l.TWACumA(); }},
    {"Ltm3CumA", [](clsLog &l) -> clsValue & { return l.Ltm3CumA(); }},
    {"Ltm5CumA", [](clsLog &l) -> clsValue & { return l.Ltm5CumA(); }},
    {"LeqCumB", [](clsLog &l) -> clsValue & { return l.LeqCumB; }},
    {"LminCumB", [](clsLog &l) -> clsValue & { return l.LminCumB; }},
    {"LmaxCumB", [](clsLog &l) -> clsValue & { return l.LmaxCumB; }},
    {"PeakCumB", [](clsLog &l) -> clsValue & { return l.PeakCumB; }},
    {"DoseETCumB", [](clsLog &l) -> clsValue & { return l.DoseETCumB; }},
    {"DoseMTCumB", [](clsLog &l) -> clsValue & { return l.DoseMTCumB; }},
    {"LepdETCumB", [](clsLog &l) -> clsValue & { return l.LepdETCumB; }},
    {"LepdMTCumB", [](clsLog &l) -> clsValue & { return l.LepdMTCumB; }},
    {"SELCumB", [](clsLog &l) -> clsValue & { return l.SELCumB; }},
    {"DoseHourB", [](clsLog &l) -> clsValue & { return l.DoseHourB; }},
    {"Pa2hCumB", [](clsLog &l) -> clsValue & { return l.Pa2hCumB; }},
};

} // namespace

// ---------------------------------------------------------------------------
// A new log

TEST_F(LogFields, NewLogStartValues)
{
    clsLog log;
    EXPECT_EQ(log.Criterion, 90);
    EXPECT_EQ(log.Exchange, 3);
    EXPECT_EQ(log.Mode(), clsLog::modeBroadband());
    EXPECT_FALSE(log.IsOctaveLog());
    EXPECT_EQ(log.ModeText(), QStringLiteral("Broadband"));
    EXPECT_EQ(log.LocationType(), QString());
    EXPECT_EQ(log.TestLocationType(), QString());
    EXPECT_EQ(log.OctaveType(), QString());
    EXPECT_EQ(log.LeqTextA(), QStringLiteral("Leq"));
    // Channel A's Leq caption has no weighting letter while its weighting is empty, and channel
    // B's caption is empty because channel B starts off.
    EXPECT_EQ(log.LeqTextB(), QString());
    EXPECT_EQ(log.IsLnNumbersOnText(), QStringLiteral("No"));
    EXPECT_EQ(log.IsLoggingOverLoadedText(), QStringLiteral("No"));
    for (const QString &w : {log.FreqWeightA(), log.TimeWeightA(), log.FreqWeightB(), log.TimeWeightB()})
        EXPECT_EQ(w, QString());

    EXPECT_EQ(log.Interval, 0);
    EXPECT_EQ(log.MeasurementTimeFromInstrument, 0);
    EXPECT_EQ(log.SampleCount, 0);
    EXPECT_EQ(log.Number, 0);
    EXPECT_EQ(log.LogId, 0);
    EXPECT_EQ(log.FirmwareVersion, 0.0f);
    // Every flag starts false, whether it is a public field or read through a method.
    for (bool flag : {log.IntervalsToCome(), log.IsLoadingIntervals(), log.IsZoomed, log.IsParent5Mins,
                      log.IsRecalculating(), log.FullyCalculated, log.SaveDoseCalc, log.Selected,
                      log.IsChannelBOn, log.IsLnNumbersOn, log.IsLoggingOverLoaded, log.IsErraticIntervals})
        EXPECT_FALSE(flag);
    EXPECT_EQ(log.LogIntervals.Count(), 0);
    EXPECT_TRUE(log.Peaks.isEmpty());
    EXPECT_TRUE(log.DoseLogIntervals.isEmpty());
    EXPECT_TRUE(log.KeepDoseLogIntervals.isEmpty());

    // Dates, times and values exist from the start and can be written at once.
    for (const clsDate *d : {&log.StartDate, &log.EndDate, &log.CalibDate, &log.FactoryCalibDate,
                             &log.LminCumDateA, &log.PeakCumDateA}) {
        // All six dates start on the same fixed default day, and the start time starts at 0
        // seconds.
        EXPECT_EQ(d->Day, 1);
        EXPECT_EQ(d->Month, 1);
        EXPECT_EQ(d->Year, 1900);
    }
    EXPECT_EQ(log.StartTime.getTimeAsSeconds(), 0);
    // Every single value of the table starts with both its read part and its in-use part at 0.
    for (const SingleValue &s : kSingleValuesA)
        expectPair(s.get(log), 0, 0, QLatin1String(s.name));

    // The mode is broadband, but the band stores come with the first mode setting.
    EXPECT_EQ(log.LastBand(), -1);
    // With no band stores, band 0, the Last label, Ln position 1 and Ln number 1 all raise
    // ErrSubscript.
    expectError([&] { log.LeqCumA(0); }, ErrSubscript, QStringLiteral("LeqCumA(0) before the mode"));
    expectError([&] { log.LmaxCumA(QStringLiteral("Last")); }, ErrSubscript, QStringLiteral("LmaxCumA(Last)"));
    expectError([&] { log.LnCumA(1, 0); }, ErrSubscript, QStringLiteral("LnCumA(1, 0) before the mode"));
    expectError([&] { log.LnNumberA(1); }, ErrSubscript, QStringLiteral("LnNumberA(1) before the mode"));
}

// The interval store is the log's own and works with the log's settings.
TEST_F(LogFields, IntervalStoreIsBoundToTheLog)
{
    clsLog log;
    // Full-octave mode sets the last band to 11, and an interval reads this through objLogShared.
    log.setMode(clsLog::modeFullOctave());
    clsLogInterval item;
    // Initialize binds the item to the log's shared object before the 16k label is looked up, so
    // the label resolves to band 11 of the full-octave mode.
    item.Initialize(log.objLogShared);
    item.LeqA(QStringLiteral("16k")).setValue(55);
    log.LogIntervals.Add(item);
    // Item is 1-based. The item read back keeps the same shared pointer, so its LastBand and its
    // band 11 value follow the log.
    const clsLogInterval back = log.LogIntervals.Item(1);
    EXPECT_EQ(back.objLogShared, log.objLogShared);
    EXPECT_EQ(back.LastBand(), 11);
    EXPECT_EQ(back.LeqA(11).Value(), 55.0f);

    // Two logs do not share their settings.
    clsLog other;
    // Each log makes its own shared object, so a mode set on one log leaves the other broadband.
    EXPECT_NE(other.objLogShared, log.objLogShared);
    EXPECT_EQ(other.Mode(), clsLog::modeBroadband());
}

// A new log takes the program's default display options, but not its chart settings.
TEST_F(LogFields, NewLogTakesTheDefaultDisplayOptionsWithoutTheChart)
{
    // The defaults are the program-wide options. They are saved with Copy(…, true) first and
    // copied back at the end, so later tests see them unchanged.
    clsLogOptions &defaults = Options().objLogOptions();
    clsLogOptions saved;
    saved.Copy(defaults, true);

    // Chart fields are changed alongside the display fields so the test can show that a new log
    // takes the display ones but keeps its own chart start values: 2D, line width 20, and Arial at
    // size 10.
    defaults.ExposureTime = 6.5f;
    defaults.ChartStyle = clsLogOptions::eChartAs3D;
    defaults.ChartLineWidth = 33;
    defaults.ChartTitleFont.Name = QStringLiteral("Serif");
    defaults.ChartTitleFont.Size = 14;
    defaults.setIsPlotted(1, 1, clsLogOptions::eLeq, false);
    defaults.setPlottable(2, 2, clsLogOptions::eLmin, false);
    defaults.setIsPlotted(1, 1, clsLogOptions::eLn4, true);

    clsLog log;
    const clsLogOptions &o = log.objLogOptions;
    EXPECT_EQ(o.ExposureTime, 6.5f);
    EXPECT_FALSE(o.IsPlotted(1, 1, clsLogOptions::eLeq));
    EXPECT_TRUE(o.Plottable(1, 1, clsLogOptions::eLeq));
    EXPECT_FALSE(o.Plottable(2, 2, clsLogOptions::eLmin));
    EXPECT_TRUE(o.IsPlotted(1, 1, clsLogOptions::eLn4));
    // An entry never touched in the defaults keeps its start value and stays plotted.
    EXPECT_TRUE(o.IsPlotted(2, 1, clsLogOptions::eLmin));
    EXPECT_EQ(o.ChartStyle, clsLogOptions::eChartAs2D);
    EXPECT_EQ(o.ChartLineWidth, 20);
    EXPECT_EQ(o.ChartTitleFont.Name, QStringLiteral("Arial"));
    EXPECT_EQ(o.ChartTitleFont.Size, 10.0f);

    // The log's options are its own.
    log.objLogOptions.ExposureTime = 4;
    // Changing the log's own options leaves the defaults at 6.5, so the log holds a separate
    // object rather than a reference.
    EXPECT_EQ(defaults.ExposureTime, 6.5f);

    defaults.Copy(saved, true);
}

// The log holds its values: a getter gives the same object each time, and no two
// values share an object.
TEST_F(LogFields, SingleValuesAreDistinctObjectsOfTheLog)
{
    clsLog log;
    std::set<const clsValue *> objects;
    // Each entry gets its own k and k + 0.5, so the third entry holds 3 and 3.5; if two getters
    // shared one object, the check loop would see the later write.
    float k = 1;
    for (const SingleValue &s : kSingleValuesA) {
        EXPECT_EQ(&s.get(log), &s.get(log)) << s.name;
        objects.insert(&s.get(log));
        s.get(log).setValue(k);
        s.get(log).setCalcValue(k + 0.5f);
        k += 1;
    }
    k = 1;
    for (const SingleValue &s : kSingleValuesA) {
        expectPair(s.get(log), k, k + 0.5f, QLatin1String(s.name));
        k += 1;
    }
    EXPECT_EQ(objects.size(), std::size(kSingleValuesA));
    // LAvg and TWA are held in their public fields.
    EXPECT_EQ(&log.LAvgCumA(), &log.mObjLAvgCumA);
    EXPECT_EQ(&log.TWACumA(), &log.mObjTWACumA);

    // A value read through a const log is the same object.
    const clsLog &constLog = log;
    // The const getter and the non-const getter reach the same stored object.
    EXPECT_EQ(&constLog.PeakCumA(), &log.PeakCumA());
}

// ---------------------------------------------------------------------------
// Band and Ln stores

class LogFieldsModes : public LogTestBase, public ::testing::WithParamInterface<qint16> {};

TEST_P(LogFieldsModes, StoresCoverTheBandsOfTheModeAndNoMore)
{
    const qint16 mode = GetParam();
    // LastBandOfMode gives the highest band index of a mode; for full octave that is 11, which
    // InvalidModeChangesNothing also checks through LastBand.
    const int last = clsLogShared::LastBandOfMode(mode);
    clsLog log;
    log.setMode(mode);
    EXPECT_EQ(log.Mode(), mode);
    EXPECT_EQ(log.LastBand(), last);
    EXPECT_EQ(log.e(QStringLiteral("Last")), last);
    // Only broadband counts as not an octave log.
    EXPECT_EQ(log.IsOctaveLog(), mode != clsLog::modeBroadband());

    // Every band, Ln position and Ln number is a store of its own.
    for (int b = 0; b <= last; ++b) {
        // Each value encodes its store and indices: Leq is 100+b, Lmin 200+b, Lmax 300+b, and Ln
        // 1000+100n+b. In full octave, Ln 3 of band 11 is therefore 1311, and no two stores hold
        // the same value.
        log.LeqCumA(b).setValue(float(100 + b));
        log.LminCumA(b).setValue(float(200 + b));
        log.LmaxCumA(b).setValue(float(300 + b));
        for (qint16 n = 1; n <= 10; ++n)
            log.LnCumA(n, b).setValue(float(1000 + 100 * n + b));
    }
    // Ln numbers 9, 18, and so on up to 90 go to positions 1 to 10.
    for (qint16 n = 1; n <= 10; ++n)
        log.setLnNumberA(n, qint16(n * 9));
    for (int b = 0; b <= last; ++b) {
        ASSERT_EQ(log.LeqCumA(b).Value(), float(100 + b)) << b;
        ASSERT_EQ(log.LminCumA(b).Value(), float(200 + b)) << b;
        ASSERT_EQ(log.LmaxCumA(b).Value(), float(300 + b)) << b;
        for (qint16 n = 1; n <= 10; ++n)
            ASSERT_EQ(log.LnCumA(n, b).Value(), float(1000 + 100 * n + b)) << n << "/" << b;
    }
    for (qint16 n = 1; n <= 10; ++n)
        EXPECT_EQ(log.LnNumberA(n), n * 9);
    // The Last label resolves to the very object at the numeric last band.
    EXPECT_EQ(&log.LeqCumA(QStringLiteral("Last")), &log.LeqCumA(last));

    // Each case steps one past an edge: a band above Last or below 0, Ln position 0 or 11, Ln
    // number index 0 or 11, and a negative index given to the setter.
    struct Case { const char *what; std::function<void()> call; } cases[] = {
        {"LeqCumA(Last+1)", [&] { log.LeqCumA(last + 1); }},
        {"LminCumA(Last+1)", [&] { log.LminCumA(last + 1); }},
        {"LmaxCumA(Last+1)", [&] { log.LmaxCumA(last + 1); }},
        {"LeqCumA(-1)", [&] { log.LeqCumA(-1); }},
        {"LnCumA(1, Last+1)", [&] { log.LnCumA(1, last + 1); }},
        {"LnCumA(0, 0)", [&] { log.LnCumA(0, 0); }},
        {"LnCumA(11, 0)", [&] { log.LnCumA(11, 0); }},
        {"LnNumberA(0)", [&] { log.LnNumberA(0); }},
        {"LnNumberA(11)", [&] { log.LnNumberA(11); }},
        {"setLnNumberA(11)", [&] { log.setLnNumberA(11, 5); }},
        {"setLnNumberA(-1)", [&] { log.setLnNumberA(-1, 5); }},
    };
    for (const Case &c : cases)
        expectError(c.call, ErrSubscript, QStringLiteral("mode %1 %2").arg(mode).arg(QLatin1String(c.what)));
    // The failing calls changed nothing.
    EXPECT_EQ(log.LeqCumA(last).Value(), float(100 + last));
    EXPECT_EQ(log.LnNumberA(10), 90);
}

// Runs the store test once for each of the three valid modes.
INSTANTIATE_TEST_SUITE_P(LogFieldsAllModes, LogFieldsModes,
                         ::testing::Values(clsLog::modeBroadband(), clsLog::modeFullOctave(),
                                           clsLog::modeThirdOctave()));

TEST_F(LogFieldsBands, LabelsSelectTheBandsOfTheLogsMode)
{
    // A label selects a band only within the label set of the log's own mode, so 1k is band 20 in
    // third octave but band 7 in full octave. Anything unmatched falls back to band 0, including
    // the empty text.
    struct Case { qint16 mode; const char *label; int band; } cases[] = {
        {clsLog::modeThirdOctave(), "1k", 20},
        {clsLog::modeThirdOctave(), "12.5", 1},
        {clsLog::modeThirdOctave(), "20k", 33},
        {clsLog::modeThirdOctave(), "20", 3},      // a text is always a label
        {clsLog::modeThirdOctave(), "1K", 0},      // no label of the mode: the overall value
        {clsLog::modeThirdOctave(), "1000", 0},
        {clsLog::modeThirdOctave(), "", 0},
        {clsLog::modeFullOctave(), "1k", 7},
        {clsLog::modeFullOctave(), "12.5", 0},     // a third-octave label only
        {clsLog::modeFullOctave(), "16k", 11},
        {clsLog::modeBroadband(), "1k", 0},
    };
    for (const Case &c : cases) {
        clsLog log;
        log.setMode(c.mode);
        const QString label = QString::fromLatin1(c.label);
        const QString what = QStringLiteral("mode %1 '%2'").arg(c.mode).arg(label);
        // Addresses are compared, so the label and the index must reach the very same stored
        // object for Leq, Lmin, Lmax and Ln position 7.
        EXPECT_EQ(&log.LeqCumA(label), &log.LeqCumA(c.band)) << qPrintable(what);
        EXPECT_EQ(&log.LminCumA(label), &log.LminCumA(c.band)) << qPrintable(what);
        EXPECT_EQ(&log.LmaxCumA(label), &log.LmaxCumA(c.band)) << qPrintable(what);
        EXPECT_EQ(&log.LnCumA(7, label), &log.LnCumA(7, c.band)) << qPrintable(what);
    }
}

// A band index is taken as it is: one beyond the 16-bit range is no band of any
// mode and must not wrap round to a low band.
TEST_F(LogFieldsBands, IndexBeyondSixteenBitsIsNoBand)
{
    // If these were cut to 16 bits, 65536 and -65536 would become band 0 and 65556 would become
    // band 20, the third-octave 1k band; each must raise instead.
    clsLog log;
    log.setMode(clsLog::modeThirdOctave());
    for (int index : {65536, 65536 + 20, -65536})
        expectError([&] { log.LeqCumA(index); }, ErrSubscript, QStringLiteral("LeqCumA(%1)").arg(index));
    expectError([&] { log.LnCumA(1, 65536); }, ErrSubscript, QStringLiteral("LnCumA(1, 65536)"));
}

// Setting the mode, even to the one held, empties every band value and Ln of
// channel A; the rest of the log stays.
TEST_F(LogFieldsBands, SettingTheModeEmptiesTheBandStoresOnly)
{
    // Each target mode starts from a fresh full-octave log filled with band, Ln, Ln-number,
    // single-value, channel-B and date values. Full octave is itself a target, which covers
    // setting the mode the log already holds.
    for (qint16 next : {clsLog::modeFullOctave(), clsLog::modeThirdOctave(), clsLog::modeBroadband()}) {
        clsLog log;
        log.setMode(clsLog::modeFullOctave());
        log.LeqCumA(0).setValue(80);
        log.LmaxCumA(11).setValue(95);
        log.LnCumA(1, 0).setValue(60);
        for (qint16 n = 1; n <= 10; ++n)
            log.setLnNumberA(n, 10);
        log.PeakCumA().setValue(120);
        log.LeqCumB.setValue(70);
        log.StartDate.Day = 5;

        log.setMode(next);
        const QString what = QStringLiteral("to mode %1").arg(next);
        // LastBand follows the new mode.
        EXPECT_EQ(log.LastBand(), clsLogShared::LastBandOfMode(next)) << qPrintable(what);
        expectPair(log.LeqCumA(0), 0, 0, what);
        expectPair(log.LnCumA(1, 0), 0, 0, what);
        for (qint16 n = 1; n <= 10; ++n)
            EXPECT_EQ(log.LnNumberA(n), 0) << qPrintable(what) << " Ln " << n;
        // Band 11 exists only in the octave modes, so it is read only when the new mode is not
        // broadband.
        if (next != clsLog::modeBroadband())
            expectPair(log.LmaxCumA(11), 0, 0, what);
        // Peak, channel-B Leq and the start day keep their values across the mode change.
        expectPair(log.PeakCumA(), 120, 120, what);
        expectPair(log.LeqCumB, 70, 70, what);
        EXPECT_EQ(log.StartDate.Day, 5);
    }
}

TEST_F(LogFieldsBands, InvalidModeChangesNothing)
{
    clsLog log;
    log.setMode(clsLog::modeFullOctave());
    log.LeqCumA(3).setValue(77);
    log.setLnNumberA(2, 90);
    // The values 3, -1 and 100 are not modes; each raises ErrInvalidMode and leaves the mode, the
    // last band, the band value and the Ln number as they were.
    for (qint16 bad : {qint16(3), qint16(-1), qint16(100)}) {
        expectError([&] { log.setMode(bad); }, ErrInvalidMode, QStringLiteral("mode %1").arg(bad));
        EXPECT_EQ(log.Mode(), clsLog::modeFullOctave());
        EXPECT_EQ(log.LastBand(), 11);
        EXPECT_EQ(log.LeqCumA(3).Value(), 77.0f);
        EXPECT_EQ(log.LnNumberA(2), 90);
    }

    // An invalid mode on a new log leaves it without band stores.
    clsLog fresh;
    expectError([&] { fresh.setMode(7); }, ErrInvalidMode, QStringLiteral("mode 7 on a new log"));
    EXPECT_EQ(fresh.LastBand(), -1);
}

// ---------------------------------------------------------------------------
// Weightings and texts

TEST_F(LogFieldsTexts, FrequencyWeightingsAreStoredNormalised)
{
    // A, C and Z are taken in either case, and lin in any case as well as Linear are stored as Z.
    // Anything else is stored as empty, including B, a leading blank, extra letters and a dB
    // prefix.
    struct Case { const char *in, *out; } cases[] = {
        {"A", "A"}, {"a", "A"}, {"c", "C"}, {"Z", "Z"}, {"z", "Z"},
        {"lin", "Z"}, {"LIN", "Z"}, {"Linear", "Z"},
        {"B", ""}, {"", ""}, {" A", ""}, {"AC", ""}, {"line", ""}, {"dBA", ""},
    };
    for (const Case &c : cases) {
        clsLog log;
        // Both channels follow the same rule.
        log.setFreqWeightA(QLatin1String(c.in));
        log.setFreqWeightB(QLatin1String(c.in));
        EXPECT_EQ(log.FreqWeightA(), QLatin1String(c.out)) << "'" << c.in << "'";
        EXPECT_EQ(log.FreqWeightB(), QLatin1String(c.out)) << "'" << c.in << "'";
    }
}

TEST_F(LogFieldsTexts, TimeWeightingsAreStoredNormalised)
{
    // Fast, Impulse (or imp) and 10ms are accepted in the cases shown, and Slow as written, each
    // stored in one spelling. Single letters, other words, a trailing blank and an inner blank
    // give empty.
    struct Case { const char *in, *out; } cases[] = {
        {"fast", "Fast"}, {"FAST", "Fast"}, {"Slow", "Slow"}, {"imp", "Impulse"}, {"IMPULSE", "Impulse"},
        {"Impulse", "Impulse"}, {"10ms", "10ms"}, {"10MS", "10ms"},
        {"F", ""}, {"peak", ""}, {"", ""}, {"fast ", ""}, {"10 ms", ""},
    };
    for (const Case &c : cases) {
        clsLog log;
        log.setTimeWeightA(QLatin1String(c.in));
        log.setTimeWeightB(QLatin1String(c.in));
        EXPECT_EQ(log.TimeWeightA(), QLatin1String(c.out)) << "'" << c.in << "'";
        EXPECT_EQ(log.TimeWeightB(), QLatin1String(c.out)) << "'" << c.in << "'";
    }
}

// The level captions carry the frequency weighting of their channel; channel B
// has none while it is off.
TEST_F(LogFieldsTexts, LevelCaptionsFollowTheWeightingOfTheirChannel)
{
    // Each row gives A's and B's weightings, whether B is on, and the four captions expected for
    // each channel. With weighting w, Leq becomes L w eq, Lmin and Lmax become w min and w max,
    // and Peak becomes w peak. An empty or rejected weighting keeps the plain names, and B gives
    // four empty texts while it is off.
    struct Case { const char *weightA, *weightB; bool channelB; const char *a[4]; const char *b[4]; } cases[] = {
        {"A", "C", true, {"LAeq", "Amin", "Amax", "Apeak"}, {"LCeq", "Cmin", "Cmax", "Cpeak"}},
        {"C", "lin", true, {"LCeq", "Cmin", "Cmax", "Cpeak"}, {"LZeq", "Zmin", "Zmax", "Zpeak"}},
        {"", "A", true, {"Leq", "Lmin", "Lmax", "Peak"}, {"LAeq", "Amin", "Amax", "Apeak"}},
        {"B", "", true, {"Leq", "Lmin", "Lmax", "Peak"}, {"Leq", "Lmin", "Lmax", "Peak"}},
        {"A", "A", false, {"LAeq", "Amin", "Amax", "Apeak"}, {"", "", "", ""}},
        {"", "", false, {"Leq", "Lmin", "Lmax", "Peak"}, {"", "", "", ""}},
    };
    for (const Case &c : cases) {
        clsLog log;
        log.setFreqWeightA(QLatin1String(c.weightA));
        log.setFreqWeightB(QLatin1String(c.weightB));
        // IsChannelBOn is a public field that is read when the captions are built.
        log.IsChannelBOn = c.channelB;
        const QString what = QStringLiteral("A '%1' B '%2' channel B %3")
                                 .arg(QLatin1String(c.weightA), QLatin1String(c.weightB))
                                 .arg(c.channelB);
        const QString a[4] = {log.LeqTextA(), log.LminTextA(), log.LmaxTextA(), log.PeakTextA()};
        const QString b[4] = {log.LeqTextB(), log.LminTextB(), log.LmaxTextB(), log.PeakTextB()};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(a[i], QLatin1String(c.a[i])) << qPrintable(what) << " A " << i;
            EXPECT_EQ(b[i], QLatin1String(c.b[i])) << qPrintable(what) << " B " << i;
        }
    }
}

TEST_F(LogFieldsTexts, ModeAndFlagTexts)
{
    clsLog log;
    const struct { qint16 mode; const char *text; } modes[] = {
        {clsLog::modeBroadband(), "Broadband"},
        {clsLog::modeFullOctave(), "Full Octave"},
        {clsLog::modeThirdOctave(), "Third Octave"},
    };
    // The same log is set to each mode in turn, and its text follows the latest mode.
    for (const auto &m : modes) {
        log.setMode(m.mode);
        EXPECT_EQ(log.ModeText(), QLatin1String(m.text));
    }
    // Each flag text follows only its own flag, with Yes for true and No for false.
    log.IsLnNumbersOn = true;
    EXPECT_EQ(log.IsLnNumbersOnText(), QStringLiteral("Yes"));
    EXPECT_EQ(log.IsLoggingOverLoadedText(), QStringLiteral("No"));
    log.IsLnNumbersOn = false;
    log.IsLoggingOverLoaded = true;
    EXPECT_EQ(log.IsLnNumbersOnText(), QStringLiteral("No"));
    EXPECT_EQ(log.IsLoggingOverLoadedText(), QStringLiteral("Yes"));
}

// ---------------------------------------------------------------------------
// Location and instrument families

TEST_F(LogFieldsLocation, FamiliesWithAFixedLocation)
{
    // The columns are the instrument name, the text stored, what LocationType returns, and what
    // TestLocationType returns. LocationType gives the stored text except on the dose-meter and
    // 116X names, where it is empty. TestLocationType gives the stored text or, if that is empty,
    // the family default.
    struct Case { const char *insName, *stored, *location, *inForce; } cases[] = {
        {"", "", "", ""},
        {"", "ENV", "ENV", "ENV"},
        {"TK120", "IND", "IND", "IND"},
        {"TK257L", "IND", "", "IND"},      // dose meter: none of its own, IND in force
        {"TK257L", "", "", "IND"},
        {"TK257L", "ENV", "", "ENV"},      // a stored location still counts
        {"TK 257 L", "", "", "IND"},       // blanks in the name do not count
        {"TK116X", "", "", "ENV"},         // 116X: ENV in force
        {"TK116X", "IND", "", "IND"},
        {"TK116", "", "", ""},             // the other meters of that family have no default
        {"TK116", "ENV", "ENV", "ENV"},
        {"TK257", "all", "all", "all"},    // the stored text is kept as it is
    };
    for (const Case &c : cases) {
        clsLog log;
        log.InsName = QLatin1String(c.insName);
        log.setLocationType(QLatin1String(c.stored));
        // The shared object keeps the text exactly as it was set, for every name.
        EXPECT_EQ(log.objLogShared->LocationType, QLatin1String(c.stored)) << c.insName;
        EXPECT_EQ(log.LocationType(), QLatin1String(c.location)) << c.insName << " '" << c.stored << "'";
        EXPECT_EQ(log.TestLocationType(), QLatin1String(c.inForce)) << c.insName << " '" << c.stored << "'";
    }
}

TEST_F(LogFieldsLocation, SettingsAreThoseOfTheSharedObject)
{
    clsLog log;
    // The setters write straight into objLogShared and the getters read from it, so a direct write
    // to the shared field shows through OctaveType.
    log.setOctaveType(clsLog::ManualOctave());
    log.setLocationType(clsLog::EnvironmentLocation());
    EXPECT_EQ(log.objLogShared->OctaveType, QStringLiteral("Manual"));
    EXPECT_EQ(log.objLogShared->LocationType, QStringLiteral("ENV"));
    log.objLogShared->OctaveType = QStringLiteral("Leq");
    EXPECT_EQ(log.OctaveType(), QStringLiteral("Leq"));
    // Settings made through an interval are the log's.
    clsLogInterval item;
    // An interval bound to the same shared object writes the log's own location.
    item.Initialize(log.objLogShared);
    item.setLocationType(clsLog::NoiseAtWorkLocation());
    EXPECT_EQ(log.LocationType(), QStringLiteral("IND"));
}

// Each predicate asks the model rule of its own family.
TEST_F(LogFieldsLocation, FamilyPredicatesUseTheirOwnRule)
{
    // Each row pairs a member predicate with the free model rule of the same family; for every
    // name, the predicate on a log with that InsName must agree with the rule applied to the name.
    struct Predicate {
        const char *name;
        bool (clsLog::*log)() const;
        bool (*rule)(const QString &);
    } const predicates[] = {
        {"Tavera", &clsLog::IsTaveraMeter, &IsTaveraModel},
        {"TaveraE", &clsLog::IsTaveraEMeter, &IsTaveraEModel},
        {"TaveraS", &clsLog::IsTaveraSMeter, &IsTaveraSModel},
        {"TaveraSE", &clsLog::IsTaveraSEMeter, &IsTaveraSEModel},
        {"Brevan", &clsLog::IsBrevanMeter, &IsBrevanMeterModel},
        {"Brevan116X", &clsLog::IsBrevanMeter116X, &IsBrevanMeter116XModel},
        {"BrevanDose", &clsLog::IsBrevanDoseMeter, &IsBrevanDoseMeterModel},
        {"OldDose", &clsLog::IsOldDoseMeter, &IsOldDoseMeterModel},
    };
    // The names include an empty one and those that GetModelNameByCode gives for codes 0 to 2, so
    // the rules are tried on names the program produces itself.
    const QStringList names = {QString(), QStringLiteral("TK116"), QStringLiteral("TK116X"),
                               QStringLiteral("TK257L"), QStringLiteral("TK154"), QStringLiteral("TK120"),
                               GetModelNameByCode(0), GetModelNameByCode(1), GetModelNameByCode(2)};
    int trueAnswers = 0;
    for (const Predicate &p : predicates) {
        for (const QString &name : names) {
            clsLog log;
            log.InsName = name;
            const bool expected = p.rule(name);
            // Calls the member predicate through its pointer on this log.
            EXPECT_EQ((log.*p.log)(), expected) << p.name << " " << qPrintable(name);
            trueAnswers += expected ? 1 : 0;
        }
    }
    EXPECT_GE(trueAnswers, 8);   // the names reach every family
}

// The instrument's own values hold for the log it measured: not for a zoomed
// copy, nor with ranges left out, nor under another criterion or exchange rate
// than the instrument's own (as the log came).
TEST_F(LogFieldsLocation, MachineValuesAreKeptForTheBrevanFamilyAsItMeasuredTheLog)
{
    struct Case {
        const char *insName;
        bool zoomed;
        const char *cut;
        qint16 criterion, exchange;   // given after reading, at 90 and 3 dB
        bool keep;
    } cases[] = {
        {"TK116", false, nullptr, 90, 3, true},   {"TK216", false, nullptr, 90, 3, true},
        {"TK257L", false, nullptr, 90, 3, true},  {"TK116", true, nullptr, 90, 3, false},
        {"TK120", false, nullptr, 90, 3, false},  {"", false, nullptr, 90, 3, false},
        {"TK116", false, "3~5", 90, 3, false},    {"TK116", false, nullptr, 85, 3, false},
        {"TK116", false, nullptr, 90, 5, false},
    };
    // Three names of the family keep the values when nothing else changes. Zooming, a cut range, a
    // name outside the family, or a criterion or exchange that differs after TakeReading from the
    // 90 and 3 it was called with each give false.
    for (const Case &c : cases) {
        clsLog log;
        log.InsName = QLatin1String(c.insName);
        log.IsZoomed = c.zoomed;
        log.Criterion = 90;
        log.Exchange = 3;
        log.TakeReading();
        log.Criterion = c.criterion;
        log.Exchange = c.exchange;
        if (c.cut)
            log.LogIntervals.CutIntervals = QStringList{QLatin1String(c.cut)};
        EXPECT_EQ(log.KeepBrevanMachineValues(), c.keep)
            << c.insName << " zoomed " << c.zoomed << " cut " << (c.cut ? c.cut : "") << " " << c.criterion << "/"
            << c.exchange;
    }
}

// ---------------------------------------------------------------------------
// Whether an Ln may be shown

namespace {

// A broadband log whose first Ln position is L10, starting 08:00 on 1 March 2024.
class LogLnValidity : public LogTestBase {
protected:
    clsLog log;

    // Only Ln position 1 gets a number (10); setMode leaves the other positions at 0, which marks
    // them unused.
    void SetUp() override
    {
        LogTestBase::SetUp();
        log.setMode(clsLog::modeBroadband());
        log.setLnNumberA(1, 10);
        log.StartDate.setDate(QStringLiteral("01/03/2024"));
        log.StartTime.setTime(QStringLiteral("08:00:00"));
        log.EndDate.setDate(QStringLiteral("01/03/2024"));
    }
    void setLength(qint32 seconds)
    {
        // EndTime is reset before each setting, so the length is exactly the given seconds past
        // the 08:00 start on the same day; 300 gives an end of 08:05:00.
        log.EndTime = clsTime();
        log.EndTime.setTimeFromSeconds(8 * 3600 + seconds);
    }
};

} // namespace

TEST_F(LogLnValidity, LengthOfAtLeastFiveMinutesFromEachSource)
{
    // The sources do not simply add up. A nonzero instrument time overrides the span, so 299 fails
    // over an hour. Intervals override the span, so four fail over an hour. With a cut, the
    // intervals left decide even over an instrument time of 600. Cut ranges are inclusive: 2~7
    // removes six of ten, leaving four, while with IntervalsToBeIncluded set, 1~5 keeps five.
    struct Case {
        const char *what;
        qint32 instrument;   // measured time reported by the instrument
        qint32 span;         // start to end
        int intervals;       // one minute each
        const char *cut;     // cut range, or nullptr
        bool include;
        bool valid;
    } cases[] = {
        {"span 4:59", 0, 299, 0, nullptr, false, false},
        {"span 5:00", 0, 300, 0, nullptr, false, true},
        {"instrument 4:59 over a long span", 299, 3600, 0, nullptr, false, false},
        {"instrument 5:00 over a short span", 300, 60, 0, nullptr, false, true},
        {"4 intervals over a long span", 0, 3600, 4, nullptr, false, false},
        {"5 intervals over a short span", 0, 60, 5, nullptr, false, true},
        {"10 intervals, 6 cut away", 0, 600, 10, "2~7", false, false},
        {"10 intervals, 5 cut away", 0, 600, 10, "6~10", false, true},
        {"10 intervals, 5 kept", 0, 600, 10, "1~5", true, true},
        {"10 intervals, 4 kept", 0, 600, 10, "3~6", true, false},
        {"instrument 10:00, 6 of 10 intervals cut away", 600, 600, 10, "1~6", false, false},
    };
    for (const Case &c : cases) {
        // Labels every failure with the case name.
        SCOPED_TRACE(c.what);
        // The fixture's log is reused, so the intervals and cuts of the previous case are cleared
        // first; setLength resets EndTime on its own.
        log.LogIntervals.Clear();
        log.LogIntervals.CutIntervals.clear();
        log.MeasurementTimeFromInstrument = c.instrument;
        setLength(c.span);
        addMinuteIntervals(log, c.intervals);
        if (c.cut)
            log.LogIntervals.CutIntervals << QLatin1String(c.cut);
        // The flag is set in every case so that no value carries over from the previous case.
        log.LogIntervals.IntervalsToBeIncluded = c.include;
        EXPECT_EQ(log.IsLnCumulativeValid(1, 1), c.valid);
    }
}

TEST_F(LogLnValidity, OnlyChannelAAndPositionsInUse)
{
    // An hour's span passes the length rule, so the answers below depend only on the channel and
    // the Ln number.
    setLength(3600);
    log.setLnNumberA(2, 0);
    EXPECT_TRUE(log.IsLnCumulativeValid(1, 1));
    // Position 2 holds Ln number 0, which marks it unused.
    EXPECT_FALSE(log.IsLnCumulativeValid(1, 2));
    // Every channel other than 1 is refused.
    for (qint16 channel : {qint16(2), qint16(0), qint16(-1)})
        EXPECT_FALSE(log.IsLnCumulativeValid(channel, 1)) << channel;
    // Channel B never has Ln values, even where no position could be asked for.
    clsLog fresh;
    EXPECT_FALSE(fresh.IsLnCumulativeValid(2, 1));
}

// A zoomed copy answers from the length of the log it was taken from.
TEST_F(LogLnValidity, ZoomedCopyFollowsItsSource)
{
    // Each span, short and long, is paired with both values of IsParent5Mins; once IsZoomed is
    // set, the span is ignored and IsParent5Mins alone decides.
    struct Case { qint32 span; bool parent5Mins; } cases[] = {
        {3600, false}, {60, true}, {60, false}, {3600, true},
    };
    for (const Case &c : cases) {
        setLength(c.span);
        log.IsZoomed = true;
        log.IsParent5Mins = c.parent5Mins;
        EXPECT_EQ(log.IsLnCumulativeValid(1, 1), c.parent5Mins) << c.span;
        EXPECT_FALSE(log.IsLnCumulativeValid(2, 1));
    }
}

// For the plottable rules an Ln counts only on the meters that measure it at an
// environmental location.
TEST_F(LogLnValidity, PlottableLnNeedsTheEnvironmentalMeter)
{
    // IsLnValid adds a family and location check to the length rule. The stored location must be
    // ENV or ALL in either case, or empty on the 116X name, where ENV is in force. IND, an empty
    // location elsewhere, another family and an empty name all fail.
    struct Case { const char *insName, *location; qint32 span; bool valid; } cases[] = {
        {"TK116", "ENV", 3600, true},
        {"TK116", "env", 3600, true},
        {"TK116", "ALL", 3600, true},
        {"TK116", "all", 3600, true},
        {"TK116", "ENV", 299, false},
        {"TK116", "IND", 3600, false},
        {"TK116", "", 3600, false},
        {"TK116X", "", 3600, true},      // 116X: ENV in force
        {"TK257L", "", 3600, false},     // dose meter: IND in force
        {"TK120", "ENV", 3600, false},   // another family
        {"", "ALL", 3600, false},
    };
    for (const Case &c : cases) {
        log.InsName = QLatin1String(c.insName);
        // The fixture's log is reused, and each row sets the name, the location and the length
        // afresh.
        log.setLocationType(QLatin1String(c.location));
        setLength(c.span);
        EXPECT_EQ(log.IsLnValid(1, 1), c.valid) << c.insName << " '" << c.location << "' " << c.span;
        EXPECT_FALSE(log.IsLnValid(2, 1)) << c.insName;
    }

    // A zoomed copy of such a meter answers from its source.
    log.InsName = QStringLiteral("TK116");
    log.setLocationType(QStringLiteral("ENV"));
    log.IsZoomed = true;
    for (qint32 span : {60, 3600}) {
        setLength(span);
        for (bool parent5Mins : {false, true}) {
            log.IsParent5Mins = parent5Mins;
            EXPECT_EQ(log.IsLnValid(1, 1), parent5Mins) << span;
        }
    }
    // Ln number 0 makes position 1 unused, which fails even though IsParent5Mins is still true
    // from the last loop pass.
    log.setLnNumberA(1, 0);
    EXPECT_FALSE(log.IsLnValid(1, 1));
}

// ---------------------------------------------------------------------------
// Parameter captions

namespace {

class CaptionTest : public LogTestBase {
protected:
    // An A-weighted full-octave log with channel B (C-weighted) and Ln numbers.
    clsLog log;
    // Positions 8 to 10 hold Ln number 0, so their captions read L0.
    const qint16 lnNumbers[10] = {1, 5, 10, 50, 90, 95, 99, 0, 0, 0};

    void SetUp() override
    {
        LogTestBase::SetUp();
        log.setMode(clsLog::modeFullOctave());
        log.setFreqWeightA(QStringLiteral("A"));
        log.setFreqWeightB(QStringLiteral("C"));
        log.IsChannelBOn = true;
        for (qint16 n = 1; n <= 10; ++n)
            log.setLnNumberA(n, lnNumbers[n - 1]);
    }
    // Wraps the static VariableCaption. source may be null for captions without a log, and display
    // asks for the channel suffix.
    static QString caption(qint16 intVar, qint16 intChn, const QString &strFrq, const LogCaptionSource *source,
                           bool display)
    {
        return clsLogOptions::VariableCaption(intVar, intChn, strFrq, source, display);
    }
};

// The caption of each parameter without a log, and whether it takes a band.
struct Generic { qint16 var; const char *caption; bool band; };
// Has one row per parameter; EveryParameterWithoutALog checks that its size equals ParameterCount.
const Generic kGeneric[] = {
    {clsLogOptions::eLeq, "Leq", true},
    {clsLogOptions::eLmin, "Lmin", true},
    {clsLogOptions::eLmax, "Lmax", true},
    {clsLogOptions::ePeak, "Peak", false},
    {clsLogOptions::eLepdET, "LEP,d(ET)", false},
    {clsLogOptions::eLepdMT, "LEP,d(MT)", false},
    {clsLogOptions::eDoseET, "Dose %(ET)", false},
    {clsLogOptions::eDoseMT, "Dose %(MT)", false},
    {clsLogOptions::eDoseHour, "Dose Per Hour %", false},
    {clsLogOptions::eLtm3, "Ltm 3", false},
    {clsLogOptions::eLtm5, "Ltm 5", false},
    {clsLogOptions::eLe_Sel, "LE", false},
    {clsLogOptions::ePa2Hr, "Pa2Hr", false},
    {clsLogOptions::eOverload, "Overload?", false},
    {clsLogOptions::eLn1, "Ln1", true},
    {clsLogOptions::eLn2, "Ln2", true},
    {clsLogOptions::eLn3, "Ln3", true},
    {clsLogOptions::eLn4, "Ln4", true},
    {clsLogOptions::eLn5, "Ln5", true},
    {clsLogOptions::eLn6, "Ln6", true},
    {clsLogOptions::eLn7, "Ln7", true},
    {clsLogOptions::eLn8, "Ln8", true},
    {clsLogOptions::eLn9, "Ln9", true},
    {clsLogOptions::eLn10, "Ln10", true},
    {clsLogOptions::eLAvg, "LAvg", false},
    {clsLogOptions::eTWA, "TWA", false},
};

} // namespace

TEST_F(CaptionTest, EveryParameterWithoutALog)
{
    // ASSERT stops the test at once if the table and the parameter count differ in size.
    ASSERT_EQ(std::size(kGeneric), std::size_t(clsLogOptions::ParameterCount()));
    for (const Generic &g : kGeneric) {
        const QString base = QLatin1String(g.caption);
        // With no log and no band, the caption is just the parameter's base name.
        EXPECT_EQ(caption(g.var, -1, kNoBand, nullptr, false), base) << g.var;
        // A band for the level and Ln parameters only.
        EXPECT_EQ(caption(g.var, -1, QStringLiteral("1k"), nullptr, false),
                  g.band ? base + QStringLiteral(" 1k Hz") : base) << g.var;
        // Without a log the channel is always named when asked for.
        EXPECT_EQ(caption(g.var, 1, kNoBand, nullptr, true), base + QStringLiteral(" (CHA)")) << g.var;
        // Channel 2 with display set adds (CHB) after any band part: Leq gives "Leq 31.5 Hz (CHB)"
        // and Peak gives "Peak (CHB)".
        EXPECT_EQ(caption(g.var, 2, QStringLiteral("31.5"), nullptr, true),
                  base + (g.band ? QStringLiteral(" 31.5 Hz") : QString()) + QStringLiteral(" (CHB)")) << g.var;
        // With display off, with no channel (-1) and with the unknown channel 3, the suffix is
        // left out.
        EXPECT_EQ(caption(g.var, 2, kNoBand, nullptr, false), base) << g.var;
        EXPECT_EQ(caption(g.var, -1, kNoBand, nullptr, true), base) << g.var;
        EXPECT_EQ(caption(g.var, 3, kNoBand, nullptr, true), base) << g.var;   // no such channel
    }
}

TEST_F(CaptionTest, ExamplesAndEdges)
{
    // A caption is the base name, then " band Hz" for a band parameter given a band, then the
    // channel suffix. An empty band adds only a space, which gives "Leq " and "Ln3  (CHA)". With a
    // log, level parameters take their weighted names, and Ln parameters show L followed by that
    // position's Ln number. Parameter numbers outside the known range give an empty base, leaving
    // at most the suffix.
    struct Case {
        const char *what;
        qint16 var, chn;
        QString frq;
        bool withLog, display;
        const char *expected;
    } const cases[] = {
        {"Leq CHB 1k, no log", clsLogOptions::eLeq, 2, QStringLiteral("1k"), false, true, "Leq 1k Hz (CHB)"},
        {"Peak 1k, no log", clsLogOptions::ePeak, -1, QStringLiteral("1k"), false, false, "Peak"},
        {"Leq, empty band", clsLogOptions::eLeq, -1, QString(), false, false, "Leq "},
        {"Ln3, empty band, CHA", clsLogOptions::eLn3, 1, QString(), false, true, "Ln3  (CHA)"},
        {"Leq, no channel, log", clsLogOptions::eLeq, -1, kNoBand, true, true, "Leq"},
        {"Lmax, no channel, log, band", clsLogOptions::eLmax, -1, QStringLiteral("16k"), true, true, "Lmax 16k Hz"},
        {"Leq A", clsLogOptions::eLeq, 1, kNoBand, true, false, "LAeq"},
        {"Leq B", clsLogOptions::eLeq, 2, kNoBand, true, false, "LCeq"},
        {"Lmin A", clsLogOptions::eLmin, 1, kNoBand, true, false, "Amin"},
        {"Lmin B", clsLogOptions::eLmin, 2, kNoBand, true, false, "Cmin"},
        {"Lmax A 1k CHA", clsLogOptions::eLmax, 1, QStringLiteral("1k"), true, true, "Amax 1k Hz (CHA)"},
        {"Lmax B", clsLogOptions::eLmax, 2, kNoBand, true, true, "Cmax (CHB)"},
        {"Peak A 1k", clsLogOptions::ePeak, 1, QStringLiteral("1k"), true, true, "Apeak (CHA)"},
        {"Peak B", clsLogOptions::ePeak, 2, kNoBand, true, false, "Cpeak"},
        {"LEP,d(ET) with a log", clsLogOptions::eLepdET, 1, kNoBand, true, true, "LEP,d(ET) (CHA)"},
        {"Overload with a log", clsLogOptions::eOverload, 2, QStringLiteral("1k"), true, false, "Overload?"},
        {"Ln2 from the log", clsLogOptions::eLn2, 1, kNoBand, true, false, "L5"},
        {"Ln1 with band", clsLogOptions::eLn1, 1, QStringLiteral("1k"), true, true, "L1 1k Hz (CHA)"},
        {"Ln5 without channel", clsLogOptions::eLn5, -1, kNoBand, true, true, "L90"},
        {"Ln7 on channel B", clsLogOptions::eLn7, 2, kNoBand, true, true, "L99 (CHB)"},
        {"Ln8 not in use", clsLogOptions::eLn8, -1, kNoBand, true, false, "L0"},
        {"Ln10 not in use", clsLogOptions::eLn10, 1, kNoBand, true, false, "L0"},
        {"LAvg with a log", clsLogOptions::eLAvg, 1, QStringLiteral("1k"), true, false, "LAvg"},
        {"TWA with a log", clsLogOptions::eTWA, -1, kNoBand, true, true, "TWA"},
        {"parameter 0", 0, 1, QStringLiteral("1k"), false, true, " (CHA)"},
        {"parameter 0, no channel", 0, -1, QStringLiteral("1k"), false, true, ""},
        {"parameter 27", 27, 2, kNoBand, true, true, " (CHB)"},
        {"parameter 27, not asked", 27, 2, kNoBand, true, false, ""},
        {"parameter -3", -3, 1, kNoBand, false, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(caption(c.var, c.chn, c.frq, c.withLog ? &log : nullptr, c.display), QLatin1String(c.expected))
            << c.what;
}

// The caption reads the log when it is asked for.
TEST_F(CaptionTest, FollowsTheLogAsItIsNow)
{
    // Captions are built from the log at call time: after the weighting becomes Z and Ln number 2
    // becomes 75 they read LZeq and L75, and an empty weighting gives the plain Peak.
    log.setFreqWeightA(QStringLiteral("Z"));
    log.setLnNumberA(2, 75);
    EXPECT_EQ(caption(clsLogOptions::eLeq, 1, kNoBand, &log, false), QStringLiteral("LZeq"));
    EXPECT_EQ(caption(clsLogOptions::eLn2, 1, kNoBand, &log, false), QStringLiteral("L75"));
    log.setFreqWeightA(QString());
    EXPECT_EQ(caption(clsLogOptions::ePeak, 1, kNoBand, &log, false), QStringLiteral("Peak"));
}

// Without channel B the log names no channel, and has no channel-B wording.
TEST_F(CaptionTest, LogWithoutChannelB)
{
    // With channel B off, a log's captions get no channel suffix even with display set. Channel-2
    // level captions lose their base text and keep only a band part such as " 1k Hz".
    log.IsChannelBOn = false;
    EXPECT_EQ(caption(clsLogOptions::eLeq, 1, kNoBand, &log, true), QStringLiteral("LAeq"));
    EXPECT_EQ(caption(clsLogOptions::eLn2, 1, QStringLiteral("1k"), &log, true), QStringLiteral("L5 1k Hz"));
    EXPECT_EQ(caption(clsLogOptions::eDoseET, 1, kNoBand, &log, true), QStringLiteral("Dose %(ET)"));
    EXPECT_EQ(caption(clsLogOptions::eLeq, 2, kNoBand, &log, true), QString());
    EXPECT_EQ(caption(clsLogOptions::eLmin, 2, QStringLiteral("1k"), &log, true), QStringLiteral(" 1k Hz"));
}

// A level caption of a log needs a channel it can name.
TEST_F(CaptionTest, LevelCaptionOfALogForAnUnknownChannelFails)
{
    // With a log, channels 0, 3 and -2 make each of the four level parameters throw AppError.
    for (qint16 var : {clsLogOptions::eLeq, clsLogOptions::eLmin, clsLogOptions::eLmax, clsLogOptions::ePeak}) {
        for (qint16 chn : {qint16(0), qint16(3), qint16(-2)})
            EXPECT_THROW(caption(var, chn, kNoBand, &log, true), AppError) << var << " channel " << chn;
    }
    // Other parameters, and the same call without a log, do not fail.
    EXPECT_EQ(caption(clsLogOptions::eLn2, 3, kNoBand, &log, true), QStringLiteral("L5"));
    EXPECT_EQ(caption(clsLogOptions::eDoseET, 0, kNoBand, &log, true), QStringLiteral("Dose %(ET)"));
    EXPECT_EQ(caption(clsLogOptions::eLeq, 3, kNoBand, nullptr, true), QStringLiteral("Leq"));
}
