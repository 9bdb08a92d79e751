/*
 * Checks the small text helpers that the value labels use. These cover a cumulative value shown
 * only when plottable on chart 1, channel B only when the log has it, Ln texts with their slot
 * number, and the TWA8, location and instrument captions. Each case sets flags on a log or an
 * options object and compares the returned text.
 */
#include "ViewsLogicTesting.h"

#include "basValueText.h"

namespace {

using P = clsLogOptions;

class ValueTextTest : public ViewsLogicTest {};

TEST_F(ValueTextTest, ValueShownOnlyWhenPlottableOnTheCumulativeChart)
{
    clsLogOptions o;
    clsValue v;
    v.setValue(85.26f);
    clsValue zero;
    // Lmax is plottable only on chart 2, which does not count here; the cumulative check reads
    // chart 1 alone.
    o.setPlottable(1, 1, P::eLeq, true);
    o.setPlottable(1, 2, P::eLmax, true);
    o.setPlottable(1, 1, P::eLmax, false);
    // 85.26 is written with one decimal, "85.3"; a zero value gives an empty string, and a value
    // not plottable gives no optional at all.
    EXPECT_EQ(PlottableValueText(o, 1, P::eLeq, v), QStringLiteral("85.3"));
    EXPECT_EQ(PlottableValueText(o, 1, P::eLeq, zero), QString());
    EXPECT_FALSE(PlottableValueText(o, 1, P::eLmax, v).has_value());

    // Channel B shows nothing on a log without it, plottable or not.
    auto log = makeLog();
    log->LeqCumB.setValue(80.0f);
    log->objLogOptions.setPlottable(2, 1, P::eLeq, true);
    // Channel B needs both IsChannelBOn and its chart-1 flag, and if either is missing the result
    // is an empty string.
    EXPECT_EQ(CumulativeValueText(*log, 2, P::eLeq, log->LeqCumB), QString());
    log->IsChannelBOn = true;
    EXPECT_EQ(CumulativeValueText(*log, 2, P::eLeq, log->LeqCumB), QStringLiteral("80.0"));
    log->objLogOptions.setPlottable(2, 1, P::eLeq, false);
    EXPECT_EQ(CumulativeValueText(*log, 2, P::eLeq, log->LeqCumB), QString());
}

TEST_F(ValueTextTest, LnListTextNeedsValidShowableSlot)
{
    auto log = makeLog(clsLog::modeFullOctave());
    // 600 seconds is long enough for Ln values to be shown without forcing.
    log->MeasurementTimeFromInstrument = 600;
    log->setLnNumberA(1, 10);
    log->setLnNumberA(2, 90);
    log->LnCumA(1, 0).setValue(88.2f);
    log->LnCumA(2, 0).setValue(72.5f);
    log->LnCumA(1, QStringLiteral("1k")).setValue(60.4f);
    log->objLogOptions.setPlottable(1, 1, P::eLn1, true);
    log->objLogOptions.setPlottable(1, 1, P::eLn2, false);
    const qint16 k1 = log->e(QStringLiteral("1k"));

    EXPECT_EQ(CumulativeLnText(*log, 1, 0, false), QStringLiteral("(L10) 88.2"));
    // A band index reads the Ln value of that band, 60.4 at 1k, with the slot's number still in
    // brackets.
    EXPECT_EQ(CumulativeLnText(*log, 1, k1, false), QStringLiteral("(L10) 60.4"));
    EXPECT_EQ(CumulativeLnText(*log, 2, 0, false), QString());       // not plottable
    EXPECT_EQ(CumulativeLnText(*log, 3, 0, false), QString());       // slot not used
    // Passing true shows slot 2 even though its flag is off.
    EXPECT_EQ(CumulativeLnText(*log, 2, 0, true), QStringLiteral("(L90) 72.5"));
    log->MeasurementTimeFromInstrument = 240;                          // under 5 minutes
    // At 240 seconds Ln is hidden unless forced, as the next line shows.
    EXPECT_EQ(CumulativeLnText(*log, 1, 0, false), QString());
    EXPECT_EQ(CumulativeLnText(*log, 1, 0, true), QStringLiteral("(L10) 88.2"));
}

TEST_F(ValueTextTest, SmallTexts)
{
    // TWA8 of zero is empty; 84.26 rounds to "84.3".
    EXPECT_EQ(TWA8Text(0.0f), QString());
    EXPECT_EQ(TWA8Text(84.26f), QStringLiteral("84.3"));
    // The two short location codes are mapped to shorter labels, other texts pass through
    // unchanged and an empty one stays empty.
    EXPECT_EQ(LocationModeText(QStringLiteral("IND")), QStringLiteral("N@W"));
    EXPECT_EQ(LocationModeText(QStringLiteral("ENV")), QStringLiteral("Env"));
    EXPECT_EQ(LocationModeText(QStringLiteral("Noise At Work")), QStringLiteral("Noise At Work"));
    EXPECT_EQ(LocationModeText(QString()), QString());
    EXPECT_EQ(InstrumentCaption(QStringLiteral("TK257"), QStringLiteral("12345"), 1.06f),
              QStringLiteral("Instrument: Model TK257, Serial 12345, Firmware 1.06"));
    // A firmware of 0 leaves the firmware part out, and 2.0 is written with two decimals as
    // "2.00".
    EXPECT_EQ(InstrumentCaption(QStringLiteral("TK257"), QStringLiteral("12345"), 0.0f),
              QStringLiteral("Instrument: Model TK257, Serial 12345"));
    EXPECT_EQ(InstrumentCaption(QStringLiteral("TK120"), QStringLiteral("7"), 2.0f),
              QStringLiteral("Instrument: Model TK120, Serial 7, Firmware 2.00"));
}

} // namespace
