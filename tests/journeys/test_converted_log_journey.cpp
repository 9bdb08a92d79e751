// A third-octave log shown in another frequency weighting, as a user converts
// it from the Noise Rating tab's popup menu: its bands show in the new
// weighting, and what is made of no bands (the peak, the overall Ln values)
// cannot follow. The peak keeps the name of the weighting it was measured in
// wherever it is named, through a save and a reopen; the protector list shows
// the log's A-weighted level worked out from its bands. The overall values the
// meter measured show again with the weighting they were measured in, and the
// dose and daily exposure stay A-weighted meanwhile.

#include "JourneyTesting.h"
#include "ShownValues.h"

#include "ChartControl.h"
#include "PdfText.h"
#include "ScriptedPrinterChooser.h"
#include "basHPD.h"
#include "frmHPD.h"

#include <QComboBox>
#include <QLabel>
#include <QSaveFile>
#include <QTreeWidget>
#include <pugixml.hpp>

using namespace journey;

namespace {

// Ten one-minute intervals, each A-weighted 74.0 dB in the 250 Hz third and
// 80.0 dB in the 1 kHz third (the other thirds not measured), a peak of
// 100.4 dB(A); the meter's L10 over the whole log 83.0 dB, 82.0 dB at 1 kHz.
//
// By hand, in A: LAeq = 10 lg(10^7.40 + 10^8.00) = 80.97 dB.
// Converted to Z (A-weighting +8.6 dB at 250 Hz, 0 at 1 kHz): 82.6 and 80.0 dB,
// LZeq = 10 lg(10^8.26 + 10^8.00) = 84.50 dB. The A-weighted level of those
// bands is 74.0 and 80.0 dB again: 80.97 dB, "81.0 dB" in the protector list.
// The foam plug's means at 250 Hz and 1 kHz are 22 and 32 dB: its APL is
// 10 lg(10^5.20 + 10^4.80) = 53.46 dB (the octaves not measured add 10^-1.5 and
// less each), "53.5 dB", in either weighting.
std::shared_ptr<clsLog> pumpRoom()
{
    auto log = surveyLog(clsLog::modeThirdOctave(), QStringLiteral("Pump room"), 10);
    const int b250 = log->e(QStringLiteral("250"));
    const int b1k = log->e(QStringLiteral("1k"));
    const double total = 10.0 * std::log10(std::pow(10.0, 7.4) + std::pow(10.0, 8.0));
    for (int i = 1; i <= 10; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        for (int b = 0; b <= log->LastBand(); ++b) {
            const double leq = b == 0 ? total : b == b250 ? 74.0 : b == b1k ? 80.0 : 0.0;
            for (auto [values, asRead, level] : {std::tuple{&r.mObjLeqA, &r.mObjLeqAv, leq},
                                                 std::tuple{&r.mObjLminA, &r.mObjLminAv, leq == 0 ? 0.0 : leq - 5.0},
                                                 std::tuple{&r.mObjLmaxA, &r.mObjLmaxAv, leq == 0 ? 0.0 : leq + 5.0}}) {
                values->set(b, level);
                asRead->set(b, level);
            }
        }
        r.PeakA = r.PeakAv = 100.4;
    }
    for (int b = 0; b <= log->LastBand(); ++b) {
        const float leq = b == 0 ? float(total) : b == b250 ? 74.0f : b == b1k ? 80.0f : 0.0f;
        log->LeqCumA(b).setValue(leq);
        log->LminCumA(b).setValue(leq == 0 ? 0.0f : leq - 5.0f);
        log->LmaxCumA(b).setValue(leq == 0 ? 0.0f : leq + 5.0f);
    }
    log->PeakCumA().setValue(100.4f);
    log->IsLnNumbersOn = true;
    log->setLnNumberA(1, 10);
    log->LnCumA(1, 0).setValue(83.0f);
    log->LnCumA(1, b1k).setValue(82.0f);
    return log;
}

// A protector with octave data: means 15 to 38 dB from 63 Hz to 8 kHz, spread 3 dB.
QString foamPlugLine()
{
    QStringList f{QStringLiteral("Foam plug 33"), QStringLiteral("0")};
    for (double mean : {15, 18, 22, 28, 32, 35, 40, 38})
        f << QString::number(mean) << QStringLiteral("3");
    f << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");   // no HML
    f << QStringLiteral("0") << QStringLiteral("0");                                                  // no SNR
    for (int b = 0; b < 8; ++b)
        f << QStringLiteral("0") << QStringLiteral("0");
    f << QStringLiteral("0") << QStringLiteral("0");   // no NRR
    return f.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

class ConvertedLogJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        if (!PdfToolsAvailable())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        JourneyTest::SetUp();
        InitFirm();
        QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath());
        QSaveFile db(UserHPDDatabasePath());
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write(foamPlugLine().toLatin1());
        ASSERT_TRUE(db.commit());
        ResetBranding();
    }

    // The protector list of the comparison tab's dialog: the foam plug's LAeq and
    // APL cells, read before it is chosen (no correction).
    QStringList protectorLine(frmExplorer &w)
    {
        QStringList cells;
        const auto answer = [&cells](frmHPD &d) {
            auto *correction = dlgtest::control<QComboBox>(d, QStringLiteral("cboCorrectionFactor"));
            correction->setCurrentIndex(correction->findText(QStringLiteral("None")));
            auto *list = dlgtest::control<QTreeWidget>(d, QStringLiteral("lvwHPD"));
            const auto found = list->findItems(QStringLiteral("Foam plug 33"), Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            cells << list->headerItem()->text(5) + QLatin1Char(' ') + found[0]->text(5)
                  << list->headerItem()->text(6) + QLatin1Char(' ') + found[0]->text(6);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
        };
        // The tab asks for a protector the first time; then its button does.
        if (!w.mObjHP) {
            dlgtest::whenShown<frmHPD>(answer);
            clickTab(w, eTabCompareHPD);
        } else {
            if (w.tabLog->Tab() != eTabCompareHPD)
                clickTab(w, eTabCompareHPD);
            dlgtest::whenShown<frmHPD>(answer);
            QTest::mouseClick(w.cmdHPD, Qt::LeftButton);
        }
        return cells;
    }

    // Every place that names channel A's peak, with the name it gives it: the
    // cumulative data tab's and compact panels' captions, the Full Log note and
    // legend, and the printed report (its cumulative table and the intervals').
    QStringList peakNames(mdiMain &main, frmExplorer &w)
    {
        return levelNames(main, w, QStringLiteral("\\b[A-Z]?peak\\b|\\bPeak\\b"), {39, 5, 17});
    }

    // Every place that names channel A's Leq, Lmin and Lmax (captions 43/1/13,
    // 42/2/14, 40/4/16 of the cumulative data tab and its panels).
    QStringList levelNames(mdiMain &main, frmExplorer &w)
    {
        return levelNames(main, w, QStringLiteral("\\bL[ACZ]?eq\\b|\\b[ACZ]?(min|max)\\b"),
                          {43, 1, 13, 42, 2, 14, 40, 4, 16});
    }

    QStringList levelNames(mdiMain &main, frmExplorer &w, const QString &pattern, std::initializer_list<int> captions)
    {
        QStringList names;
        const QRegularExpression peak(pattern);
        const auto add = [&](const QString &place, const QString &text) {
            for (const QRegularExpressionMatch &m : peak.globalMatch(text))
                names << place + QStringLiteral(": ") + m.captured(0);
        };
        clickTab(w, eTabCumulativeData);
        for (int i : captions)
            add(QStringLiteral("caption %1").arg(i), w.lblText(i)->text());
        clickTab(w, eTabFullLog);
        const ChartControl &chart = *w.chaTab(eTabFullLog);
        add(QStringLiteral("note"), chart.FootnoteText());
        for (int c = 1; c <= chart.ColumnCount(); ++c)
            add(QStringLiteral("legend"), chart.ColumnLabelAt(c));
        // File > Print > Default Report: the cumulative table and the intervals'.
        const QString pdf = home.filePath(QStringLiteral("report %1.pdf").arg(++prints));
        chooser.answers.append({pdf, 1});
        main.mnuPrint(3)->trigger();
        const PdfText report = ReadPdfText(pdf);
        EXPECT_TRUE(report.ok) << qPrintable(pdf);
        QSet<QString> printed;
        for (int p = 1; p <= report.pages; ++p)
            for (const QString &line : report.lineTexts(p))
                for (const QRegularExpressionMatch &m : peak.globalMatch(line))
                    printed.insert(m.captured(0));
        QStringList inReport(printed.begin(), printed.end());
        inReport.sort();
        for (const QString &name : inReport)
            names << QStringLiteral("report: ") + name;
        return names;
    }

    static QString lnLabel(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        return w.lblLn(0)->text();
    }

    // What the log on show shows of its dose and daily exposure, place by place.
    static QStringList exposureShown(frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        QStringList shown;
        for (const auto &[place, values] : labelPlaces(w, *w.mObjDisplayLog(), true))
            for (const auto &[key, text] : values)
                if (key.quantity == LepdET || key.quantity == LepdMT || key.quantity == DoseET
                    || key.quantity == DoseMT)
                    shown << QString::fromStdString(place + ": " + keyName(key)) + QStringLiteral(" ") + text;
        shown << QStringLiteral("TWA ") + w.lblTWA(0)->text();
        return shown;
    }

    // The overall values a data file holds for a log: the log's own and each
    // interval's Leq, Lmin, Lmax and Ln values ("ca/leq/f"), as texts.
    static QStringList overallValuesInFile(const QString &path, const QString &logName)
    {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(QFile::encodeName(path).constData()));
        const pugi::xml_node log =
            document.find_node([&logName](pugi::xml_node n) {
                return std::string_view(n.name()) == "log" && QString::fromUtf8(n.attribute("name").value()) == logName;
            });
        EXPECT_TRUE(log) << logName.toStdString();
        QStringList values;
        const auto add = [&values](const QString &where, pugi::xml_node ca) {
            for (const char *name : {"leq", "lmin", "lmax", "ln1", "ln2", "ln3", "ln4", "ln5", "ln6", "ln7", "ln8",
                                     "ln9", "ln10"})
                if (const pugi::xml_node f = ca.child(name).child("f"))
                    values << where + QLatin1Char(' ') + QLatin1String(name) + QLatin1Char(' ')
                                  + QString::fromUtf8(f.child_value());
        };
        add(QStringLiteral("log"), log.child("ca"));
        int n = 0;
        for (const pugi::xml_node intvl : log.child("intvls").children("intvl"))
            add(QStringLiteral("interval %1").arg(++n), intvl.child("ca"));
        return values;
    }

    // The plant room's file with its pump room, opened and the log shown.
    mdiMain &openPumpRoom()
    {
        const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/plant.xml")),
                                           {surveyDataSet(QStringLiteral("Plant room"), QStringLiteral("TK120"), {pumpRoom()})});
        mdiMain &main = start({path});
        EXPECT_TRUE(waitLoaded(main));
        openLog(explorer(main), logKey(*gColFiles.item(1)));
        return main;
    }

    ScriptedPrinterChooser chooser;
    int prints = 0;
};

} // namespace

TEST_F(ConvertedLogJourney, ThePeakKeepsItsWeightingAndTheProtectorListItsALevel)
{
    mdiMain &main = openPumpRoom();
    frmExplorer &w = explorer(main);
    ASSERT_NE(w.mObjLog(), nullptr);
    ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Pump room"));
    const QString path = gColFiles.item(1)->FileName;

    const QStringList apeak{"caption 39: Apeak", "caption 5: Apeak", "caption 17: Apeak", "note: Apeak",
                            "legend: Apeak", "report: Apeak"};
    EXPECT_EQ(peakNames(main, w), apeak);
    EXPECT_EQ(lnLabel(w), QStringLiteral("(L10) 83.0"));
    EXPECT_EQ(protectorLine(w), (QStringList{"LAeq 81.0 dB", "APL 53.5 dB"}));

    const QStringList inA = levelNames(main, w);
    EXPECT_TRUE(inA.contains(QStringLiteral("legend: LAeq")) && inA.contains(QStringLiteral("caption 43: LAeq")))
        << inA.join(", ").toStdString();

    convertWeighting(main, w, QStringLiteral("Z"));
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLeq(0)->text(), QStringLiteral("84.5"));
    EXPECT_EQ(w.lblPeak(0)->text(), QStringLiteral("100.4"));
    EXPECT_EQ(peakNames(main, w), apeak) << "a peak is not converted from bands";
    // The levels shown in Z are named so, wherever they are named.
    QStringList inZ = inA;
    inZ.replaceInStrings(QRegularExpression(QStringLiteral("\\bLAeq\\b")), QStringLiteral("LZeq"));
    inZ.replaceInStrings(QRegularExpression(QStringLiteral("\\bA(min|max)\\b")), QStringLiteral("Z\\1"));
    inZ.sort();
    QStringList shownInZ = levelNames(main, w);
    shownInZ.sort();
    EXPECT_EQ(shownInZ, inZ);
    // The overall L10 was measured A-weighted too: it shows no more beside
    // levels in Z (its band values follow their bands).
    EXPECT_EQ(lnLabel(w), QStringLiteral("(L10) "));
    EXPECT_EQ(protectorLine(w), (QStringList{"LAeq 81.0 dB", "APL 53.5 dB"}));

    // Saved, closed and opened again: still in Z, its peak still A-weighted.
    // (Away from the comparison tab first: a log opened on it asks for its
    // protector at once.)
    clickTab(w, eTabCumulativeData);
    main.mnuFile(6)->trigger();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("<fw>A</fw><sfw>Z</sfw>")))
        << "the weighting measured in is kept, and the one shown named";
    const auto file = closeAndOpenAgain(main, w, gColFiles.item(1));
    ASSERT_NE(file, nullptr);
    openLog(w, logKey(*file));
    ASSERT_EQ(w.mObjLog()->FreqWeightA(), QStringLiteral("Z"));
    EXPECT_EQ(peakNames(main, w), apeak);
    EXPECT_EQ(lnLabel(w), QStringLiteral("(L10) "));
    EXPECT_EQ(protectorLine(w), (QStringList{"LAeq 81.0 dB", "APL 53.5 dB"}));

    // To C, then back to A, the weighting it was measured in: the L10 shows again.
    convertWeighting(main, w, QStringLiteral("C"));
    EXPECT_EQ(peakNames(main, w), apeak);
    convertWeighting(main, w, QStringLiteral("A"));
    EXPECT_EQ(peakNames(main, w), apeak);
    EXPECT_EQ(levelNames(main, w), inA);
    EXPECT_EQ(lnLabel(w), QStringLiteral("(L10) 83.0"));
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblLeq(0)->text(), QStringLiteral("81.0"));
}

// The sample's Pump room, measured A-weighted in thirds: its overall Lmin and
// Lmax are the meter's, unlike the energy sums of its bands' minima and maxima
// (those do not come at one moment). Shown in Z it shows its bands' sums,
// while its dose and daily exposure stay those of its A-weighted level, as they
// do once saved so and opened again, with a recalculation on open and without.
// Shown in C and then back in A it shows all it showed before, and a save
// writes the overall values its file held.
TEST_F(ConvertedLogJourney, TheMeasuredValuesComeBackWithTheWeightingTheyWereMeasuredIn)
{
    const QString path = writeSample();
    const QStringList measured = overallValuesInFile(path, QStringLiteral("Pump room"));
    ASSERT_GT(measured.size(), 120 * 3);
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    auto file = gColFiles.item(1);
    const QString pumpRoom = logKey(*file, 1, 2);
    openLog(w, pumpRoom);
    ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Pump room"));
    const QStringList before = everythingShown(w);
    const QStringList exposure = exposureShown(w);
    const QString amax = w.lblLmax(0)->text();
    ASSERT_FALSE(amax.isEmpty());

    convertWeighting(main, w, QStringLiteral("Z"));
    EXPECT_EQ(exposureShown(w), exposure) << "a dose and a daily exposure are A-weighted";
    EXPECT_NE(w.lblLmax(0)->text(), amax) << "the bands' sum in Z shows";

    // Saved in Z, opened again without a recalculation and converted to C;
    // saved in C, opened again with one and converted to Z: the dose and daily
    // exposure stay A-weighted all along.
    QString saved = QStringLiteral("Z");
    for (const char *to : {"C", "Z"}) {
        main.mnuFile(6)->trigger();
        Options().RecalcOnOpen = !Options().RecalcOnOpen;
        SCOPED_TRACE(Options().RecalcOnOpen ? "recalculated on open" : "not recalculated on open");
        file = closeAndOpenAgain(main, w, file);
        ASSERT_NE(file, nullptr);
        openLog(w, pumpRoom);
        ASSERT_EQ(w.mObjLog()->FreqWeightA(), saved);
        EXPECT_EQ(exposureShown(w), exposure);
        convertWeighting(main, w, QString::fromLatin1(to));
        EXPECT_EQ(exposureShown(w), exposure);
        saved = QString::fromLatin1(to);
    }
    Options().RecalcOnOpen = true;

    // Back in A: all it showed before, and its file holds the values measured.
    convertWeighting(main, w, QStringLiteral("A"));
    EXPECT_EQ(everythingShown(w), before);
    main.mnuFile(6)->trigger();
    EXPECT_EQ(overallValuesInFile(path, QStringLiteral("Pump room")), measured);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

namespace {

// Three one-hour intervals measured C-weighted in thirds, each of its own
// spectrum: C levels at 125 Hz and 1 kHz of (100, 81), (75, 96) and (92, 90) dB
// (the other thirds not measured), criterion 90, exchange rate 5 dB. Its
// intervals table shows their Leq, LEP,d, dose, LE and Pa²h. Without `bands`
// its intervals hold their overall C levels only (the whole log its bands).
constexpr std::array<std::pair<double, double>, 3> kCSpectra{{{100.0, 81.0}, {75.0, 96.0}, {92.0, 90.0}}};

std::shared_ptr<clsLog> compressorHouse(bool bands = true)
{
    auto log = surveyLog(clsLog::modeThirdOctave(), QStringLiteral("Compressor house"), 3);
    log->setFreqWeightA(QStringLiteral("C"));
    log->Criterion = 90;
    log->Exchange = 5;
    log->Interval = 3600;
    log->EndTime.setTimeFromSeconds(8 * 3600 + 3 * 3600);
    const int last = log->LastBand();
    const int b125 = log->e(QStringLiteral("125"));
    const int b1k = log->e(QStringLiteral("1k"));
    std::vector<double> energy(std::size_t(last + 1), 0.0);
    for (int i = 1; i <= 3; ++i) {
        const auto [at125, at1k] = kCSpectra[std::size_t(i - 1)];
        LogInterval &r = log->LogIntervals.Record(i);
        r.mLngInterval = 3600;
        r.mIntCriterion = 90;
        r.mIntExchange = 5;
        r.SampleTime = 8 * 3600 + (i - 1) * 3600;
        for (int b = 0; b <= last; ++b) {
            const double leq = b == 0 ? 10.0 * std::log10(std::pow(10.0, at125 / 10) + std::pow(10.0, at1k / 10))
                             : b == b125 ? at125
                             : b == b1k  ? at1k
                                         : 0.0;
            energy[std::size_t(b)] += leq == 0 ? 0.0 : std::pow(10.0, leq / 10) / 3;
            const double held = b == 0 || bands ? leq : 0.0;
            for (auto [values, asRead, level] : {std::tuple{&r.mObjLeqA, &r.mObjLeqAv, held},
                                                 std::tuple{&r.mObjLminA, &r.mObjLminAv, held == 0 ? 0.0 : held - 6},
                                                 std::tuple{&r.mObjLmaxA, &r.mObjLmaxAv, held == 0 ? 0.0 : held + 6}}) {
                values->set(b, level);
                asRead->set(b, level);
            }
        }
    }
    for (int b = 0; b <= last; ++b) {
        const double e = energy[std::size_t(b)];
        log->LeqCumA(b).setValue(e == 0 ? 0.0f : float(10.0 * std::log10(e)));
        log->LminCumA(b).setValue(0);
        log->LmaxCumA(b).setValue(0);
    }
    using P = clsLogOptions;
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        log->objLogOptions.setStoredPlotted(
            1, 2, k, k == P::eLeq || k == P::eLepdET || k == P::eDoseET || k == P::eLe_Sel || k == P::ePa2Hr);
    return log;
}

// By hand, from the standard A and C weightings at 125 Hz (-16.1 and -0.2 dB)
// and 1 kHz (0 and 0): an interval's A level is 10 lg(10^((L125 - 15.9)/10) +
// 10^(L1k/10)): 85.83, 96.00 and 90.17 dB. Over its hour its dose is
// 12.5 × 2^((L - 90)/q) %, its LEP,d L + 10 lg(1/8), its LE L + 10 lg 3600 and
// its Pa²h 4E-10 × 10^(L/10).
double intervalALevel(int i)
{
    const auto [at125, at1k] = kCSpectra[std::size_t(i - 1)];
    return 10.0 * std::log10(std::pow(10.0, (at125 - 15.9) / 10) + std::pow(10.0, at1k / 10));
}

double intervalADose(int i, int exchange)
{
    return 12.5 * std::pow(2.0, (intervalALevel(i) - 90.0) / exchange);
}

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// The log's doses in A under an exchange rate q, of the intervals kept: Dose
// %(MT) the sum of their doses over their hours, Dose %(ET) that spread over 8
// hours, the dose per hour, the TWA 90 + q / ln 2 × ln(Dose %(ET) / 100). (The
// whole log's level moved by its LA − LC gives Dose %(MT) 51.4 under 5 dB, 56.6
// under 4, where the intervals give 48.5 and 54.3.)
QStringList dosesInA(int exchange, const std::vector<int> &kept = {1, 2, 3})
{
    double doseMT = 0;
    for (int i : kept)
        doseMT += intervalADose(i, exchange);
    const double hours = double(kept.size());
    const double doseET = doseMT * 8.0 / hours;
    return {QStringLiteral("Dose %(MT) ") + fixed(doseMT, 1), QStringLiteral("Dose %(ET) ") + fixed(doseET, 1),
            QStringLiteral("Dose/h ") + fixed(doseMT / hours, 1),
            QStringLiteral("TWA: ") + fixed(90.0 + exchange / std::log(2.0) * std::log(doseET / 100.0), 1)};
}

} // namespace

class DoseInAJourney : public ConvertedLogJourney {
protected:
    // The doses the summary (Cumultv (Data)) shows, and the TWA its copied table holds.
    QStringList dosesShown(mdiMain &main, frmExplorer &w)
    {
        clickTab(w, eTabCumulativeData);
        return {QStringLiteral("Dose %(MT) ") + w.lblDoseMTA(0)->text(),
                QStringLiteral("Dose %(ET) ") + w.lblDoseETA(0)->text(),
                QStringLiteral("Dose/h ") + w.lblDoseHour(0)->text(), copiedCell(main, QStringLiteral("TWA:"))};
    }

    // The intervals table's rows, each "LEP,d dose LE Pa²h" as shown.
    static QStringList intervalFigures(frmExplorer &w)
    {
        clickTab(w, eTabIntervalsTable);
        const QAbstractItemModel *m = w.grdTable->model();
        QStringList rows;
        for (int r = m->rowCount() - 3; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 2; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }

    static QStringList intervalFiguresInA(int exchange)
    {
        QStringList rows;
        for (int i = 1; i <= 3; ++i) {
            const double l = intervalALevel(i);
            rows << QStringList{fixed(l + 10.0 * std::log10(1.0 / 8.0), 1), fixed(intervalADose(i, exchange), 1),
                                fixed(l + 10.0 * std::log10(3600.0), 1), fixed(4E-10 * std::pow(10.0, l / 10), 1)}
                        .join(QLatin1Char(' '));
        }
        return rows;
    }
};

// A log measured in C shown in A: its doses, dose per hour and TWA are those
// of its intervals' own A levels, worked out from their bands, under 5 dB and
// under 4; each interval's exposure figures are those of its A level, in the
// table, on the interval chart, copied and printed; saved and opened again
// (with a recalculation on open and without) it shows the same; shown as
// measured again, it shows its measured figures. A range left out leaves its
// intervals' doses out.
TEST_F(DoseInAJourney, TheDosesInAAreThoseOfTheIntervalsALevels)
{
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/compressors.xml")),
        {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK120"), {compressorHouse()})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    auto file = gColFiles.item(1);
    openLog(w, logKey(*file));
    ASSERT_EQ(w.mObjLog()->MeasuredFreqWeightA(), QStringLiteral("C"));
    const QStringList measuredDoses = dosesShown(main, w);
    const QStringList measuredIntervals = intervalFigures(w);
    ASSERT_NE(measuredDoses, dosesInA(5));

    convertWeighting(main, w, QStringLiteral("A"));
    EXPECT_EQ(dosesShown(main, w), dosesInA(5));
    EXPECT_EQ(intervalFigures(w), intervalFiguresInA(5));

    // The second interval on the interval chart, its dose in %.
    clickTab(w, eTabIntervalsGraph);
    clickLine(w.lstInterval, 1);
    dlgtest::click(w.optDisplayBy(3));
    const ChartControl &chart = *w.chaTab(eTabIntervalsGraph);
    ASSERT_EQ(chart.RowLabelAt(1), QStringLiteral("Dose %(ET)"));
    EXPECT_NEAR(chart.Value(1, 1), intervalADose(2, 5), 0.005);

    // The table copied, and the intervals of the default report.
    clickTab(w, eTabIntervalsTable);
    QGuiApplication::clipboard()->clear();
    main.mnuEdit(1)->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    for (const QString &row : intervalFiguresInA(5))
        EXPECT_TRUE(copied.contains(row.split(QLatin1Char(' ')).join(QLatin1Char('\t')))) << copied.toStdString();
    const QString pdf = home.filePath(QStringLiteral("report.pdf"));
    chooser.answers.append({pdf, 1});
    main.mnuPrint(3)->trigger();
    const PdfText report = ReadPdfText(pdf);
    ASSERT_TRUE(report.ok);
    const QString printed = report.lineTexts(report.pages).join(QLatin1Char('\n'));
    for (int i = 1; i <= 3; ++i) {
        const double l = intervalALevel(i);
        const QRegularExpression line(QStringLiteral("%1:00:00 .* %2 dB +%3 dB")
                                          .arg(7 + i, 2, 10, QLatin1Char('0'))
                                          .arg(QRegularExpression::escape(fixed(l - 10.0 * std::log10(8.0), 1)),
                                               QRegularExpression::escape(fixed(l + 10.0 * std::log10(3600.0), 1))));
        EXPECT_TRUE(printed.contains(line)) << i << "\n" << printed.toStdString();
    }

    // The second hour left out with the interval wizard, then kept again.
    leaveOutWithWizard(main, 2, 2);
    EXPECT_EQ(dosesShown(main, w), dosesInA(5, {1, 3}));
    clearRangesWithWizard(main);
    EXPECT_EQ(dosesShown(main, w), dosesInA(5));

    applyRule(main, w, QStringLiteral("90"), QStringLiteral("4"));
    EXPECT_EQ(dosesShown(main, w), dosesInA(4));
    EXPECT_EQ(intervalFigures(w), intervalFiguresInA(4));

    // Saved, and opened again with a recalculation on open and without.
    main.mnuFile(6)->trigger();
    for (const bool recalculate : {true, false}) {
        SCOPED_TRACE(recalculate ? "recalculated on open" : "not recalculated on open");
        Options().RecalcOnOpen = recalculate;
        file = closeAndOpenAgain(main, w, file);
        ASSERT_NE(file, nullptr);
        openLog(w, logKey(*file));
        ASSERT_EQ(w.mObjLog()->FreqWeightA(), QStringLiteral("A"));
        EXPECT_EQ(dosesShown(main, w), dosesInA(4));
        EXPECT_EQ(intervalFigures(w), intervalFiguresInA(4));
    }
    Options().RecalcOnOpen = true;

    // The rule and the weighting given back: the figures measured.
    applyRule(main, w, QStringLiteral("90"), QStringLiteral("5"));
    convertWeighting(main, w, QStringLiteral("C"));
    EXPECT_EQ(dosesShown(main, w), measuredDoses);
    EXPECT_EQ(intervalFigures(w), measuredIntervals);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// Intervals that hold no bands have no A level to work a dose out from: under
// 5 dB the doses shown in A are none (blank), never an estimate, and so are the
// intervals' exposure figures; under 3 dB the doses are those of the log's Leq
// in A, which its bands give.
TEST_F(DoseInAJourney, IntervalsWithoutBandsShowNoDoseInA)
{
    // Beside it, the same log with no exchange rate recorded.
    auto noRate = compressorHouse(false);
    noRate->Name = QStringLiteral("No rate");
    noRate->Exchange = 0;
    for (int i = 1; i <= 3; ++i)
        noRate->LogIntervals.Record(i).mIntExchange = 0;
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/compressors.xml")),
        {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK120"), {compressorHouse(false), noRate})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    convertWeighting(main, w, QStringLiteral("A"));
    EXPECT_EQ(dosesShown(main, w), QStringList({"Dose %(MT) ", "Dose %(ET) ", "Dose/h ", "TWA:"}));
    EXPECT_EQ(intervalFigures(w), QStringList({"   ", "   ", "   "}));
    EXPECT_FALSE(w.lblLepdETA(0)->text().isEmpty()) << "an exposure of the log's A level";

    // Under 3 dB: LAeq = 10 lg(Σ 10^(LA,i/10) / 3) = 92.56 dB from its bands;
    // Dose %(MT) = 12.5 × 3 × 2^((LAeq - 90)/3), Dose %(ET) that × 8/3.
    applyRule(main, w, QStringLiteral("90"), QStringLiteral("3"));
    double energy = 0;
    for (int i = 1; i <= 3; ++i)
        energy += std::pow(10.0, intervalALevel(i) / 10) / 3;
    const double doseMT = 37.5 * std::pow(2.0, (10.0 * std::log10(energy) - 90.0) / 3.0);
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblDoseMTA(0)->text(), fixed(doseMT, 1));
    EXPECT_EQ(w.lblDoseETA(0)->text(), fixed(doseMT * 8.0 / 3.0, 1));

    // No exchange rate recorded is the energy rule: the same doses, shown in A
    // at once.
    openLog(w, logKey(*gColFiles.item(1), 2));
    ASSERT_EQ(w.mObjLog()->Exchange, 0);
    convertWeighting(main, w, QStringLiteral("A"));
    clickTab(w, eTabCumulativeData);
    EXPECT_EQ(w.lblDoseMTA(0)->text(), fixed(doseMT, 1));
    EXPECT_EQ(w.lblDoseETA(0)->text(), fixed(doseMT * 8.0 / 3.0, 1));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// The same log from a Brevan meter (TK216L), with the meter's own Dose %(ET),
// dose per hour and Pa²h, and its intervals' own doses and Pa²h, none of them
// the formulas' figures: shown in A it shows the doses of its intervals' A
// levels; shown as measured again, the meter's own and all it showed before.
TEST_F(DoseInAJourney, AMetersOwnFiguresComeBackWithTheWeightingMeasured)
{
    auto log = compressorHouse();
    for (int i = 1; i <= 3; ++i) {
        LogInterval &r = log->LogIntervals.Record(i);
        r.DoseA = r.DoseAv = 10.0 * i;
        r.Pa2hA = r.Pa2hAv = 0.5 * i;
    }
    log->DoseETCumA().setValue(333.3f);
    log->DoseHourA().setValue(41.67f);
    log->Pa2hCumA().setValue(3.333f);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/compressors.xml")),
                                       {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK216L"), {log})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_TRUE(w.mObjLog()->IsBrevanMeter());
    const auto meters = [&w] {
        clickTab(w, eTabCumulativeData);
        return QStringList{w.lblDoseETA(0)->text(), w.lblDoseHour(0)->text(), w.lblPA2hr(0)->text()};
    };
    ASSERT_EQ(meters(), (QStringList{"333.3", "41.7", "3.3"}));
    const QStringList before = everythingShown(w);

    convertWeighting(main, w, QStringLiteral("A"));
    const QStringList inA = dosesInA(5);
    EXPECT_EQ(meters().mid(0, 2), (QStringList{inA[1].section(' ', 2), inA[2].section(' ', 1)}));
    convertWeighting(main, w, QStringLiteral("C"));
    EXPECT_EQ(meters(), (QStringList{"333.3", "41.7", "3.3"}));
    EXPECT_EQ(everythingShown(w), before);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

// The bands shown in C with the weighting command: an interval's overall Cmin
// and Cmax are none (no sum of the bands' minima or maxima is the whole's), as
// the printed interval report leaves them: blank in Intervals (Table) and a
// gap on the Full Log chart, never 0.0 dB; its LCeq, the sum of its bands in
// C, shows. Back in A the values measured show again.
TEST_F(ConvertedLogJourney, AnIntervalsOverallMinimumAndMaximumAreNoneInAnotherWeighting)
{
    mdiMain &main = openPumpRoom();
    frmExplorer &w = explorer(main);
    ASSERT_NE(w.mObjLog(), nullptr);
    ASSERT_EQ(w.mObjLog()->Name, QStringLiteral("Pump room"));

    // The table's cells and the chart's points of each level's column, by the
    // column's caption (its first word): the cells and points shown.
    const auto shownLevels = [&w](const QString &weighting) {
        std::map<QString, QStringList> cells;
        clickTab(w, eTabIntervalsTable);
        const QAbstractItemModel *table = w.grdTable->model();
        for (int c = 1; c < table->columnCount(); ++c) {
            const QString caption = table->headerData(c, Qt::Horizontal).toString().section(QLatin1Char(' '), 0, 0);
            if (!caption.contains(weighting))
                continue;
            for (int r = 1; r < table->rowCount(); ++r)
                cells[QStringLiteral("table ") + caption] << table->index(r, c).data().toString();
        }
        clickTab(w, eTabFullLog);
        const ChartControl &chart = *w.chaTab(eTabFullLog);
        for (int c = 1; c <= chart.ColumnCount(); ++c) {
            const QString caption = chart.ColumnLabelAt(c).section(QLatin1Char(' '), 0, 0);
            if (!caption.contains(weighting))
                continue;
            for (int r = 1; r <= chart.RowCount(); ++r)
                cells[QStringLiteral("chart ") + caption]
                    << (chart.IsNull(r, c) ? QString() : QString::number(chart.Value(r, c), 'f', 1));
        }
        return cells;
    };
    const QStringList none(10, QString());
    const QStringList lceq(10, QStringLiteral("86.5"));

    const std::map<QString, QStringList> inA = shownLevels(QStringLiteral("A"));
    for (const char *level : {"table Amin", "table Amax", "chart Amin", "chart Amax"})
        ASSERT_TRUE(inA.count(QLatin1String(level))) << level;
    convertWeighting(main, w, QStringLiteral("C"));
    const std::map<QString, QStringList> inC = shownLevels(QStringLiteral("C"));
    for (const char *level : {"table Cmin", "table Cmax", "chart Cmin", "chart Cmax"}) {
        ASSERT_TRUE(inC.count(QLatin1String(level))) << level;
        EXPECT_EQ(inC.at(QLatin1String(level)), none) << level;
    }
    ASSERT_TRUE(inC.count(QStringLiteral("table LCeq")));
    EXPECT_EQ(inC.at(QStringLiteral("table LCeq")).size(), 10);
    EXPECT_FALSE(inC.at(QStringLiteral("table LCeq")).contains(QString()));
    const QCPRange axis = w.chaTab(eTabFullLog)->plot()->yAxis->range();
    EXPECT_GT(axis.lower, 10.0) << "nothing drawn at 0 dB";

    convertWeighting(main, w, QStringLiteral("A"));
    EXPECT_EQ(shownLevels(QStringLiteral("A")), inA);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}
