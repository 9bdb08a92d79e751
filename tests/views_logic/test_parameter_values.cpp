/*
 * Tests GetParameterValue in its two forms. One reads from a log, or from one of its interval
 * objects, and returns a ParameterValue that can point at the value the log holds. The other reads
 * an interval's stored record, using a band index and a shown weighting, and returns an optional
 * copy. distinctInterval gives every value a different number, so reading the wrong field shows up
 * as a mismatch. The tests check that cumulative answers are the log's own objects and that
 * overload is a new value of -1 or 0. They also check which requests give no value, how bands
 * apply, that both forms agree and that an interval not loaded gives nothing.
 */
#include "ViewsLogicTesting.h"

#include "basParameterValues.h"

#include <functional>

namespace {

using P = clsLogOptions;

// The shared base class supplies makeLog; this fixture adds nothing.
class ParameterValuesTest : public ViewsLogicTest {};

// An interval whose every value differs, read as set and in use.
clsLogInterval distinctInterval(const clsLog &log)
{
    clsLogInterval item;
    // Initializing with the log's shared object comes before LastBand, so the band count matches
    // the log's mode.
    item.Initialize(log.objLogShared);
    // The first call gives LeqA(0) the value 1.0 with calc value 1.5, and LminA(0) 2.0 with 2.5,
    // and so on. A value therefore never equals its calc value, and no two fields share a number.
    float v = 1.0f;
    auto set = [&v](clsValue &value) {
        value.setValue(v);
        value.setCalcValue(v + 0.5f);
        v += 1.0f;
    };
    for (int b = 0; b <= item.LastBand(); ++b) {
        set(item.LeqA(b));
        set(item.LminA(b));
        set(item.LmaxA(b));
        for (qint16 n = 1; n <= 10; ++n)
            set(item.LnA(n, b));
    }
    for (clsValue *value : {&item.PeakA, &item.LepdA, &item.DoseA, &item.SELA, &item.Ltm3A, &item.Ltm5A,
                            &item.Pa2hA, &item.LeqB, &item.LminB, &item.LmaxB, &item.PeakB, &item.SELB,
                            &item.LepdB, &item.DoseB, &item.Pa2hB})
        set(*value);
    // Only channel A is overloaded, so the two channels give different overload answers.
    item.OverloadedA = true;
    return item;
}

TEST_F(ParameterValuesTest, CumulativeValuesAreTheLogsOwnObjects)
{
    auto log = makeLog(clsLog::modeFullOctave());
    using Source = std::function<clsValue *(clsLog &)>;
    // An empty function marks a channel for which the parameter has no cumulative value.
    const Source none;
    struct Row {
        qint16 parameter;
        Source a, b;
    };
    // Each row gives a parameter and how to reach its channel A and channel B objects on the log;
    // Ltm, Ln, LAvg and TWA have none on B.
    const Row rows[] = {
        {P::eLeq, [](clsLog &l) { return &l.LeqCumA(QStringLiteral("1k")); }, [](clsLog &l) { return &l.LeqCumB; }},
        {P::eLmin, [](clsLog &l) { return &l.LminCumA(QStringLiteral("1k")); }, [](clsLog &l) { return &l.LminCumB; }},
        {P::eLmax, [](clsLog &l) { return &l.LmaxCumA(QStringLiteral("1k")); }, [](clsLog &l) { return &l.LmaxCumB; }},
        {P::ePeak, [](clsLog &l) { return &l.PeakCumA(); }, [](clsLog &l) { return &l.PeakCumB; }},
        {P::eLepdET, [](clsLog &l) { return &l.LepdETCumA(); }, [](clsLog &l) { return &l.LepdETCumB; }},
        {P::eLepdMT, [](clsLog &l) { return &l.LepdMTCumA(); }, [](clsLog &l) { return &l.LepdMTCumB; }},
        {P::eDoseET, [](clsLog &l) { return &l.DoseETCumA(); }, [](clsLog &l) { return &l.DoseETCumB; }},
        {P::eDoseMT, [](clsLog &l) { return &l.DoseMTCumA(); }, [](clsLog &l) { return &l.DoseMTCumB; }},
        {P::eDoseHour, [](clsLog &l) { return &l.DoseHourA(); }, [](clsLog &l) { return &l.DoseHourB; }},
        {P::eLtm3, [](clsLog &l) { return &l.Ltm3CumA(); }, none},
        {P::eLtm5, [](clsLog &l) { return &l.Ltm5CumA(); }, none},
        {P::eLe_Sel, [](clsLog &l) { return &l.SELCumA(); }, [](clsLog &l) { return &l.SELCumB; }},
        {P::ePa2Hr, [](clsLog &l) { return &l.Pa2hCumA(); }, [](clsLog &l) { return &l.Pa2hCumB; }},
        {P::eLn3, [](clsLog &l) { return &l.LnCumA(3, QStringLiteral("1k")); }, none},
        {P::eLn10, [](clsLog &l) { return &l.LnCumA(10, QStringLiteral("1k")); }, none},
        {P::eLAvg, [](clsLog &l) { return &l.mObjLAvgCumA; }, none},
        {P::eTWA, [](clsLog &l) { return &l.mObjTWACumA; }, none},
    };
    for (const Row &row : rows) {
        for (qint16 ch = 1; ch <= 2; ++ch) {
            const Source &source = ch == 1 ? row.a : row.b;
            // The value is non-zero, so it counts as set.
            if (source)
                source(*log)->setValue(42.5f);
            ParameterValue v = GetParameterValue(*log, nullptr, ch, row.parameter, QStringLiteral("1k"));
            if (!source) {
                EXPECT_FALSE(v) << "parameter " << row.parameter << " channel " << ch;
                continue;
            }
            ASSERT_TRUE(v) << "parameter " << row.parameter << " channel " << ch;
            EXPECT_TRUE(v.IsHeld());
            // Comparing addresses shows that the answer is the object in the log, not a copy of
            // it.
            EXPECT_EQ(&*v, source(*log)) << "parameter " << row.parameter << " channel " << ch;
            // A figure held as 0 is none: no point or bar at 0.
            source(*log)->setCalcValue(0);
            EXPECT_FALSE(GetParameterValue(*log, nullptr, ch, row.parameter, QStringLiteral("1k")))
                << "parameter " << row.parameter << " channel " << ch << " of none";
        }
    }

    // Changing the value in use through the answer changes the log.
    log->LeqCumA(0).setValue(90.0f);
    ASSERT_TRUE(GetParameterValue(*log, nullptr, 1, P::eLeq, QString()));
    // Writing through the answer changes the log's object, because the answer points at it.
    GetParameterValue(*log, nullptr, 1, P::eLeq, QString())->setCalcValue(91.5f);
    EXPECT_EQ(log->LeqCumA(0).CalcValue(), 91.5f);
}

TEST_F(ParameterValuesTest, OverloadIsAFreshValueOfMinusOneOrZero)
{
    auto log = makeLog();
    log->IsLoggingOverLoaded = true;
    for (qint16 ch = 1; ch <= 2; ++ch) {
        // Two calls are compared to show that each call builds a new object rather than pointing
        // into the log.
        ParameterValue first = GetParameterValue(*log, nullptr, ch, P::eOverload, QString());
        ParameterValue second = GetParameterValue(*log, nullptr, ch, P::eOverload, QString());
        ASSERT_TRUE(first && second);
        EXPECT_FALSE(first.IsHeld());
        EXPECT_NE(&*first, &*second);
        EXPECT_EQ(first->Value(), -1.0f);
        EXPECT_EQ(first->CalcValue(), -1.0f);
    }
    clsLogInterval item = distinctInterval(*log);   // channel A overloaded, B not
    EXPECT_EQ(GetParameterValue(*log, &item, 1, P::eOverload, QString())->CalcValue(), -1.0f);
    EXPECT_EQ(GetParameterValue(*log, &item, 2, P::eOverload, QString())->CalcValue(), 0.0f);
}

TEST_F(ParameterValuesTest, MissingValuesAreNoValueNotAnError)
{
    auto log = makeLog(clsLog::modeFullOctave());
    clsLogInterval item = distinctInterval(*log);
    // An interval holds none of these five parameters on either channel.
    for (qint16 p : {P::eLepdMT, P::eDoseMT, P::eDoseHour, P::eLAvg, P::eTWA})
        for (qint16 ch = 1; ch <= 2; ++ch)
            EXPECT_FALSE(GetParameterValue(*log, &item, ch, p, QString())) << "interval " << p << " channel " << ch;
    // Channel B has no Ln, Ltm, LAvg or TWA, either for the whole log or for an interval.
    for (qint16 p : {P::eLn1, P::eLn10, P::eLtm3, P::eLtm5, P::eLAvg, P::eTWA}) {
        EXPECT_FALSE(GetParameterValue(*log, nullptr, 2, p, QString())) << "log channel B " << p;
        EXPECT_FALSE(GetParameterValue(*log, &item, 2, p, QString())) << "interval channel B " << p;
    }
    for (clsLogInterval *source : {static_cast<clsLogInterval *>(nullptr), &item}) {
        // Channels 0 and 3, and parameter numbers 0 and 27, give no value, with or without an
        // interval.
        EXPECT_FALSE(GetParameterValue(*log, source, 3, P::eLeq, QString()));
        EXPECT_FALSE(GetParameterValue(*log, source, 0, P::eLeq, QString()));
        EXPECT_FALSE(GetParameterValue(*log, source, 1, 27, QString()));
        EXPECT_FALSE(GetParameterValue(*log, source, 1, 0, QString()));
    }
    // A log whose bands are not made yet has no band value to give, nor a
    // figure of none (its peak, held as 0).
    clsLog bare;
    EXPECT_FALSE(GetParameterValue(bare, nullptr, 1, P::eLeq, QString()));
    EXPECT_FALSE(GetParameterValue(bare, nullptr, 1, P::ePeak, QString()));
    EXPECT_TRUE(GetParameterValue(bare, nullptr, 1, P::eOverload, QString())) << "a flag, not a figure";
}

TEST_F(ParameterValuesTest, BandIsReadForChannelALevelsOnly)
{
    auto log = makeLog(clsLog::modeFullOctave());
    clsLogInterval item = distinctInterval(*log);
    const int k1 = log->e(QStringLiteral("1k"));
    // On channel A, Ln3 at 1k reads band k1 of the interval.
    EXPECT_EQ(GetParameterValue(*log, &item, 1, P::eLn3, QStringLiteral("1k"))->CalcValue(),
              item.LnA(3, k1).CalcValue());
    // An empty band label reads band 0, the overall value.
    EXPECT_EQ(GetParameterValue(*log, &item, 1, P::eLeq, QString())->CalcValue(), item.LeqA(0).CalcValue());
    // Peak has no bands, so the 1k label is ignored; channel B's Leq below ignores it likewise.
    EXPECT_EQ(GetParameterValue(*log, &item, 1, P::ePeak, QStringLiteral("1k"))->CalcValue(), item.PeakA.CalcValue());
    EXPECT_EQ(GetParameterValue(*log, &item, 2, P::eLeq, QStringLiteral("1k"))->CalcValue(), item.LeqB.CalcValue());
}

// Tables and charts read records straight from the store: every parameter,
// channel and band gives what the interval object gives.
TEST_F(ParameterValuesTest, RecordReadsAsTheIntervalObjectDoes)
{
    // Also with the bands shown in another weighting than measured.
    const std::pair<qint16, const char *> cases[] = {
        {clsLog::modeBroadband(), nullptr}, {clsLog::modeThirdOctave(), nullptr}, {clsLog::modeThirdOctave(), "Z"}};
    for (const auto &[mode, shownIn] : cases) {
        auto log = makeLog(mode);
        log->LogIntervals.Add(distinctInterval(*log));
        // The bands are measured in A. The third case then shows them in Z, so the record form
        // must apply the shown weighting as the interval object does.
        log->setFreqWeightA(QStringLiteral("A"));
        if (shownIn)
            ASSERT_TRUE(log->ShowFreqWeightA(QString::fromLatin1(shownIn)));
        const ShownWeighting shown = log->ShownWeightingA();
        // Rows are numbered from 1; Item builds an interval object from the same record that
        // Record returns.
        clsLogInterval item = log->LogIntervals.Item(1);
        const LogInterval &record = log->LogIntervals.Record(1);
        const qint16 last = log->e(QStringLiteral("Last"));
        for (qint16 band = 0; band <= last; ++band) {
            const QString label = log->eStr(band);
            // A band's label must map back to its own index, or the two forms would read different
            // bands.
            const int index = ParameterBandIndex(*log, label);
            ASSERT_EQ(index, band);
            // The ranges include channels 0 and 3 and parameters 0 and 27, so both forms must also
            // agree on giving no value.
            for (qint16 ch = 0; ch <= 3; ++ch) {
                for (qint16 p = 0; p <= 27; ++p) {
                    const ParameterValue fromItem = GetParameterValue(*log, &item, ch, p, label);
                    const std::optional<clsValue> fromRecord = GetParameterValue(record, ch, p, index, shown);
                    // Both forms must agree on whether there is a value before the values
                    // themselves are compared.
                    ASSERT_EQ(bool(fromItem), fromRecord.has_value())
                        << "mode " << mode << " band " << band << " channel " << ch << " parameter " << p;
                    if (!fromRecord)
                        continue;
                    EXPECT_EQ(fromRecord->CalcValue(), fromItem->CalcValue()) << band << ' ' << ch << ' ' << p;
                    EXPECT_EQ(fromRecord->Value(), fromItem->Value()) << band << ' ' << ch << ' ' << p;
                    EXPECT_EQ(fromRecord->Format(), fromItem->Format()) << band << ' ' << ch << ' ' << p;
                }
            }
        }
    }
}

// An interval not loaded has no value, read from its record or from its
// object alike: the interval graph drew its bars at 0 dB.
TEST_F(ParameterValuesTest, AnIntervalNotLoadedHasNoValueEitherWay)
{
    auto log = makeLog(clsLog::modeFullOctave());
    log->LogIntervals.Add(distinctInterval(*log));
    // Replacing the stored record makes Item build an object marked NotLoaded.
    log->LogIntervals.Record(1) = NotLoadedRecord();
    clsLogInterval item = log->LogIntervals.Item(1);
    ASSERT_TRUE(item.NotLoaded);
    for (qint16 ch = 1; ch <= 2; ++ch) {
        for (qint16 p = 1; p <= P::ParameterCount(); ++p) {
            EXPECT_FALSE(GetParameterValue(*log, &item, ch, p, QString())) << ch << ' ' << p;
            // The record form is read with band 0 and a default ShownWeighting.
            EXPECT_FALSE(GetParameterValue(log->LogIntervals.Record(1), ch, p, 0, ShownWeighting())) << ch << ' ' << p;
        }
    }
}

} // namespace
