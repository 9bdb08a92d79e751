// A third-octave log whose bands are shown in another weighting than the one
// they were measured in (A), recalculated by the real worker: showing them so
// changes nothing the log holds. Whatever is done to it meanwhile (recalculated,
// a new criterion or exposure time, a range left out, copied, zoomed into,
// saved and opened again) it holds every value, its own and every interval's,
// exactly as a twin never shown otherwise that went the same way: its dose,
// LEP,d, TWA, LE and Pa²h those of its A-weighted level, its peak and channel B
// as they are. Meanwhile it shows the sums of the bands shown in place of its
// overall values, and no overall Ln; back in A it shows what it measured.

#include "LogRecalcTesting.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

using namespace workertest;

namespace {

// Sixty one-minute intervals from 08:00, criterion 85, exposure time 8 hours,
// A-weighted: half an hour near 75 dB, then half an hour near 92 dB. Four
// thirds carry each interval's level; its overall Leq is their energy sum, as a
// meter's is, but its overall Lmin, Lmax and L10 are the meter's own, unlike
// the sums of the bands' minima, maxima and L10 (those do not come at one
// moment): the bands' minima lie 10 dB under their Leq, the overall minimum 7 dB
// under; the maxima 9 dB over, the overall maximum 6 dB; the L10 2 and 3 dB over.
std::unique_ptr<clsLog> measuredLog(qint16 exchange)
{
    auto log = std::make_unique<clsLog>();
    log->setMode(clsLogShared::modeThirdOctave());
    log->Name = QStringLiteral("Pump room");
    log->setFreqWeightA(QStringLiteral("A"));
    log->setTimeWeightA(QStringLiteral("Fast"));
    log->Interval = 60;
    log->Criterion = 85;
    log->Exchange = exchange;
    log->objLogOptions.ExposureTime = 8;
    log->IsLnNumbersOn = true;
    log->setLnNumberA(1, 10);
    log->IsChannelBOn = true;
    log->setFreqWeightB(QStringLiteral("C"));
    log->StartDate.setDate(QStringLiteral("05/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    log->EndDate.setDate(QStringLiteral("05/03/2024"));
    log->EndTime.setTime(QStringLiteral("09:00:00"));
    const int bands[] = {log->e(QStringLiteral("125")), log->e(QStringLiteral("250")), log->e(QStringLiteral("1k")),
                         log->e(QStringLiteral("4k"))};
    const double shares[] = {-9.0, -6.0, -2.5, -4.0};
    log->LogIntervals.setArraySize(60);
    for (qint32 n = 1; n <= 60; ++n) {
        LogInterval &r = log->LogIntervals.Record(n);
        r.mLngInterval = 60;
        r.SampleDate = log->StartDate.getDate();
        r.SampleTime = 8 * 3600 + 60 * (n - 1);
        r.PeakA = r.PeakAv = 110;
        r.LeqB = r.LeqBv = 80 + n % 7;
        r.LminB = r.LminBv = 70 + n % 5;
        r.LmaxB = r.LmaxBv = 90 + n % 3;
        const double level = (n <= 30 ? 75.0 : 92.0) + 2.0 * std::sin(n / 3.0);
        double energy = 0;
        for (int k = 0; k < 4; ++k) {
            const double band = std::round((level + shares[k]) * 100) / 100;
            energy += std::pow(10.0, band / 10.0);
            both(r.mObjLeqA, r.mObjLeqAv, bands[k], band);
            both(r.mObjLminA, r.mObjLminAv, bands[k], band - 10);
            both(r.mObjLmaxA, r.mObjLmaxAv, bands[k], band + 9);
            both(r.mObjLnA, r.mObjLnAv, bands[k], 1, band + 2);
        }
        const double leq = double(float(10.0 * std::log10(energy)));
        both(r.mObjLeqA, r.mObjLeqAv, 0, leq);
        both(r.mObjLminA, r.mObjLminAv, 0, leq - 7);
        both(r.mObjLmaxA, r.mObjLmaxAv, 0, leq + 6);
        both(r.mObjLnA, r.mObjLnAv, 0, 1, leq + 3);
    }
    return log;
}

// Every value a log holds: its cumulative values of both channels (channel
// A's per band and Ln position) and each interval's record.
struct HeldValues {
    std::vector<float> cumulative;
    std::vector<LogInterval> records;
    bool operator==(const HeldValues &) const = default;
};

HeldValues heldValues(const clsLog &log)
{
    HeldValues held;
    std::vector<float> &v = held.cumulative;
    for (int b = 0; b <= log.LastBand(); ++b) {
        for (const clsValue *x : {&log.LeqCumA(b), &log.LminCumA(b), &log.LmaxCumA(b)})
            v.insert(v.end(), {x->Value(), x->CalcValue()});
        for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
            v.push_back(log.LnCumA(n, b).CalcValue());
    }
    for (const clsValue *x : {&log.PeakCumA(), &log.DoseETCumA(), &log.DoseMTCumA(), &log.DoseHourA(),
                              &log.LepdETCumA(), &log.LepdMTCumA(), &log.SELCumA(), &log.Pa2hCumA(),
                              &log.LAvgCumA(), &log.TWACumA(), &log.Ltm3CumA(), &log.Ltm5CumA(), &log.LeqCumB,
                              &log.LminCumB, &log.LmaxCumB, &log.PeakCumB, &log.DoseETCumB, &log.DoseMTCumB,
                              &log.LepdETCumB, &log.LepdMTCumB, &log.SELCumB, &log.DoseHourB, &log.Pa2hCumB})
        v.insert(v.end(), {x->Value(), x->CalcValue()});
    v.push_back(log.TWA8CumA());
    held.records = log.LogIntervals.GetData();
    return held;
}

class ConvertedWeighting : public LogRecalcTest {
protected:
    // The log's element saved and read back into a new log, its intervals
    // loaded, and recalculated on open or not (then working out what no file
    // holds, as an open does).
    static std::unique_ptr<clsLog> reopened(const QString &element, bool recalculateOnOpen)
    {
        const XmlDocumentPtr document = LoadXmlDocumentFromText(element);
        EXPECT_TRUE(document->ok());
        auto read = std::make_unique<clsLog>();
        read->GetData(document->documentElement(), document);
        read->CreateLoadThreads();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !read->IsLoadingIntervals() && !read->IntervalsToCome(); }, kTimeoutMs));
        drainWorker();
        if (recalculateOnOpen || !read->FullyCalculated)
            recalculate(*read, 4);
        else
            read->WorkOutWhatNoFileHolds();
        return read;
    }
    static std::unique_ptr<clsLog> reopened(clsLog &log, bool recalculateOnOpen)
    {
        return reopened(log.SetTagData(true), recalculateOnOpen);
    }

    // What the log shows of its overall values in the weighting shown: the Leq
    // the energy sum of the bands shown, the log's and each interval's, and no
    // overall Lmin, Lmax or Ln (no sum of the bands' stands for the whole's).
    static void expectBandsSumsShown(const clsLog &log)
    {
        const auto sumOf = [&log](clsValue (clsLog::*shown)(const BandKey &) const) {
            double energy = 0;
            for (int b = 1; b <= log.LastBand(); ++b)
                if (const float v = (log.*shown)(b).CalcValue(); v != 0)
                    energy += std::pow(10.0, double(v) / 10.0);
            return 10.0 * std::log10(energy);
        };
        EXPECT_NEAR(log.ShownLeqCumA(0).CalcValue(), sumOf(&clsLog::ShownLeqCumA), 1e-3);
        EXPECT_EQ(log.ShownLminCumA(0).CalcValue(), 0.0f) << "an overall Lmin is no sum of bands";
        EXPECT_EQ(log.ShownLmaxCumA(0).CalcValue(), 0.0f) << "an overall Lmax is no sum of bands";
        EXPECT_EQ(log.ShownLnCumA(1, 0).CalcValue(), 0.0f) << "an overall Ln is no sum of bands";
        const ShownWeighting shown = log.ShownWeightingA();
        for (qint32 n = 1; n <= log.LogIntervals.Count(); ++n) {
            const LogInterval &r = log.LogIntervals.Record(n);
            double energy = 0;
            for (int b = 1; b <= log.LastBand(); ++b)
                if (const float v = shown.Leq(r, b); v != 0)
                    energy += std::pow(10.0, double(v) / 10.0);
            EXPECT_NEAR(shown.Leq(r, 0), 10.0 * std::log10(energy), 1e-3) << "interval " << n;
            EXPECT_EQ(shown.Ln(r, 1, 0), 0.0f) << "interval " << n;
            EXPECT_EQ(shown.Lmax(r, 0), 0.0f) << "interval " << n;
        }
    }

    FakeShell shell;
};

// What a user does to a log, to the log shown otherwise and to its twin alike;
// it may leave a new log in its place (a copy, the log opened again).
struct Path {
    const char *what;
    std::function<void(std::unique_ptr<clsLog> &)> take;
};

} // namespace

TEST_F(ConvertedWeighting, TheLogHoldsWhatWasMeasuredWhateverWeightingItShows)
{
    const Path paths[] = {
        {"shown so", [](std::unique_ptr<clsLog> &) {}},
        {"recalculated", [](std::unique_ptr<clsLog> &log) { recalculate(*log, 4); }},
        {"a new criterion",
         [](std::unique_ptr<clsLog> &log) {
             log->Criterion = 90;
             recalculate(*log, 4);
         }},
        {"a new exposure time",
         [](std::unique_ptr<clsLog> &log) {
             log->objLogOptions.ExposureTime = 4;
             log->RecalcValues(0);
         }},
        {"a range left out",
         [](std::unique_ptr<clsLog> &log) {
             log->LogIntervals.CutIntervals = QStringList{QStringLiteral("21~40")};
             recalculate(*log, 4);
         }},
        {"a zoomed copy",
         [](std::unique_ptr<clsLog> &log) {
             auto zoomed = std::make_unique<clsLog>();
             zoomed->Copy(*log, 21, 50);
             zoomed->IsZoomed = true;
             recalculate(*zoomed, 2);
             log = std::move(zoomed);
         }},
        {"a whole copy (pasted)",
         [](std::unique_ptr<clsLog> &log) {
             auto copy = std::make_unique<clsLog>();
             copy->Copy(*log, 0, 0);
             log = std::move(copy);
         }},
        {"saved and opened again, recalculated", [](std::unique_ptr<clsLog> &log) { log = reopened(*log, true); }},
        {"saved and opened again, not recalculated",
         [](std::unique_ptr<clsLog> &log) { log = reopened(*log, false); }},
    };
    for (const qint16 exchange : {3, 4, 5}) {
        for (const char *weighting : {"C", "Z"}) {
            for (const Path &path : paths) {
                SCOPED_TRACE(::testing::Message() << exchange << " dB, in " << weighting << ", " << path.what);
                std::unique_ptr<clsLog> twin = measuredLog(exchange);
                std::unique_ptr<clsLog> log = measuredLog(exchange);
                recalculate(*twin, 4);
                recalculate(*log, 4);
                // The meter's own peak and channel-B minimum of the whole log,
                // which no interval reaches (a log read without a recalculation
                // holds them so).
                for (clsLog *l : {twin.get(), log.get()}) {
                    l->PeakCumA().setValue(113.4f);
                    l->LminCumB.setValue(61.2f);
                }

                log->ShowFreqWeightA(QString::fromLatin1(weighting));
                path.take(log);
                path.take(twin);
                ASSERT_TRUE(log->IsFreqWeightAConverted());
                EXPECT_EQ(log->FreqWeightA(), QString::fromLatin1(weighting));
                EXPECT_TRUE(heldValues(*log) == heldValues(*twin)) << "a value held changed";
                EXPECT_GT(twin->TWACumA().CalcValue(), 0.0f) << "an A-weighted dose has its TWA";
                // The bands' sums in the weighting shown show meanwhile.
                expectBandsSumsShown(*log);
                EXPECT_GT(std::fabs(log->ShownLeqCumA(0).CalcValue() - twin->LeqCumA(0).CalcValue()), 0.1f);
                EXPECT_GT(std::fabs(log->ShownLmaxCumA(0).CalcValue() - twin->LmaxCumA(0).CalcValue()), 1.0f);

                log->ShowFreqWeightA(QStringLiteral("A"));
                ASSERT_FALSE(log->IsFreqWeightAConverted());
                EXPECT_TRUE(heldValues(*log) == heldValues(*twin));
                EXPECT_EQ(log->ShownLeqCumA(0).CalcValue(), twin->LeqCumA(0).CalcValue());
                EXPECT_EQ(log->ShownLmaxCumA(0).CalcValue(), twin->LmaxCumA(0).CalcValue());
                EXPECT_EQ(log->ShownLnCumA(1, 0).CalcValue(), twin->ShownLnCumA(1, 0).CalcValue());
                // Saved in the weighting measured in, it is its twin's element.
                EXPECT_EQ(log->SetTagData(true), twin->SetTagData(true));
            }
        }
    }
}

// A save while the bands are shown in another weighting writes what the log
// holds, as measured, and names the weighting shown: the element is the one a
// save in A writes, but for that name. Opened again it shows that weighting;
// back in A, it is saved as before.
TEST_F(ConvertedWeighting, ASaveWhileShownOtherwiseKeepsTheMeasuredValues)
{
    std::unique_ptr<clsLog> log = measuredLog(3);
    recalculate(*log, 4);
    const QString measured = log->SetTagData(true);

    log->ShowFreqWeightA(QStringLiteral("Z"));
    const QString shown = log->SetTagData(true);
    EXPECT_EQ(QString(shown).remove(QStringLiteral("<sfw>Z</sfw>")), measured);
    EXPECT_TRUE(shown.contains(QLatin1String("<fw>A</fw><sfw>Z</sfw>")));
    for (const bool recalculateOnOpen : {false, true}) {
        SCOPED_TRACE(recalculateOnOpen);
        std::unique_ptr<clsLog> read = reopened(shown, recalculateOnOpen);
        ASSERT_TRUE(read->IsFreqWeightAConverted());
        EXPECT_EQ(read->FreqWeightA(), QStringLiteral("Z"));
        EXPECT_EQ(read->MeasuredFreqWeightA(), QStringLiteral("A"));
        // What the log measured gives, read from its file the same way.
        const QString measuredRead = reopened(measured, recalculateOnOpen)->SetTagData(true);
        EXPECT_EQ(read->SetTagData(true).toStdString(),
                  QString(measuredRead).replace(QStringLiteral("<fw>A</fw>"), QStringLiteral("<fw>A</fw><sfw>Z</sfw>")).toStdString());
        read->ShowFreqWeightA(QStringLiteral("A"));
        EXPECT_EQ(read->SetTagData(true).toStdString(), measuredRead.toStdString());
    }
}

// A log without intervals shows the sums of its bands shown in place of its
// overall values, through the passes it is given; back in A, its values
// measured; it holds them throughout.
TEST_F(ConvertedWeighting, ALogWithoutIntervalsHoldsItsMeasuredValues)
{
    std::unique_ptr<clsLog> log = measuredLog(3);
    recalculate(*log, 4);
    log->LogIntervals.setArraySize(0);
    log->RecalcValues(4);
    const HeldValues held = heldValues(*log);
    const float lmax = log->LmaxCumA(0).CalcValue();

    log->ShowFreqWeightA(QStringLiteral("Z"));
    for (const qint32 mode : {2, 4}) {
        SCOPED_TRACE(mode);
        log->RecalcValues(mode);
        EXPECT_TRUE(heldValues(*log) == held);
        expectBandsSumsShown(*log);
        EXPECT_NE(log->ShownLmaxCumA(0).CalcValue(), lmax);
    }
    log->ShowFreqWeightA(QStringLiteral("A"));
    EXPECT_TRUE(heldValues(*log) == held);
    EXPECT_EQ(log->ShownLmaxCumA(0).CalcValue(), lmax);
}

namespace {

// The element of a log as a version that converted the bands in place wrote it
// while they were in `to`: every band of channel A (the log's and each
// interval's Leq, Lmin, Lmax and Ln) moved out of A into `to`, the overall
// values those of the bands moved (as that version's pass worked them out),
// the weighting measured named as "mfw" and, with `keptMeasured`, the overall
// values measured kept beside them ("mleq" ... "mln10").
QString convertedByAnEarlierVersion(const clsLog &measured, const char *to, bool keptMeasured)
{
    const XmlDocumentPtr document = LoadXmlDocumentFromText(const_cast<clsLog &>(measured).SetTagData(true));
    EXPECT_TRUE(document->ok());
    const clsLogShared &shared = *measured.objLogShared;
    const std::vector<std::string> &names = shared.BandElementNames();
    const auto shift = [&shared, to](std::size_t b) {
        const QString label = shared.eStr(qint16(b));
        return std::array<float, 2>{FreqWeightToZ(QStringLiteral("A"), label),
                                    -FreqWeightToZ(QString::fromLatin1(to), label)};
    };
    const auto convert = [&](pugi::xml_node ca, bool interval) {
        for (const char *container : {"leq", "lmin", "lmax", "ln1", "ln2", "ln3", "ln4", "ln5", "ln6", "ln7", "ln8",
                                      "ln9", "ln10"}) {
            pugi::xml_node c = ca.child(container);
            if (!c)
                continue;
            double energy = 0;
            for (std::size_t b = 1; b < names.size(); ++b)
                if (pugi::xml_node band = c.child(names[b].c_str())) {
                    const float v = ShiftedBand(float(band.text().as_double()), shift(b));
                    band.text().set(double(v));
                    energy += std::pow(10.0, double(v) / 10.0);
                }
            // The log's overall Ln was never worked out again.
            if (pugi::xml_node overall = c.child("f"); overall && (interval || container[1] != 'n')) {
                if (keptMeasured && (interval || container[1] != 'n')) {
                    const std::string kept = std::string("m") + container;
                    ca.append_child(kept.c_str()).text().set(overall.text().as_string());
                }
                overall.text().set(energy > 0 ? 10.0 * std::log10(energy) : 0.0);
            }
        }
        pugi::xml_node fw = ca.child("fw");
        fw.text().set(to);
        ca.insert_child_after("mfw", fw).text().set("A");
    };
    const pugi::xml_node log = document->documentElement();
    convert(log.child("ca"), false);
    for (pugi::xml_node intvl : log.child("intvls").children("intvl"))
        convert(intvl.child("ca"), true);
    std::ostringstream text;
    document->dom().save(text, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(text.str());
}

} // namespace

// A file a version that converted the bands in place saved while they were in
// C or Z is taken back into A as it is read: the log and its intervals hold
// their bands as measured again (to within the float steps of the move there
// and back), and their overall values those the file kept as measured, or,
// where it kept none, the energy sums of the bands taken back. The log is
// shown in the weighting it was saved in. A file that kept no values measured,
// or one converted to A (whose dose was the converted level's), is worked out
// again from what was measured.
TEST_F(ConvertedWeighting, AFileAnEarlierVersionConvertedIsTakenBackAsItIsRead)
{
    std::unique_ptr<clsLog> measured = measuredLog(3);
    recalculate(*measured, 4);
    measured->FullyCalculated = true;
    const QString asMeasured = measured->SetTagData(true);
    // The overall values as the file holds them (to its seven digits).
    const std::unique_ptr<clsLog> asRead = reopened(asMeasured, false);
    struct Case {
        const char *to;
        bool keptMeasured;
    } const cases[] = {{"Z", true}, {"C", true}, {"Z", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to << (c.keptMeasured ? ", values measured kept" : ""));
        const QString legacy = convertedByAnEarlierVersion(*measured, c.to, c.keptMeasured);
        ASSERT_TRUE(legacy.contains(QStringLiteral("<fw>") + QLatin1String(c.to) + QStringLiteral("</fw><mfw>A</mfw>")));
        ASSERT_EQ(legacy.contains(QLatin1String("<mln1>")), c.keptMeasured);

        const XmlDocumentPtr document = LoadXmlDocumentFromText(legacy);
        ASSERT_TRUE(document->ok());
        clsLog read;
        read.GetData(document->documentElement(), document);
        EXPECT_EQ(read.FullyCalculated, c.keptMeasured);
        read.CreateLoadThreads();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !read.IsLoadingIntervals() && !read.IntervalsToCome(); }, kTimeoutMs));
        drainWorker();
        EXPECT_EQ(read.MeasuredFreqWeightA(), QStringLiteral("A"));
        EXPECT_EQ(read.FreqWeightA(), QLatin1String(c.to));

        for (int b = 1; b <= read.LastBand(); ++b) {
            EXPECT_NEAR(read.LeqCumA(b).CalcValue(), measured->LeqCumA(b).CalcValue(), 2e-5f) << b;
            EXPECT_NEAR(read.LmaxCumA(b).CalcValue(), measured->LmaxCumA(b).CalcValue(), 2e-5f) << b;
        }
        ASSERT_EQ(read.LogIntervals.Count(), measured->LogIntervals.Count());
        for (qint32 n = 1; n <= read.LogIntervals.Count(); ++n) {
            SCOPED_TRACE(n);
            const LogInterval &r = read.LogIntervals.Record(n), &m = measured->LogIntervals.Record(n);
            for (int b = 1; b <= read.LastBand(); ++b) {
                EXPECT_NEAR(r.mObjLeqA[b], m.mObjLeqA[b], 2e-5);
                EXPECT_NEAR(r.mObjLminA[b], m.mObjLminA[b], 2e-5);
                EXPECT_NEAR(r.mObjLnA(b, 1), m.mObjLnA(b, 1), 2e-5);
            }
            if (c.keptMeasured) {
                const LogInterval &f = asRead->LogIntervals.Record(n);
                EXPECT_EQ(r.mObjLeqA[0], f.mObjLeqA[0]);
                EXPECT_EQ(r.mObjLminA[0], f.mObjLminA[0]);
                EXPECT_EQ(r.mObjLmaxA[0], f.mObjLmaxA[0]);
                EXPECT_EQ(r.mObjLnA(0, 1), f.mObjLnA(0, 1));
                EXPECT_EQ(r.mObjLnA(0, 2), 0.0) << "a position without a value has none";
            } else {
                // The energy sums of the bands taken back: the sums in A.
                EXPECT_NEAR(r.mObjLeqA[0], m.mObjLeqA[0], 1e-3);
                EXPECT_NEAR(r.mObjLminA[0], EnergySumOfBands(read.LastBand(), [&m](int b) { return float(m.mObjLminA[b]); }), 1e-3);
            }
        }
        if (c.keptMeasured) {
            EXPECT_EQ(read.LeqCumA(0).CalcValue(), asRead->LeqCumA(0).CalcValue());
            EXPECT_EQ(read.LmaxCumA(0).CalcValue(), asRead->LmaxCumA(0).CalcValue());
            // Shown in A it holds the file as that version would have saved it in A.
            read.ShowFreqWeightA(QStringLiteral("A"));
            const QRegularExpression sevenDigits(QStringLiteral("<f\\w*>[^<]*</f\\w*>"));
            EXPECT_EQ(QString(read.SetTagData(true)).remove(sevenDigits), QString(asMeasured).remove(sevenDigits));
        } else {
            recalculate(read, 4);
            EXPECT_NEAR(read.LeqCumA(0).CalcValue(), measured->LeqCumA(0).CalcValue(), 1e-3);
            EXPECT_NEAR(read.DoseETCumA().CalcValue(), measured->DoseETCumA().CalcValue(),
                        measured->DoseETCumA().CalcValue() * 1e-4f)
                << "worked out again from the A-weighted level";
        }
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}
