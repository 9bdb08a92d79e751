#include <gtest/gtest.h>

#include "FakeShell.h"
#include "QtPrinters.h"
#include "ShellServices.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "basXML.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The A and C weightings of IEC 61672-1 at a frequency, in dB.
double weightingA(double f)
{
    const double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    const double f_2 = f * f;
    return 20.0 * std::log10(f4 * f4 * f_2 * f_2
                             / ((f_2 + f1 * f1) * std::sqrt(f_2 + f2 * f2) * std::sqrt(f_2 + f3 * f3) * (f_2 + f4 * f4)))
        + 2.000;
}

double weightingC(double f)
{
    const double f1 = 20.598997, f4 = 12194.217;
    const double f_2 = f * f;
    return 20.0 * std::log10(f4 * f4 * f_2 / ((f_2 + f1 * f1) * (f_2 + f4 * f4))) + 0.062;
}

class WeightingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
    }
    void TearDown() override { ResetBranding(); }

    static void makeLog(clsLog &log, qint16 mode, const char *weighting)
    {
        log.setMode(mode);
        log.setFreqWeightA(QString::fromLatin1(weighting));
    }

    FakeShell shell;
};

// ---------------------------------------------------------------------------
// The correction table

// Every third-octave band, A to Z and C to Z, against the standard curves at the
// exact band frequencies (the table holds them to one decimal).
TEST_F(WeightingTest, CorrectionsFollowStandardCurves)
{
    struct Case {
        const char *from;
        double (*curve)(double);
    };
    const Case cases[] = {{"A", weightingA}, {"C", weightingC}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        clsLog log;
        makeLog(log, clsLog::modeThirdOctave(), c.from);
        for (int i = 1; i <= 33; ++i)
            log.LeqCumA(i).setValue(50);
        log.ShowFreqWeightA(QStringLiteral("Z"));
        EXPECT_EQ(log.FreqWeightA(), QStringLiteral("Z"));
        for (int i = 1; i <= 33; ++i) {
            const double f = 1000.0 * std::pow(10.0, (i - 20) / 10.0);
            EXPECT_NEAR(log.ShownLeqCumA(i).CalcValue(), 50.0 - c.curve(f), 0.052)
                << "band " << log.eStr(qint16(i)).toStdString();
        }
    }
}

// Telling rows of the table, through each weighting shown.
TEST_F(WeightingTest, TableRowsThroughConversions)
{
    struct Row {
        qint16 mode;
        const char *band;
        float a, c;   // what A- and C-weighted levels need added to be unweighted
    };
    const Row rows[] = {
        {clsLog::modeThirdOctave(), "12.5", 63.4f, 11.2f}, {clsLog::modeFullOctave(), "16", 56.7f, 8.5f},
        {clsLog::modeFullOctave(), "31.5", 39.4f, 3.0f},   {clsLog::modeFullOctave(), "63", 26.2f, 0.8f},
        {clsLog::modeThirdOctave(), "125", 16.1f, 0.2f},   {clsLog::modeFullOctave(), "1k", 0.0f, 0.0f},
        {clsLog::modeThirdOctave(), "2.5k", -1.3f, 0.3f},  {clsLog::modeThirdOctave(), "4k", -1.0f, 0.8f},
        {clsLog::modeFullOctave(), "8k", 1.1f, 3.0f},      {clsLog::modeThirdOctave(), "20k", 9.3f, 11.2f},
    };
    struct Conversion {
        const char *from, *to;
        float (*expected)(const Row &, float);
    };
    const Conversion conversions[] = {
        {"A", "Z", [](const Row &r, float l) { return l + r.a; }},
        {"C", "Z", [](const Row &r, float l) { return l + r.c; }},
        {"Z", "A", [](const Row &r, float l) { return l - r.a; }},
        {"Z", "C", [](const Row &r, float l) { return l - r.c; }},
        {"A", "C", [](const Row &r, float l) { return l + r.a - r.c; }},
        {"C", "A", [](const Row &r, float l) { return l + r.c - r.a; }},
    };
    const float level = 60;
    for (const Row &r : rows) {
        for (const Conversion &conv : conversions) {
            SCOPED_TRACE(std::string(r.band) + " " + conv.from + " to " + conv.to);
            clsLog log;
            makeLog(log, r.mode, conv.from);
            log.LeqCumA(r.band).setValue(level);
            log.ShowFreqWeightA(QString::fromLatin1(conv.to));
            EXPECT_EQ(log.FreqWeightA(), QString::fromLatin1(conv.to));
            EXPECT_NEAR(log.ShownLeqCumA(r.band).CalcValue(), conv.expected(r, level), 1e-4);
            // Other weightings of the same band: what the protector and noise
            // rating views read, the log shown in its own.
            EXPECT_EQ(log.LeqCumAIn(log.e(QString::fromLatin1(r.band)), QString::fromLatin1(conv.to)),
                      log.ShownLeqCumA(r.band).CalcValue());
            EXPECT_EQ(log.LeqCumA(r.band).CalcValue(), level) << "held as measured";
        }
    }
}

// Shown in another weighting and back: the level held all along, shown exactly.
TEST_F(WeightingTest, RoundTripReturnsTheLevel)
{
    clsLog log;
    makeLog(log, clsLog::modeThirdOctave(), "A");
    log.LeqCumA("12.5").setValue(20.03f);
    log.ShowFreqWeightA(QStringLiteral("Z"));
    EXPECT_FLOAT_EQ(log.ShownLeqCumA("12.5").CalcValue(), 83.43f);
    log.ShowFreqWeightA(QStringLiteral("C"));
    log.ShowFreqWeightA(QStringLiteral("A"));
    EXPECT_EQ(log.FreqWeightA(), QStringLiteral("A"));
    EXPECT_FALSE(log.IsFreqWeightAConverted());
    EXPECT_EQ(log.ShownLeqCumA("12.5").CalcValue(), 20.03f);
    EXPECT_EQ(log.LeqCumA("12.5").CalcValue(), 20.03f);
}

TEST_F(WeightingTest, OctaveLogAToC)
{
    clsLog log;
    makeLog(log, clsLog::modeFullOctave(), "A");
    log.LeqCumA("1k").setValue(70);
    log.LeqCumA("63").setValue(50);
    log.ShowFreqWeightA(QStringLiteral("C"));
    EXPECT_FLOAT_EQ(log.ShownLeqCumA("1k").CalcValue(), 70.0f);
    EXPECT_NEAR(log.ShownLeqCumA("63").CalcValue(), 75.4f, 1e-4);
    EXPECT_TRUE(shell.messages.isEmpty());
}

// ---------------------------------------------------------------------------
// The weighting asked for

TEST_F(WeightingTest, WeightingTextIsNormalised)
{
    struct Case {
        const char *asked;
        const char *result;   // the weighting afterwards
        bool converts;
    };
    const Case cases[] = {
        {"lin", "Z", true}, {"LINEAR", "Z", true}, {"z", "Z", true}, {"c", "C", true},
        {"B", "A", false},  {"", "A", false},      {"Fast", "A", false},
        {"a", "A", false},   // the weighting it already has
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        clsLog log;
        makeLog(log, clsLog::modeFullOctave(), "A");
        log.LeqCumA("63").setValue(50);
        EXPECT_EQ(log.ShowFreqWeightA(QString::fromLatin1(c.asked)), c.converts);
        EXPECT_EQ(log.FreqWeightA(), QString::fromLatin1(c.result));
        EXPECT_EQ(log.IsFreqWeightAConverted(), c.converts);
        if (c.converts)
            EXPECT_NE(log.ShownLeqCumA("63").CalcValue(), 50.0f);
        else
            EXPECT_EQ(log.ShownLeqCumA("63").CalcValue(), 50.0f);
        EXPECT_EQ(log.LeqCumA("63").CalcValue(), 50.0f);
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Which values move

// Only channel A's bands are shown in another weighting: its overall values
// are then the energy sums of the bands shown (no band, no sum); channel B and
// everything the log holds stay as they are.
TEST_F(WeightingTest, OnlyChannelABandLevelsAreShownOtherwise)
{
    clsLog log;
    makeLog(log, clsLog::modeThirdOctave(), "A");
    log.IsChannelBOn = true;
    log.setFreqWeightB(QStringLiteral("C"));
    log.LeqCumA(0).setValue(90);
    log.LminCumA(0).setValue(40);
    log.LmaxCumA(0).setValue(99);
    log.LeqCumA("125").setValue(60);
    log.LminCumA("125").setValue(40);
    log.LmaxCumA("125").setValue(80);
    log.LeqCumA("1k").setValue(70);
    log.LeqCumA("63").setValue(0);
    log.LminCumA("63").setValue(0);
    log.LeqCumB.setValue(95);
    log.LminCumB.setValue(70);
    log.LmaxCumB.setValue(105);

    log.ShowFreqWeightA(QStringLiteral("Z"));

    EXPECT_FLOAT_EQ(log.ShownLeqCumA("125").CalcValue(), 76.1f);
    EXPECT_FLOAT_EQ(log.ShownLminCumA("125").CalcValue(), 56.1f);
    EXPECT_FLOAT_EQ(log.ShownLmaxCumA("125").CalcValue(), 96.1f);
    // The value as read stays as the instrument gave it.
    EXPECT_FLOAT_EQ(log.ShownLeqCumA("125").Value(), 60.0f);
    // No value stays none.
    EXPECT_EQ(log.ShownLeqCumA("63").CalcValue(), 0.0f);
    EXPECT_EQ(log.ShownLminCumA("63").CalcValue(), 0.0f);
    EXPECT_EQ(log.ShownLmaxCumA("20k").CalcValue(), 0.0f);
    // The overall Leq of the bands shown (76.1 and 70 dB); no overall Lmin or
    // Lmax: no sum of the bands' minima or maxima is the whole's.
    EXPECT_NEAR(log.ShownLeqCumA(0).CalcValue(), 10 * std::log10(std::pow(10.0, 7.61) + std::pow(10.0, 7.0)), 1e-4);
    EXPECT_EQ(log.ShownLminCumA(0).CalcValue(), 0.0f);
    EXPECT_EQ(log.ShownLmaxCumA(0).CalcValue(), 0.0f);
    // Held as measured.
    EXPECT_FLOAT_EQ(log.LeqCumA("125").CalcValue(), 60.0f);
    EXPECT_FLOAT_EQ(log.LeqCumA(0).CalcValue(), 90.0f);
    EXPECT_FLOAT_EQ(log.LminCumA(0).CalcValue(), 40.0f);
    EXPECT_FLOAT_EQ(log.LmaxCumA(0).CalcValue(), 99.0f);
    EXPECT_FLOAT_EQ(log.LeqCumB.CalcValue(), 95.0f);
    EXPECT_FLOAT_EQ(log.LminCumB.CalcValue(), 70.0f);
    EXPECT_FLOAT_EQ(log.LmaxCumB.CalcValue(), 105.0f);
    EXPECT_EQ(log.FreqWeightB(), QStringLiteral("C"));
}

// Cumulative Ln values are shown in the weighting of their band at the
// positions in use, a value of 0 stays 0, and the overall Ln is none.
TEST_F(WeightingTest, CumulativeLnValues)
{
    clsLog log;
    makeLog(log, clsLog::modeFullOctave(), "A");
    log.setLnNumberA(1, 10);
    log.setLnNumberA(10, 90);
    log.LnCumA(1, "125").setValue(55);
    log.LnCumA(10, "8k").setValue(45);
    log.LnCumA(1, 0).setValue(66);
    log.LnCumA(2, "125").setValue(55);   // position not in use

    log.ShowFreqWeightA(QStringLiteral("Z"));

    EXPECT_FLOAT_EQ(log.ShownLnCumA(1, "125").CalcValue(), 71.1f);
    EXPECT_FLOAT_EQ(log.ShownLnCumA(10, "8k").CalcValue(), 46.1f);
    EXPECT_FLOAT_EQ(log.ShownLnCumA(1, 0).CalcValue(), 0.0f);
    EXPECT_FLOAT_EQ(log.ShownLnCumA(2, "125").CalcValue(), 55.0f);
    for (const char *band : {"16", "31.5", "63", "250", "1k", "16k"}) {
        EXPECT_EQ(log.ShownLnCumA(1, band).CalcValue(), 0.0f) << band;
        EXPECT_EQ(log.ShownLnCumA(10, band).CalcValue(), 0.0f) << band;
    }
    EXPECT_FLOAT_EQ(log.LnCumA(1, "125").CalcValue(), 55.0f);
    EXPECT_FLOAT_EQ(log.LnCumA(1, 0).CalcValue(), 66.0f);
}

// An interval's values are shown as the log's are: its bands in the weighting
// shown, its overall Leq, Lmin and Lmax the energy sums of the bands shown,
// its overall Ln none; the record holds what was measured.
TEST_F(WeightingTest, IntervalsAreShownAsTheLogIs)
{
    clsLog log;
    makeLog(log, clsLog::modeFullOctave(), "A");
    clsLogInterval first;
    first.Initialize(log.objLogShared);
    first.LeqA(0).setValue(88);
    first.LeqA("125").setValue(60);
    first.LminA("125").setValue(50);
    first.LmaxA("125").setValue(70);
    first.LnA(1, 0).setValue(62);
    first.LnA(1, "125").setValue(55);
    first.LnA(10, "125").setValue(52);
    first.LeqB.setValue(93);
    log.LogIntervals.Add(first);
    clsLogInterval second;
    second.Initialize(log.objLogShared);
    second.LeqA("63").setValue(40);
    log.LogIntervals.Add(second);
    const std::vector<LogInterval> held = log.LogIntervals.GetData();

    log.ShowFreqWeightA(QStringLiteral("Z"));
    const ShownWeighting shown = log.ShownWeightingA();
    ASSERT_TRUE(shown.Converts());
    const LogInterval &a = log.LogIntervals.Record(1);
    EXPECT_NEAR(shown.Leq(a, log.e("125")), 76.1, 1e-4);
    EXPECT_NEAR(shown.Lmin(a, log.e("125")), 66.1, 1e-4);
    EXPECT_NEAR(shown.Lmax(a, log.e("125")), 86.1, 1e-4);
    EXPECT_NEAR(shown.Ln(a, 1, log.e("125")), 71.1, 1e-4);
    EXPECT_NEAR(shown.Ln(a, 10, log.e("125")), 68.1, 1e-4);
    EXPECT_NEAR(shown.Leq(a, 0), 76.1, 1e-4) << "its only band's level";
    EXPECT_EQ(shown.Ln(a, 1, 0), 0.0f) << "no overall Ln in another weighting";
    EXPECT_EQ(shown.Leq(a, log.e("250")), 0.0f);
    const LogInterval &b = log.LogIntervals.Record(2);
    EXPECT_NEAR(shown.Leq(b, log.e("63")), 66.2, 1e-4);
    EXPECT_EQ(shown.Leq(b, log.e("125")), 0.0f);
    EXPECT_EQ(log.LogIntervals.GetData(), held);

    log.ShowFreqWeightA(QStringLiteral("A"));
    const ShownWeighting measured = log.ShownWeightingA();
    EXPECT_FALSE(measured.Converts());
    EXPECT_EQ(measured.Leq(a, 0), 88.0f);
    EXPECT_EQ(measured.Ln(a, 1, 0), 62.0f);
}

// ---------------------------------------------------------------------------
// What is made of no bands

// A peak is no band level: whatever weighting the bands are shown in, it keeps
// the weighting it was measured in, and its name; the overall Ln is not shown
// in another weighting. Back in that weighting the log shows what was
// measured; a log measured in a weighting the program does not know calls its
// peak plainly "Peak". A copy, and the log's element read back, keep all of
// it: the element holds the log as measured and names the weighting shown.
TEST_F(WeightingTest, ThePeakKeepsTheWeightingItWasMeasuredIn)
{
    struct Case {
        const char *measured;
        std::vector<const char *> conversions;
        const char *peak;
        bool converted;
    };
    const Case cases[] = {
        {"A", {"Z"}, "Apeak", true},
        {"A", {"Z", "C"}, "Apeak", true},
        {"A", {"Z", "A"}, "Apeak", false},
        {"C", {"A", "C"}, "Cpeak", false},
        {"C", {"Z"}, "Cpeak", true},
        {"", {"A"}, "Peak", true},
        {"A", {}, "Apeak", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.measured) + " to " + std::to_string(c.conversions.size()) + " weightings");
        clsLog log;
        makeLog(log, clsLog::modeThirdOctave(), c.measured);
        log.Name = QStringLiteral("Pump room");
        log.PeakCumA().setValue(100.4f);
        log.IsLnNumbersOn = true;
        log.setLnNumberA(1, 10);
        log.LnCumA(1, 0).setValue(83.0f);
        log.LnCumA(1, "1k").setValue(82.0f);
        const QString measured = log.SetTagData(false);
        for (const char *to : c.conversions)
            log.ShowFreqWeightA(QString::fromLatin1(to));

        clsLog copy;
        copy.Copy(log, 0, 0);
        clsLog read;
        read.setMode(clsLog::modeThirdOctave());
        const QString element = log.SetTagData(false);
        const XmlDocumentPtr doc = LoadXmlDocumentFromText(element);
        ASSERT_TRUE(doc->ok());
        read.GetData(doc->documentElement(), doc);
        for (const clsLog *l : {&log, &copy, &read}) {
            EXPECT_EQ(l->PeakTextA(), QLatin1String(c.peak));
            EXPECT_EQ(l->IsFreqWeightAConverted(), c.converted);
            EXPECT_EQ(l->FreqWeightA(), log.FreqWeightA());
            EXPECT_EQ(l->MeasuredFreqWeightA(), QLatin1String(c.measured));
            EXPECT_FLOAT_EQ(l->PeakCumA().CalcValue(), 100.4f);
            EXPECT_FLOAT_EQ(l->ShownLnCumA(1, 0).CalcValue(), c.converted ? 0.0f : 83.0f);
            EXPECT_FLOAT_EQ(l->LnCumA(1, 0).CalcValue(), 83.0f) << "kept, only not shown";
            EXPECT_NE(l->ShownLnCumA(1, "1k").CalcValue(), 0.0f) << "a band's Ln follows its band";
        }
        // The element is the log as measured, the weighting shown named beside.
        QString withoutShown = element;
        withoutShown.remove(QStringLiteral("<sfw>") + log.FreqWeightA() + QStringLiteral("</sfw>"));
        EXPECT_EQ(withoutShown, measured);
        EXPECT_EQ(element.contains(QLatin1String("<sfw>")), c.converted);
    }
}

// ---------------------------------------------------------------------------
// Broadband logs

TEST_F(WeightingTest, BroadbandLogWarnsAndKeepsItsWeighting)
{
    struct Case {
        const char *asked;
        bool warns;
    };
    const Case cases[] = {{"Z", true}, {"C", true}, {"A", true}, {"B", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        shell.messages.clear();
        clsLog log;
        makeLog(log, clsLog::modeBroadband(), "A");
        log.LeqCumA(0).setValue(85);
        clsLogInterval item;
        item.Initialize(log.objLogShared);
        item.LeqA(0).setValue(84);
        log.LogIntervals.Add(item);

        EXPECT_FALSE(log.ShowFreqWeightA(QString::fromLatin1(c.asked)));

        EXPECT_EQ(log.FreqWeightA(), QStringLiteral("A"));
        EXPECT_FLOAT_EQ(log.ShownLeqCumA(0).CalcValue(), 85.0f);
        EXPECT_FLOAT_EQ(log.LogIntervals.Item(1).LeqA(0).CalcValue(), 84.0f);
        ASSERT_EQ(shell.messages.size(), c.warns ? 1 : 0);
        if (c.warns) {
            EXPECT_EQ(shell.messages[0].prompt, LoadResStringEx(8601));
            EXPECT_EQ(shell.messages[0].prompt,
                      QStringLiteral("Frequency weighting changing will have no effect in this mode"));
            EXPECT_EQ(shell.messages[0].style, qint32(MsgExclamation));
            EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
        }
    }
}

} // namespace
