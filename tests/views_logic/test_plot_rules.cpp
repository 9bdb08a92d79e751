#include "ViewsLogicTesting.h"

#include "basPlotRules.h"
#include "clsLogOptions.h"

#include <QSettings>

namespace {

using P = clsLogOptions;

// What the rules do to one cell, as two runs reveal it: T always True, F always
// False, D the default (True in the run whose defaults are True), K kept (the
// cell's own value). Letters are parameters 1 to 26.
struct RuleCase {
    const char *insName;
    const char *location;
    const char *cumulativeA;
    const char *intervalA;
};

//                               Leq..Ovl      Ln1-3 Ln4-10  LAvg TWA
const char *const kAtWorkCumA = "DTDFDDDDDFFFDK" "FFF" "FFFFFFF" "TT";
const char *const kAtWorkIntA = "DTDFDDDDDFFFDK" "FFF" "FFFFFFF" "KK";
const char *const kEnvCumA    = "DTDFFFFFFFFDFK" "DDD" "FFFFFFF" "TT";
const char *const kEnvIntA    = "DTDFFFFFFFFDFK" "DDD" "FFFFFFF" "KK";
const char *const kRestCumA   = "DTDFKKKKKFFKKK" "DDD" "FFFFFFF" "TT";
const char *const kRestIntA   = "DTDFKKKKKFFKKK" "DDD" "FFFFFFF" "KK";
const char *const kChannelB   = "DTDDFFFFFFFFFK" "FFF" "FFFFFFF" "KK";

void fillPlottable(clsLogOptions &o, bool value)
{
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 k = 1; k <= P::ParameterCount(); ++k)
                o.setPlottable(chn, chart, k, value);
}

class PlotRulesTest : public ViewsLogicTest {
protected:
    // The flags after the rules, from cells all `start` and defaults all `defaults`.
    clsLogOptions run(const char *insName, const char *location, bool start, bool defaults)
    {
        fillPlottable(Options().objLogOptions(), defaults);
        clsLogOptions o;
        fillPlottable(o, start);
        SetPlottedParameters(o, QString::fromUtf8(insName), QString::fromUtf8(location));
        return o;
    }

    void expectRow(const char *insName, const char *location, qint16 chn, qint16 chart, const char *letters)
    {
        const clsLogOptions low = run(insName, location, false, true);
        const clsLogOptions high = run(insName, location, true, false);
        for (qint16 k = 1; k <= P::ParameterCount(); ++k) {
            const char c = letters[k - 1];
            const bool expectLow = c == 'T' || c == 'D';
            const bool expectHigh = c == 'T' || c == 'K';
            EXPECT_EQ(low.Plottable(chn, chart, k), expectLow)
                << insName << " at '" << location << "' channel " << chn << " chart " << chart << " parameter " << k;
            EXPECT_EQ(high.Plottable(chn, chart, k), expectHigh)
                << insName << " at '" << location << "' channel " << chn << " chart " << chart << " parameter " << k;
        }
    }
};

TEST_F(PlotRulesTest, RuleSetFollowsModelAndExactLocationText)
{
    const RuleCase cases[] = {
        // An S model is at work wherever it is; an E model at work is at work too.
        {"Tavera S", "Environmental", kAtWorkCumA, kAtWorkIntA},
        {"Tavera E", "Noise At Work", kAtWorkCumA, kAtWorkIntA},
        {"Tavera SE", "Noise At Work", kAtWorkCumA, kAtWorkIntA},
        {"Tavera SE", "Environmental", kEnvCumA, kEnvIntA},
        {"Tavera E", "", kEnvCumA, kEnvIntA},
        {"Pelloria Essential E", "All Parameters", kEnvCumA, kEnvIntA},
        // Other letter cases and other texts choose no set of their own.
        {"Tavera SE", "environmental", kRestCumA, kRestIntA},
        {"Tavera SE", "NOISE AT WORK", kRestCumA, kRestIntA},
        {"Tavera SE", "All Parameters", kRestCumA, kRestIntA},
    };
    for (const RuleCase &c : cases) {
        expectRow(c.insName, c.location, 1, 1, c.cumulativeA);
        expectRow(c.insName, c.location, 1, 2, c.intervalA);
        expectRow(c.insName, c.location, 2, 1, kChannelB);
        expectRow(c.insName, c.location, 2, 2, kChannelB);
    }
}

TEST_F(PlotRulesTest, StoredPlottedFlagsAreUntouchedAndSecondCallChangesNothing)
{
    clsLogOptions o;
    o.setStoredPlotted(1, 1, P::ePeak, true);
    o.setStoredPlotted(2, 2, P::eLtm3, true);
    SetPlottedParameters(o, QStringLiteral("Tavera SE"), QStringLiteral("Environmental"));
    EXPECT_TRUE(o.StoredPlotted(1, 1, P::ePeak));
    EXPECT_TRUE(o.StoredPlotted(2, 2, P::eLtm3));
    EXPECT_FALSE(o.IsPlotted(1, 1, P::ePeak));

    const clsLogOptions once = o;
    clsLogOptions &back = SetPlottedParameters(o, QStringLiteral("Tavera SE"), QStringLiteral("Environmental"));
    EXPECT_EQ(&back, &o);
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 k = 1; k <= P::ParameterCount(); ++k)
                EXPECT_EQ(o.Plottable(chn, chart, k), once.Plottable(chn, chart, k)) << chn << chart << k;
}

// A drawing must not change the application's options: neither through the
// defaults it reads, nor by reading the stored settings back into them.
TEST_F(PlotRulesTest, ApplicationOptionsStayAsTheyAre)
{
    clsLogOptions &app = Options().objLogOptions();
    app.ExposureTime = 5.0f;
    clsLogOptions stored;
    stored.ExposureTime = 6.0f;
    stored.SaveToRegistry();
    const clsLogOptions before = app;

    clsLogOptions log;
    SetPlottedParameters(log, QStringLiteral("Tavera S"), QString());

    EXPECT_EQ(app.ExposureTime, 5.0f);
    for (qint16 chn = 1; chn <= 2; ++chn)
        for (qint16 chart = 1; chart <= 2; ++chart)
            for (qint16 k = 1; k <= P::ParameterCount(); ++k)
                EXPECT_EQ(app.Plottable(chn, chart, k), before.Plottable(chn, chart, k)) << chn << chart << k;
    clsLogOptions().SaveToRegistry();
}

} // namespace
