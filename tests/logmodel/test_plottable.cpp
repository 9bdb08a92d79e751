/*
 * Checks which parameters `clsLog::SetPlottableValues` marks plottable in the log's own
 * `objLogOptions`, for each channel (A, B) and chart (cumulative, interval). The helpers build
 * logs and intervals with chosen values set. The fixture sets the firm branding and captions, and
 * saves and restores the global template options, which decide on top of each log's values. Each
 * test fills a log, calls `SetPlottableValues`, then queries `Plottable(channel, chart, key)`. A
 * log changed after that call must be passed through it again before its flags reflect the change,
 * as `ChannelBOff` does.
 */
#include <gtest/gtest.h>

#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"
#include "clsLogInterval.h"
#include "clsOptions.h"

#include <functional>
#include <set>
#include <string>

namespace {

using P = clsLogOptions;
using Keys = std::set<int>;

// Channel numbers, passed as the first argument of `Plottable`; the chart numbers below go second.
// Both pairs share the values 1 and 2, so swapping the arguments would still compile.
constexpr qint16 kA = 1, kB = 2;
constexpr qint16 kCum = 1, kInt = 2;

// The parameters of one channel and chart that the log offers.
Keys plottable(const clsLog &log, qint16 chn, qint16 chart)
{
    Keys keys;
    // Keys run from 1 to `ParameterCount()` inclusive. A set is returned so that comparisons
    // against the expected sets ignore order.
    for (qint16 key = 1; key <= P::ParameterCount(); ++key)
        if (log.objLogOptions.Plottable(chn, chart, key))
            keys.insert(key);
    return keys;
}

// The `reference_wrapper`s let one brace list name members of a log or interval, and change them
// in place rather than copies.
void setAll(std::initializer_list<std::reference_wrapper<clsValue>> values, float v)
{
    for (clsValue &value : values)
        value.setValue(v);
}

// An interval bound to the log, every value of both channels present.
clsLogInterval fullInterval(const clsLog &log)
{
    clsLogInterval item;
    // The interval is bound to the log's shared object before any value is set, as every interval
    // built in these tests is.
    item.Initialize(log.objLogShared);
    item.mLngInterval = 60;
    // Every interval value of both channels is set to 70, at index 0 where a value takes one.
    setAll({item.LeqA(0), item.LminA(0), item.LmaxA(0), item.PeakA, item.LepdA, item.DoseA, item.SELA,
            item.Ltm3A, item.Ltm5A, item.Pa2hA, item.LeqB, item.LminB, item.LmaxB, item.PeakB, item.SELB,
            item.LepdB, item.DoseB, item.Pa2hB},
           70);
    // Ln positions 1 to 3 match the positions `fillLog` gives numbers to. Position 4 stays unset,
    // which `LnNeedsFiveMinutes` relies on.
    for (qint16 n = 1; n <= 3; ++n)
        item.LnA(n, 0).setValue(60);
    return item;
}

// Bound and sized like `fullInterval` but holding no value. It serves as filler, or for checks
// where only what needs no value should be offered.
clsLogInterval emptyInterval(const clsLog &log)
{
    clsLogInterval item;
    item.Initialize(log.objLogShared);
    item.mLngInterval = 60;
    return item;
}

// Every parameter's default template, set anew for each test; the global
// defaults are put back afterwards.
class PlottableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Branding and captions are set before the template is saved, so `mSaved` is the template
        // as these settings leave it.
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        mSaved = Options().objLogOptions();
    }
    void TearDown() override
    {
        // Puts the global template back, so the `setPlottable` calls made through `templ()` do not
        // reach later tests. `ResetBranding` then undoes `InitFirm`.
        Options().objLogOptions() = mSaved;
        ResetBranding();
    }

    // A broadband log holding every cumulative value of both channels, with Ln
    // positions 1 to 3 in use and ten minutes of measurement.
    static void fillLog(clsLog &log, const QString &insName = QString(), const QString &location = QString())
    {
        // Firmware 2.0 is above the 1.0 that interval overload needs. The 600 s measured time
        // passes the 300 s that Ln values need.
        log.setMode(clsLog::modeBroadband());
        log.InsName = insName;
        log.setLocationType(location);
        log.FirmwareVersion = 2.0f;
        log.IsChannelBOn = true;
        log.Interval = 60;
        log.MeasurementTimeFromInstrument = 600;
        setAll({log.LeqCumA(0), log.LminCumA(0), log.LmaxCumA(0), log.PeakCumA(), log.DoseETCumA(),
                log.DoseMTCumA(), log.DoseHourA(), log.LepdETCumA(), log.LepdMTCumA(), log.SELCumA(),
                log.Pa2hCumA(), log.LAvgCumA(), log.TWACumA(), log.Ltm3CumA(), log.Ltm5CumA(), log.LeqCumB,
                log.LminCumB, log.LmaxCumB, log.PeakCumB, log.DoseETCumB, log.DoseMTCumB, log.LepdETCumB,
                log.LepdMTCumB, log.SELCumB, log.DoseHourB, log.Pa2hCumB},
               80);
        // Giving positions 1 to 3 the numbers 10, 50 and 90 puts them in use. Each also gets a
        // cumulative Ln value of 60.
        const qint16 numbers[] = {10, 50, 90};
        for (qint16 n = 1; n <= 3; ++n) {
            log.setLnNumberA(n, numbers[n - 1]);
            log.LnCumA(n, 0).setValue(60);
        }
    }

    // The global template itself, not a copy: edits hold until `TearDown` restores `mSaved`.
    clsLogOptions &templ() { return Options().objLogOptions(); }

private:
    clsLogOptions mSaved;
};

// ---------------------------------------------------------------------------
// What a log offers by instrument family and location

TEST_F(PlottableTest, FullLogByFamilyAndLocation)
{
    // The 19 keys that a full log offers on channel A's cumulative chart when it has no instrument
    // name.
    const Keys all = {P::eLeq, P::eLmin, P::eLmax, P::ePeak, P::eLepdET, P::eLepdMT, P::eDoseET, P::eDoseMT,
                      P::eDoseHour, P::eLtm3, P::eLtm5, P::eLe_Sel, P::ePa2Hr, P::eOverload, P::eLn1, P::eLn2,
                      P::eLn3, P::eLAvg, P::eTWA};
    // A Brevan log that is neither at work nor in the environment.
    const Keys brevanCumA = {P::eLeq, P::eLmax, P::ePeak, P::eLepdET, P::eLepdMT, P::eDoseET, P::eDoseMT,
                             P::eDoseHour, P::eLe_Sel, P::ePa2Hr, P::eOverload, P::eLn1, P::eLn2, P::eLn3,
                             P::eLAvg, P::eTWA};
    // Channel B's cumulative chart loses Lmin, the doses, dose per hour and Pa²h, even though
    // `fillLog` sets all of them on channel B.
    const Keys brevanCumB = {P::eLeq, P::eLmax, P::ePeak, P::eLepdET, P::eLepdMT, P::eLe_Sel, P::eOverload};
    // The interval charts of these logs offer only Leq, Lmax, Peak, SEL and overload (plus LEPd ET
    // on channel A), although `fullInterval` fills far more.
    const Keys brevanIntA = {P::eLeq, P::eLmax, P::ePeak, P::eLepdET, P::eLe_Sel, P::eOverload};
    const Keys brevanIntB = {P::eLeq, P::eLmax, P::ePeak, P::eLe_Sel, P::eOverload};
    // The plain interval set plus Ln 1 to 3. It is expected for the "ALL" location and for the
    // lower-case "env".
    Keys brevanIntALn = brevanIntA;
    brevanIntALn.insert({P::eLn1, P::eLn2, P::eLn3});
    // Compared with the unzoomed set, a zoomed log drops DoseET, DoseMT, dose per hour and Pa²h
    // from channel A's cumulative chart.
    const Keys zoomedBrevanCumA = {P::eLeq, P::eLmax, P::ePeak, P::eLepdET, P::eLepdMT, P::eLe_Sel,
                                   P::eOverload, P::eLn1, P::eLn2, P::eLn3, P::eLAvg, P::eTWA};
    // For a log with no instrument name, channel B keeps every level and dose key but not Ltm3,
    // Ltm5, Ln, LAvg or TWA.
    const Keys otherCumB = {P::eLeq, P::eLmin, P::eLmax, P::ePeak, P::eLepdET, P::eLepdMT, P::eDoseET,
                            P::eDoseMT, P::eDoseHour, P::eLe_Sel, P::ePa2Hr, P::eOverload};
    // Interval channel A of an unnamed log offers Ltm3 and Ltm5 but no Ln, although `fullInterval`
    // sets Ln positions 1 to 3.
    const Keys otherIntA = {P::eLeq, P::eLmin, P::eLmax, P::ePeak, P::eLepdET, P::eDoseET, P::eLtm3,
                            P::eLtm5, P::eLe_Sel, P::ePa2Hr, P::eOverload};
    const Keys otherIntB = {P::eLeq, P::eLmin, P::eLmax, P::ePeak, P::eLepdET, P::eDoseET, P::eLe_Sel,
                            P::ePa2Hr, P::eOverload};
    // At work, Lmin, Lmax, SEL, Ltm and the Ln values are gone from every chart; the doses stay on
    // cumulative A.
    const Keys atWorkCumA = {P::eLeq, P::ePeak, P::eLepdET, P::eLepdMT, P::eDoseET, P::eDoseMT, P::eDoseHour,
                             P::ePa2Hr, P::eOverload};
    const Keys atWorkCumB = {P::eLeq, P::ePeak, P::eLepdET, P::eLepdMT, P::eOverload};
    const Keys atWorkIntA = {P::eLeq, P::ePeak, P::eLepdET, P::eOverload};
    const Keys atWorkIntB = {P::eLeq, P::ePeak, P::eOverload};
    // In the environment, the doses, dose per hour and Pa²h are gone. Ln 1 to 3 are offered on
    // both of channel A's charts.
    const Keys envCumA = {P::eLeq, P::eLmax, P::ePeak, P::eLe_Sel, P::eOverload,
                          P::eLn1, P::eLn2, P::eLn3, P::eLAvg, P::eTWA};
    const Keys envCumB = {P::eLeq, P::eLmax, P::ePeak, P::eLe_Sel, P::eOverload};
    const Keys envIntA = {P::eLeq, P::eLmax, P::ePeak, P::eLe_Sel, P::eOverload, P::eLn1, P::eLn2, P::eLn3};
    const Keys envIntB = {P::eLeq, P::eLmax, P::ePeak, P::eLe_Sel, P::eOverload};

    struct Case {
        const char *name;
        const char *insName;
        const char *location;
        // `zoomed` sets both `IsZoomed` and `IsParent5Mins`, so a zoomed case still meets the
        // five-minute rule for Ln through its source.
        bool zoomed;
        Keys cumA, cumB, intA, intB;
    };
    // The three unnamed-maker cases expect the same sets: for such a log neither the stored
    // location nor zooming changes what is offered.
    const Case cases[] = {
        {"other maker", "", "", false, all, otherCumB, otherIntA, otherIntB},
        {"other maker, stored at work", "", "IND", false, all, otherCumB, otherIntA, otherIntB},
        {"other maker, zoomed", "", "", true, all, otherCumB, otherIntA, otherIntB},
        {"Brevan, no location", "TK216", "", false, brevanCumA, brevanCumB, brevanIntA, brevanIntB},
        {"Brevan at work", "TK216", "IND", false, atWorkCumA, atWorkCumB, atWorkIntA, atWorkIntB},
        {"Brevan in the environment", "TK116", "ENV", false, envCumA, envCumB, envIntA, envIntB},
        // Interval Ln values also come from the all-locations setting.
        {"Brevan, all locations", "TK257", "ALL", false, brevanCumA, brevanCumB, brevanIntALn, brevanIntB},
        // The at-work and environment tests are exact; the Ln test is not.
        {"Brevan, lower-case ind", "TK216", "ind", false, brevanCumA, brevanCumB, brevanIntA, brevanIntB},
        {"Brevan, lower-case env", "TK216", "env", false, brevanCumA, brevanCumB, brevanIntALn, brevanIntB},
        // The family's own location where none is stored.
        {"116X family default", "TK116X", "", false, envCumA, envCumB, envIntA, envIntB},
        {"dose-meter family default", "TK257L", "", false, atWorkCumA, atWorkCumB, atWorkIntA, atWorkIntB},
        {"Brevan, zoomed", "TK216", "", true, zoomedBrevanCumA, brevanCumB, brevanIntA, brevanIntB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        // Each case starts from a fresh log, so no flag from an earlier case can carry over.
        fillLog(log, QString::fromLatin1(c.insName), QString::fromLatin1(c.location));
        log.IsZoomed = c.zoomed;
        log.IsParent5Mins = c.zoomed;
        // Three full intervals give the interval chart values to look at. With none, it offers
        // nothing (`EmptyLogWithoutIntervals`).
        for (int i = 0; i < 3; ++i)
            log.LogIntervals.Add(fullInterval(log));
        log.SetPlottableValues();
        EXPECT_EQ(plottable(log, kA, kCum), c.cumA);
        EXPECT_EQ(plottable(log, kB, kCum), c.cumB);
        EXPECT_EQ(plottable(log, kA, kInt), c.intA);
        EXPECT_EQ(plottable(log, kB, kInt), c.intB);
    }
}

// A new log holds nothing: only what needs no value is offered, and nothing
// at all on the interval chart.
TEST_F(PlottableTest, EmptyLogWithoutIntervals)
{
    clsLog log;
    log.setMode(clsLog::modeThirdOctave());
    log.FirmwareVersion = 2.0f;
    log.SetPlottableValues();
    // With no values, channel A still offers the doses, dose per hour, Pa²h and overload. Channel
    // B offers only overload, because its Pa²h follows its own value.
    EXPECT_EQ(plottable(log, kA, kCum), (Keys{P::eDoseET, P::eDoseMT, P::eDoseHour, P::ePa2Hr, P::eOverload}));
    EXPECT_EQ(plottable(log, kB, kCum), (Keys{P::eOverload}));
    // Without intervals, the interval chart is empty, overload included, though firmware 2.0 would
    // allow it.
    EXPECT_EQ(plottable(log, kA, kInt), Keys{});
    EXPECT_EQ(plottable(log, kB, kInt), Keys{});

    // A full log without intervals offers nothing on the interval chart either.
    clsLog full;
    fillLog(full);
    full.SetPlottableValues();
    EXPECT_EQ(plottable(full, kA, kInt), Keys{});
    EXPECT_EQ(plottable(full, kB, kInt), Keys{});
}

// ---------------------------------------------------------------------------
// Single values

// One cumulative value makes its parameter plottable, for its own channel.
TEST_F(PlottableTest, CumulativeValueDecides)
{
    struct Case {
        const char *name;
        int key;
        // The accessor returns a reference into the log it is given. Each pass can then set the
        // value on its own fresh log.
        std::function<clsValue &(clsLog &)> value;
        bool onA, onB;
    };
    const Case cases[] = {
        {"Leq A", P::eLeq, [](clsLog &l) -> clsValue & { return l.LeqCumA(0); }, true, false},
        {"Leq B", P::eLeq, [](clsLog &l) -> clsValue & { return l.LeqCumB; }, false, true},
        {"Lmin A", P::eLmin, [](clsLog &l) -> clsValue & { return l.LminCumA(0); }, true, false},
        {"Lmin B", P::eLmin, [](clsLog &l) -> clsValue & { return l.LminCumB; }, false, true},
        {"Lmax A", P::eLmax, [](clsLog &l) -> clsValue & { return l.LmaxCumA(0); }, true, false},
        {"Lmax B", P::eLmax, [](clsLog &l) -> clsValue & { return l.LmaxCumB; }, false, true},
        {"Peak A", P::ePeak, [](clsLog &l) -> clsValue & { return l.PeakCumA(); }, true, false},
        {"Peak B", P::ePeak, [](clsLog &l) -> clsValue & { return l.PeakCumB; }, false, true},
        {"LEPd ET A", P::eLepdET, [](clsLog &l) -> clsValue & { return l.LepdETCumA(); }, true, false},
        {"LEPd ET B", P::eLepdET, [](clsLog &l) -> clsValue & { return l.LepdETCumB; }, false, true},
        {"LEPd MT A", P::eLepdMT, [](clsLog &l) -> clsValue & { return l.LepdMTCumA(); }, true, false},
        {"LEPd MT B", P::eLepdMT, [](clsLog &l) -> clsValue & { return l.LepdMTCumB; }, false, true},
        {"Ltm3 A", P::eLtm3, [](clsLog &l) -> clsValue & { return l.Ltm3CumA(); }, true, false},
        {"Ltm5 A", P::eLtm5, [](clsLog &l) -> clsValue & { return l.Ltm5CumA(); }, true, false},
        {"SEL A", P::eLe_Sel, [](clsLog &l) -> clsValue & { return l.SELCumA(); }, true, false},
        {"SEL B", P::eLe_Sel, [](clsLog &l) -> clsValue & { return l.SELCumB; }, false, true},
        {"LAvg", P::eLAvg, [](clsLog &l) -> clsValue & { return l.LAvgCumA(); }, true, false},
        {"TWA", P::eTWA, [](clsLog &l) -> clsValue & { return l.TWACumA(); }, true, false},
        // Channel B's Pa²h needs the value; channel A's does not.
        {"Pa2h B", P::ePa2Hr, [](clsLog &l) -> clsValue & { return l.Pa2hCumB; }, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each key is checked absent and present. Absent, it must be offered nowhere; present,
        // only on the channels the case names.
        for (bool present : {false, true}) {
            clsLog log;
            log.setMode(clsLog::modeBroadband());
            // Channel B is switched on so that its values can count; `ChannelBOff` covers the off
            // case.
            log.IsChannelBOn = true;
            if (present)
                c.value(log).setValue(75);
            log.SetPlottableValues();
            // Channel A's Pa²h is expected in both passes, whatever the value. For the "Pa2h B"
            // case with the value absent: A true, B false.
            const bool expectA = c.key == P::ePa2Hr ? true : present && c.onA;
            const bool expectB = present && c.onB;
            EXPECT_EQ(log.objLogOptions.Plottable(kA, kCum, qint16(c.key)), expectA) << "present " << present;
            EXPECT_EQ(log.objLogOptions.Plottable(kB, kCum, qint16(c.key)), expectB) << "present " << present;
        }
    }
}

// The value in use counts, not the value as read.
TEST_F(PlottableTest, CalcValueCountsNotReadValue)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    log.IsChannelBOn = true;
    // Channel A reads 120 but has 0 in use, and must not be offered. Channel B, the reverse, must
    // be: the in-use value decides.
    log.PeakCumA().setValue(120);
    log.PeakCumA().setCalcValue(0);
    log.PeakCumB.setCalcValue(118);   // read as 0, in use 118
    log.SetPlottableValues();
    EXPECT_FALSE(log.objLogOptions.Plottable(kA, kCum, P::ePeak));
    EXPECT_TRUE(log.objLogOptions.Plottable(kB, kCum, P::ePeak));
}

// The band levels of channel A count in any band, the last one included; a
// Brevan log never offers Lmin.
TEST_F(PlottableTest, LevelInAnyBand)
{
    struct Case {
        qint16 mode;
        const char *band;
        int key;
        const char *insName;
        bool expected;
    };
    // "20k" and "16k" are the last bands of their modes. The TK216 case shows Lmin refused even
    // with a value, while that name's Leq at "16" is offered.
    const Case cases[] = {
        {clsLog::modeThirdOctave(), "20k", P::eLmin, "", true},
        {clsLog::modeThirdOctave(), "12.5", P::eLmin, "", true},
        {clsLog::modeThirdOctave(), "1k", P::eLmin, "TK216", false},
        {clsLog::modeThirdOctave(), "20k", P::eLeq, "", true},
        {clsLog::modeFullOctave(), "16k", P::eLmax, "", true},
        {clsLog::modeFullOctave(), "16", P::eLeq, "TK216", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.band) + " key " + std::to_string(c.key) + " " + c.insName);
        clsLog log;
        log.setMode(c.mode);
        log.InsName = QString::fromLatin1(c.insName);
        clsLogInterval item = emptyInterval(log);
        // The value is set both on the cumulative level and on an interval, so one band value is
        // checked on both charts.
        switch (c.key) {
        case P::eLeq:
            log.LeqCumA(c.band).setValue(40);
            item.LeqA(c.band).setValue(40);
            break;
        case P::eLmin:
            log.LminCumA(c.band).setValue(40);
            item.LminA(c.band).setValue(40);
            break;
        default:
            log.LmaxCumA(c.band).setValue(40);
            item.LmaxA(c.band).setValue(40);
            break;
        }
        // An empty interval comes first, so a value in the second interval must still count.
        log.LogIntervals.Add(emptyInterval(log));
        log.LogIntervals.Add(item);
        log.SetPlottableValues();
        EXPECT_EQ(log.objLogOptions.Plottable(kA, kCum, qint16(c.key)), c.expected);
        EXPECT_EQ(log.objLogOptions.Plottable(kA, kInt, qint16(c.key)), c.expected);
    }
}

// ---------------------------------------------------------------------------
// The interval chart

// Only the first ten intervals are looked at.
TEST_F(PlottableTest, OnlyFirstTenIntervalsCount)
{
    struct Case {
        int withValue;   // the interval that holds the Ltm3 value
        bool expected;
    };
    // Interval 11 is the first past the ten looked at; 1 and 10 are the two ends of the counted
    // range.
    const Case cases[] = {{1, true}, {10, true}, {11, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.withValue);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        // The cumulative Ltm3 is set in every case. The cumulative chart offers it even when the
        // only interval value lies past the tenth.
        log.Ltm3CumA().setValue(82);
        for (int k = 1; k <= 11; ++k) {
            clsLogInterval item = emptyInterval(log);
            if (k == c.withValue)
                item.Ltm3A.setValue(81);
            log.LogIntervals.Add(item);
        }
        log.SetPlottableValues();
        EXPECT_EQ(log.objLogOptions.Plottable(kA, kInt, P::eLtm3), c.expected);
        EXPECT_TRUE(log.objLogOptions.Plottable(kA, kCum, P::eLtm3));
        // No Ltm5 value is set anywhere, so it must stay off the interval chart.
        EXPECT_FALSE(log.objLogOptions.Plottable(kA, kInt, P::eLtm5));
    }
}

// The first ten intervals that loaded are looked at. Intervals still to load,
// or of a range that could not be loaded, hold no values: a log whose first
// range failed offered none of its levels, only what needs no value.
TEST_F(PlottableTest, OnlyIntervalsThatLoadedCount)
{
    struct Case {
        const char *what;
        int missingTo;    // intervals 1 to this are missing
        bool pending;     // a stretch still to load, else records left not loaded
        int withValue;    // the interval that holds the Leq (0: none)
        bool expected;
    };
    // With five records missing, the loaded intervals start at 6: the tenth loaded is 15
    // (offered), the eleventh is 16 (not). "nothing loaded" uses 0, which matches no interval.
    const Case cases[] = {
        {"the first range left out", 100, false, 101, true},
        {"the first range still to load", 100, true, 101, true},
        {"the tenth interval that loaded", 5, false, 15, true},
        {"the eleventh interval that loaded", 5, false, 16, false},
        {"nothing loaded", 120, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        for (int k = 1; k <= 120; ++k) {
            clsLogInterval item = emptyInterval(log);
            if (k == c.withValue)
                item.LeqA(0).setValue(80);
            log.LogIntervals.Add(item);
        }
        if (c.pending) {
            // The pending path keeps the intervals after `missingTo` and sets a pending size of
            // 120. It then copies them back into positions `missingTo + 1` to 120, leaving the
            // front as not yet loaded.
            std::vector<LogInterval> loaded = log.LogIntervals.GetData();
            loaded.erase(loaded.begin(), loaded.begin() + c.missingTo);
            log.LogIntervals.SetPendingSize(120);
            qint32 from = c.missingTo + 1, to = 120;
            log.LogIntervals.copyData(std::move(loaded), from, to);
        } else {
            // The other path overwrites records 1 to `missingTo` with not-loaded records in place.
            for (int k = 1; k <= c.missingTo; ++k)
                log.LogIntervals.Record(k) = NotLoadedRecord();
        }
        // Both paths must leave the last missing record flagged not loaded; otherwise the case
        // would test nothing.
        ASSERT_TRUE(log.LogIntervals.RecordIfPresent(c.missingTo)->NotLoaded);
        log.SetPlottableValues();
        EXPECT_EQ(log.objLogOptions.Plottable(kA, kInt, P::eLeq), c.expected);
        // What needs no value of the intervals is offered all the same.
        EXPECT_TRUE(log.objLogOptions.Plottable(kA, kInt, P::eDoseET));
    }
}

// The overload flag needs firmware above 1.0 on the interval chart only.
TEST_F(PlottableTest, OverloadNeedsFirmwareAboveOne)
{
    struct Case {
        float firmware;
        bool expected;
    };
    // 1.0 itself is refused and 1.01 accepted, so the rule is strictly above 1.0. The cumulative
    // chart offers overload even at 0.0.
    const Case cases[] = {{0.0f, false}, {1.0f, false}, {1.01f, true}, {2.5f, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firmware);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.FirmwareVersion = c.firmware;
        log.LogIntervals.Add(emptyInterval(log));
        log.SetPlottableValues();
        for (qint16 chn : {kA, kB}) {
            EXPECT_EQ(log.objLogOptions.Plottable(chn, kInt, P::eOverload), c.expected);
            EXPECT_TRUE(log.objLogOptions.Plottable(chn, kCum, P::eOverload));
        }
    }
}

// ---------------------------------------------------------------------------
// Channel B and the Ln values

TEST_F(PlottableTest, ChannelBOff)
{
    // With channel B off, channel B's cumulative levels, which `fillLog` set to 80, are still
    // offered. The doses, dose per hour and Pa²h are not, and channel B's interval chart loses
    // DoseET.
    clsLog log;
    fillLog(log);
    log.IsChannelBOn = false;
    log.LogIntervals.Add(fullInterval(log));
    log.SetPlottableValues();
    EXPECT_EQ(plottable(log, kB, kCum),
              (Keys{P::eLeq, P::eLmin, P::eLmax, P::ePeak, P::eLepdET, P::eLepdMT, P::eLe_Sel, P::eOverload}));
    EXPECT_FALSE(log.objLogOptions.Plottable(kB, kInt, P::eDoseET));
    EXPECT_TRUE(log.objLogOptions.Plottable(kA, kInt, P::eDoseET));

    // Channel B's Leq follows its value, which is 0 when the channel is off.
    log.LeqCumB.setValue(0);
    log.SetPlottableValues();
    EXPECT_FALSE(log.objLogOptions.Plottable(kB, kCum, P::eLeq));

    // Channel on but no Pa²h of its own.
    log.IsChannelBOn = true;
    log.Pa2hCumB.setValue(0);
    log.SetPlottableValues();
    EXPECT_FALSE(log.objLogOptions.Plottable(kB, kCum, P::ePa2Hr));
    EXPECT_TRUE(log.objLogOptions.Plottable(kB, kCum, P::eDoseET));
}

// Ln values need a position in use and five minutes of measurement (for a
// zoomed copy: a source of five minutes).
TEST_F(PlottableTest, LnNeedsFiveMinutes)
{
    struct Case {
        const char *name;
        qint32 seconds;
        bool zoomed, parent5;
        bool expected;
    };
    // 299 s is refused and 300 s accepted. For a zoomed log only `IsParent5Mins` counts: 600 s
    // without it is refused, 60 s with it accepted.
    const Case cases[] = {
        {"4:59", 299, false, false, false},
        {"5:00", 300, false, false, true},
        {"zoomed, short source", 600, true, false, false},
        {"zoomed, long source", 60, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        // The environment location is used because it offers Ln 1 to 3 on both of channel A's
        // charts.
        fillLog(log, QStringLiteral("TK116"), QStringLiteral("ENV"));
        log.MeasurementTimeFromInstrument = c.seconds;
        log.IsZoomed = c.zoomed;
        log.IsParent5Mins = c.parent5;
        log.LogIntervals.Add(fullInterval(log));
        log.SetPlottableValues();
        for (qint16 chart : {kCum, kInt}) {
            EXPECT_EQ(log.objLogOptions.Plottable(kA, chart, P::eLn1), c.expected) << "chart " << chart;
            EXPECT_EQ(log.objLogOptions.Plottable(kA, chart, P::eLn3), c.expected) << "chart " << chart;
            // Position 4 was given no number by `fillLog`, so its Ln is never offered.
            EXPECT_FALSE(log.objLogOptions.Plottable(kA, chart, P::eLn4)) << "position not in use";
        }
    }
}

// ---------------------------------------------------------------------------
// Plotted flags and the template

TEST_F(PlottableTest, LosingPlottableClearsCumulativePlotted)
{
    clsLog log;
    log.setMode(clsLog::modeBroadband());
    // A new log starts with Leq plotted on both charts, before any plottable check.
    ASSERT_TRUE(log.objLogOptions.IsPlotted(kA, kCum, P::eLeq));
    ASSERT_TRUE(log.objLogOptions.StoredPlotted(kA, kInt, P::eLeq));

    log.SetPlottableValues();
    EXPECT_FALSE(log.objLogOptions.Plottable(kA, kCum, P::eLeq));
    // Losing plottable clears the cumulative stored flag, while the interval chart's stored flag
    // survives.
    EXPECT_FALSE(log.objLogOptions.StoredPlotted(kA, kCum, P::eLeq));
    // The interval chart keeps the user's choice for when it is plottable again.
    EXPECT_FALSE(log.objLogOptions.Plottable(kA, kInt, P::eLeq));
    EXPECT_TRUE(log.objLogOptions.StoredPlotted(kA, kInt, P::eLeq));

    log.LeqCumA(0).setValue(85);
    clsLogInterval item = emptyInterval(log);
    item.LeqA(0).setValue(85);
    log.LogIntervals.Add(item);
    log.SetPlottableValues();
    EXPECT_TRUE(log.objLogOptions.Plottable(kA, kCum, P::eLeq));
    // Once plottable again, the cumulative flag stays cleared, while the interval chart's kept
    // choice shows in `IsPlotted` again.
    EXPECT_FALSE(log.objLogOptions.IsPlotted(kA, kCum, P::eLeq));
    EXPECT_TRUE(log.objLogOptions.IsPlotted(kA, kInt, P::eLeq));
}

TEST_F(PlottableTest, TemplateLimitsWhatIsOffered)
{
    // The template is switched off per channel, chart and key. The other charts and channels of
    // the same keys must stay offered.
    templ().setPlottable(kA, kCum, P::eLeq, false);
    templ().setPlottable(kA, kInt, P::eLeq, false);
    templ().setPlottable(kB, kCum, P::ePeak, false);
    templ().setPlottable(kA, kCum, P::eOverload, false);
    clsLog log;
    fillLog(log);
    log.LogIntervals.Add(fullInterval(log));
    // The log's own copy says plottable; the template decides.
    log.objLogOptions.setPlottable(kA, kCum, P::eLeq, true);
    log.SetPlottableValues();
    EXPECT_FALSE(log.objLogOptions.Plottable(kA, kCum, P::eLeq));
    EXPECT_FALSE(log.objLogOptions.Plottable(kA, kInt, P::eLeq));
    EXPECT_FALSE(log.objLogOptions.Plottable(kB, kCum, P::ePeak));
    EXPECT_FALSE(log.objLogOptions.Plottable(kA, kCum, P::eOverload));
    // The same keys on another channel stay offered, so the template limits each channel and chart
    // on its own.
    EXPECT_TRUE(log.objLogOptions.Plottable(kB, kCum, P::eLeq));
    EXPECT_TRUE(log.objLogOptions.Plottable(kA, kCum, P::ePeak));
}

// Where the template allows them, LAvg and TWA follow channel A's values on the
// cumulative chart and are always offered on the interval chart, even at work.
TEST_F(PlottableTest, AverageAndTwaWhereTemplateAllows)
{
    // The template is opened for LAvg and TWA on the charts the checks cover, beyond channel A's
    // cumulative chart.
    for (qint16 key : {qint16(P::eLAvg), qint16(P::eTWA)}) {
        templ().setPlottable(kB, kCum, key, true);
        templ().setPlottable(kA, kInt, key, true);
        templ().setPlottable(kB, kInt, key, true);
    }
    struct Case {
        const char *name;
        const char *insName;
        const char *location;
        float value;
        bool intervals;
        bool cumulative, interval;
    };
    // Only channel A's LAvg and TWA are set. Channel B's cumulative chart must still follow them,
    // as `cumulative` holds for both channels.
    const Case cases[] = {
        {"value", "", "", 78, true, true, true},
        {"no value", "", "", 0, true, false, true},
        {"at work", "TK216", "IND", 78, true, false, true},
        {"no intervals", "", "", 78, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clsLog log;
        log.setMode(clsLog::modeBroadband());
        log.InsName = QString::fromLatin1(c.insName);
        log.setLocationType(QString::fromLatin1(c.location));
        log.LAvgCumA().setValue(c.value);
        log.TWACumA().setValue(c.value);
        if (c.intervals)
            log.LogIntervals.Add(emptyInterval(log));
        log.SetPlottableValues();
        for (qint16 key : {qint16(P::eLAvg), qint16(P::eTWA)})
            for (qint16 chn : {kA, kB}) {
                EXPECT_EQ(log.objLogOptions.Plottable(chn, kCum, key), c.cumulative) << key << " chn " << chn;
                EXPECT_EQ(log.objLogOptions.Plottable(chn, kInt, key), c.interval) << key << " chn " << chn;
            }
    }
}

} // namespace
