// A third-octave log whose bands are converted from the weighting they were
// measured in (A) to C or Z, by the real worker: meanwhile its overall values
// are the sums of the converted bands, but its dose, LEP,d, TWA, LE and Pa²h
// stay those of its A-weighted level, and its peak and channel B as they are,
// whatever is done to it (recalculated, a new criterion or exposure time, a
// range left out, copied, zoomed into, saved and opened again); back in A, its
// overall values and every interval's are the ones measured, exactly as those
// of a twin never converted that went the same way.

#include "LogRecalcTesting.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <memory>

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

// The overall values a log element holds: the log's and each interval's Leq,
// Lmin, Lmax and Ln texts ("ca/leq/f"), and nothing of a conversion.
QStringList overallValuesIn(const QString &logElement)
{
    const XmlDocumentPtr document = LoadXmlDocumentFromText(logElement);
    EXPECT_TRUE(document->ok());
    QStringList values;
    const auto add = [&values](const QString &where, pugi::xml_node ca) {
        for (const char *name : {"leq", "lmin", "lmax", "ln1", "ln2", "ln3", "ln4", "ln5", "ln6", "ln7", "ln8", "ln9",
                                 "ln10", "mfw", "mleq", "mlmin", "mlmax", "mln1", "mln2"})
            if (const pugi::xml_node e = ca.child(name))
                values << where + QLatin1Char(' ') + QLatin1String(name) + QLatin1Char(' ')
                              + QString::fromUtf8(e.child("f") ? e.child("f").child_value() : e.child_value());
    };
    const pugi::xml_node log = document->documentElement();
    add(QStringLiteral("log"), log.child("ca"));
    int n = 0;
    for (const pugi::xml_node intvl : log.child("intvls").children("intvl"))
        add(QStringLiteral("interval %1").arg(++n), intvl.child("ca"));
    return values;
}

class ConvertedWeighting : public LogRecalcTest {
protected:

    // Edit > Convert Frequency Weighting, as the main window does it.
    static void convert(clsLog &log, const char *weighting)
    {
        log.AdjustFreqWeight(QString::fromLatin1(weighting), true);
        recalculate(log, 3);
    }
    // The log's element saved and read back into a new log, its intervals
    // loaded, and recalculated on open or not (then working out what no file
    // holds, as an open does).
    static std::unique_ptr<clsLog> reopened(clsLog &log, bool recalculateOnOpen)
    {
        const XmlDocumentPtr document = LoadXmlDocumentFromText(log.SetTagData(true));
        EXPECT_TRUE(document->ok());
        auto read = std::make_unique<clsLog>();
        read->GetData(document->documentElement(), document);
        read->CreateLoadThreads();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !read->IntervalsLoading && !read->IntervalsToLoad; }, kTimeoutMs));
        drainWorker();
        if (recalculateOnOpen)
            recalculate(*read, 4);
        else
            read->WorkOutWhatNoFileHolds();
        return read;
    }

    // Channel A's dose and exposure, and those of every interval, alike, and
    // what is made of no bands of channel A: its peak and channel B.
    static void expectSameExposure(const clsLog &log, const clsLog &twin)
    {
        const auto near = [](float actual, float expected, const char *what) {
            EXPECT_NEAR(actual, expected, std::max(1e-4f, std::fabs(expected) * 1e-5f)) << what;
        };
        EXPECT_EQ(log.PeakCumA().CalcValue(), twin.PeakCumA().CalcValue()) << "peak";
        EXPECT_EQ(log.LeqCumB.CalcValue(), twin.LeqCumB.CalcValue()) << "Leq B";
        EXPECT_EQ(log.LminCumB.CalcValue(), twin.LminCumB.CalcValue()) << "Lmin B";
        EXPECT_EQ(log.LmaxCumB.CalcValue(), twin.LmaxCumB.CalcValue()) << "Lmax B";
        near(log.DoseETCumB.CalcValue(), twin.DoseETCumB.CalcValue(), "Dose %(ET) B");
        near(log.SELCumA().CalcValue(), twin.SELCumA().CalcValue(), "LE");
        near(log.DoseMTCumA().CalcValue(), twin.DoseMTCumA().CalcValue(), "Dose %(MT)");
        near(log.DoseETCumA().CalcValue(), twin.DoseETCumA().CalcValue(), "Dose %(ET)");
        near(log.DoseHourA().CalcValue(), twin.DoseHourA().CalcValue(), "dose per hour");
        near(log.LepdMTCumA().CalcValue(), twin.LepdMTCumA().CalcValue(), "LEP,d(MT)");
        near(log.LepdETCumA().CalcValue(), twin.LepdETCumA().CalcValue(), "LEP,d(ET)");
        near(log.Pa2hCumA().CalcValue(), twin.Pa2hCumA().CalcValue(), "Pa2h");
        near(log.TWACumA().CalcValue(), twin.TWACumA().CalcValue(), "TWA");
        near(log.TWA8CumA(), twin.TWA8CumA(), "TWA over 8 hours");
        ASSERT_EQ(log.LogIntervals.Count(), twin.LogIntervals.Count());
        for (qint32 n = 1; n <= log.LogIntervals.Count(); ++n) {
            const LogInterval &r = log.LogIntervals.Record(n), &t = twin.LogIntervals.Record(n);
            near(float(r.DoseA), float(t.DoseA), "an interval's dose");
            near(float(r.LepdA), float(t.LepdA), "an interval's LEP,d");
            near(float(r.Pa2hA), float(t.Pa2hA), "an interval's Pa2h");
            near(float(r.SELA), float(t.SELA), "an interval's LE");
        }
    }

    FakeShell shell;
};

// What a user does to a log, to the converted one and to its twin alike; it
// may leave a new log in its place (a copy, the log opened again).
struct Path {
    const char *what;
    std::function<void(std::unique_ptr<clsLog> &)> take;
};

} // namespace

TEST_F(ConvertedWeighting, TheDoseStaysAWeightedAndTheMeasuredValuesComeBack)
{
    const Path paths[] = {
        {"converted", [](std::unique_ptr<clsLog> &) {}},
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
                // holds them so): a conversion of channel A's bands changes
                // neither.
                for (clsLog *l : {twin.get(), log.get()}) {
                    l->PeakCumA().setValue(113.4f);
                    l->LminCumB.setValue(61.2f);
                }
                const float lmax = twin->LmaxCumA(0).CalcValue();

                convert(*log, weighting);
                path.take(log);
                path.take(twin);
                ASSERT_TRUE(log->IsFreqWeightAConverted());
                // The bands' sums in the converted weighting show meanwhile.
                EXPECT_GT(std::fabs(log->LeqCumA(0).CalcValue() - twin->LeqCumA(0).CalcValue()), 0.1f);
                EXPECT_GT(std::fabs(log->LmaxCumA(0).CalcValue() - lmax), 1.0f);
                expectSameExposure(*log, *twin);
                EXPECT_GT(twin->TWACumA().CalcValue(), 0.0f) << "an A-weighted dose has its TWA";

                convert(*log, "A");
                ASSERT_FALSE(log->IsFreqWeightAConverted());
                EXPECT_EQ(log->LeqCumA(0).CalcValue(), twin->LeqCumA(0).CalcValue());
                EXPECT_EQ(log->LminCumA(0).CalcValue(), twin->LminCumA(0).CalcValue());
                EXPECT_EQ(log->LmaxCumA(0).CalcValue(), twin->LmaxCumA(0).CalcValue());
                ASSERT_EQ(log->LogIntervals.Count(), twin->LogIntervals.Count());
                for (qint32 n = 1; n <= log->LogIntervals.Count(); ++n) {
                    SCOPED_TRACE(n);
                    const LogInterval &r = log->LogIntervals.Record(n), &t = twin->LogIntervals.Record(n);
                    EXPECT_EQ(r.mObjLeqA[0], t.mObjLeqA[0]);
                    EXPECT_EQ(r.mObjLminA[0], t.mObjLminA[0]);
                    EXPECT_EQ(r.mObjLmaxA[0], t.mObjLmaxA[0]);
                    EXPECT_EQ(r.mObjLnA(0, 1), t.mObjLnA(0, 1));
                    EXPECT_FALSE(r.MeasuredA.held()) << "nothing kept aside any more";
                }
                expectSameExposure(*log, *twin);
                // Saved in the weighting measured in, it holds nothing of the conversion.
                const QString text = log->SetTagData(true);
                for (const char *element : {"<mfw>", "<mleq>", "<mlmin>", "<mlmax>", "<mln1>"})
                    EXPECT_FALSE(text.contains(QLatin1String(element))) << element;
            }
        }
    }
}

// The overall values measured are saved beside the converted ones while the
// bands are converted, and only then: the log's and each interval's.
TEST_F(ConvertedWeighting, ASaveWhileConvertedKeepsTheMeasuredValues)
{
    std::unique_ptr<clsLog> log = measuredLog(3);
    recalculate(*log, 4);
    const QString measured = log->SetTagData(true);
    EXPECT_FALSE(measured.contains(QLatin1String("<mleq>")));
    ASSERT_EQ(overallValuesIn(measured).size(), 61 * 4);
    const LogInterval first = log->LogIntervals.Record(1);

    convert(*log, "Z");
    std::unique_ptr<clsLog> read = reopened(*log, false);
    ASSERT_TRUE(read->IsFreqWeightAConverted());
    const LogInterval &r = read->LogIntervals.Record(1);
    ASSERT_TRUE(r.MeasuredA.held());
    EXPECT_EQ(r.MeasuredA[MeasuredOverall::Leq], double(float(first.mObjLeqA[0])));
    EXPECT_EQ(r.MeasuredA[MeasuredOverall::Lmin], double(float(first.mObjLminA[0])));
    EXPECT_EQ(r.MeasuredA[MeasuredOverall::Lmax], double(float(first.mObjLmaxA[0])));
    EXPECT_EQ(r.MeasuredA[MeasuredOverall::Ln(1)], double(float(first.mObjLnA(0, 1))));
    EXPECT_EQ(r.MeasuredA[MeasuredOverall::Ln(2)], 0.0) << "a position without a value has none";
    EXPECT_NE(r.mObjLmaxA[0], r.MeasuredA[MeasuredOverall::Lmax]) << "the bands' sum in use";
    const QString saved = read->SetTagData(true);
    EXPECT_TRUE(saved.contains(QLatin1String("<fw>Z</fw><mfw>A</mfw><mleq>")));
    EXPECT_TRUE(saved.contains(QLatin1String("<mlmin>")));
    EXPECT_FALSE(saved.contains(QLatin1String("<mln2>")));

    // Back in A its element holds the overall values measured, as written
    // before the conversion (the bands moved there and back may differ in their
    // seventh digit, and so what is worked out from them).
    convert(*read, "A");
    EXPECT_EQ(overallValuesIn(read->SetTagData(true)), overallValuesIn(measured));
}

// A log without intervals works its overall values out from its bands: while
// the bands are converted, their sums; back in A, its measured Lmin and Lmax
// again, and its dose that of its A-weighted level throughout.
TEST_F(ConvertedWeighting, ALogWithoutIntervalsGetsItsMeasuredValuesBack)
{
    for (const qint32 mode : {3, 4}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<clsLog> log = measuredLog(3);
        recalculate(*log, 4);
        log->LogIntervals.setArraySize(0);
        const float leq = log->LeqCumA(0).CalcValue(), lmin = log->LminCumA(0).CalcValue(),
                    lmax = log->LmaxCumA(0).CalcValue(), dose = log->DoseETCumA().CalcValue();
        log->RecalcValues(4);
        ASSERT_EQ(log->LmaxCumA(0).CalcValue(), lmax) << "a maximum measured is no sum of the bands'";

        log->AdjustFreqWeight(QStringLiteral("Z"), true);
        log->RecalcValues(mode);
        EXPECT_NE(log->LmaxCumA(0).CalcValue(), lmax);
        EXPECT_NEAR(log->DoseETCumA().CalcValue(), dose, dose * 1e-5f);
        log->AdjustFreqWeight(QStringLiteral("A"), true);
        log->RecalcValues(mode);
        EXPECT_EQ(log->LeqCumA(0).CalcValue(), leq);
        EXPECT_EQ(log->LminCumA(0).CalcValue(), lmin);
        EXPECT_EQ(log->LmaxCumA(0).CalcValue(), lmax);
        EXPECT_NEAR(log->DoseETCumA().CalcValue(), dose, dose * 1e-5f);
    }
}

// A file saved while converted by a version that kept no values measured
// names the weighting measured in only: back in it, the log and its intervals
// show the sums of their bands in that weighting (the best there is), never the
// converted bands' sums nor nothing.
TEST_F(ConvertedWeighting, AConvertedFileWithoutTheValuesMeasuredShowsTheBandsSumsBack)
{
    std::unique_ptr<clsLog> log = measuredLog(3);
    recalculate(*log, 4);
    const float leq = log->LeqCumA(0).CalcValue(), dose = log->DoseETCumA().CalcValue();
    convert(*log, "Z");
    QString text = log->SetTagData(true);
    // Its dose was that of the Z-weighted level.
    text.replace(QRegularExpression(QStringLiteral("<edose>[^<]*</edose>")), QStringLiteral("<edose>99</edose>"));
    text.remove(QRegularExpression(QStringLiteral("<m(leq|lmin|lmax|ln\\d+)>[^<]*</m\\1>")));
    ASSERT_FALSE(text.contains(QLatin1String("<mleq>")));
    ASSERT_TRUE(text.contains(QLatin1String("<mfw>A</mfw>")));
    const XmlDocumentPtr document = LoadXmlDocumentFromText(text);
    ASSERT_TRUE(document->ok());
    clsLog read;
    read.GetData(document->documentElement(), document);
    read.CreateLoadThreads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read.IntervalsLoading && !read.IntervalsToLoad; }, kTimeoutMs));
    drainWorker();
    const float zLmax = read.LmaxCumA(0).CalcValue();

    convert(read, "A");
    EXPECT_NEAR(read.LeqCumA(0).CalcValue(), leq, 0.01f) << "the A-weighted bands' energy sum";
    EXPECT_NE(read.LmaxCumA(0).CalcValue(), 0.0f);
    EXPECT_LT(read.LmaxCumA(0).CalcValue(), zLmax) << "not the Z-weighted bands' sum";
    const LogInterval &r = read.LogIntervals.Record(1);
    EXPECT_NEAR(r.mObjLeqA[0], log->LogIntervals.Record(1).MeasuredA[MeasuredOverall::Leq], 0.01);
    EXPECT_NE(r.mObjLminA[0], 0.0);
    EXPECT_NEAR(read.DoseETCumA().CalcValue(), dose, dose * 1e-3f) << "worked out again in A";
}
