// Comparing hearing protectors as a user does under each set of rules: a log
// opened, its comparison tab, a protector chosen in the dialog by its name, and
// the protected levels the tab writes out.

#include "JourneyTesting.h"

#include "ChartControl.h"
#include "basHPD.h"
#include "frmHPD.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>

#include <array>
#include <cmath>
#include <optional>

using namespace journey;

namespace {

struct Case {
    const char *what;
    QString log;          // the log's name in the tree
    QString protector;    // chosen in the dialog
    QStringList captions; // the tab's captions and values, pair by pair
    QStringList values;
    QString axis;         // the chart's line that names the method and the result
};

struct Rules {
    const char *name;
    qint16 mode;
    std::vector<Case> cases;
};

class ProtectorJourney : public JourneyTest, public ::testing::WithParamInterface<Rules> {
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        writeProtectorDatabase(GetParam().mode);
    }

    // A log with a level in each octave (31.5 Hz to 16 kHz), unweighted.
    static std::shared_ptr<clsLog> octaveLog()
    {
        auto log = surveyLog(clsLog::modeFullOctave(), QStringLiteral("Compressor house"), 0);
        log->setFreqWeightA(QStringLiteral("Z"));
        const float levels[] = {70, 75, 80, 85, 88, 90, 89, 86, 80, 70};
        for (int i = 0; i < 10; ++i)
            log->LeqCumA(i + 2).setValue(levels[i]);
        return log;
    }
    // A shift measured on two channels: A-weighted 95 dB and C-weighted 98 dB
    // (the other way round under the US rules), eight hours; the program works
    // out the dose from the level when it opens the file.
    static std::shared_ptr<clsLog> pairLog(bool us)
    {
        auto log = surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 0);
        log->IsChannelBOn = true;
        log->setFreqWeightA(us ? QStringLiteral("C") : QStringLiteral("A"));
        log->setFreqWeightB(us ? QStringLiteral("A") : QStringLiteral("C"));
        log->LeqCumA(0).setValue(us ? 98 : 95);
        log->LeqCumB.setValue(us ? 95 : 98);
        log->Criterion = 90;
        log->Exchange = 5;
        log->EndTime.setTime(QStringLiteral("16:00:00"));
        return log;
    }

    // An hour's shift measured in octave bands on two channels: channel A in
    // `weighting` ("A" or "C") around 92 dB, channel B broadband in the other,
    // 3 dB above channel A in C, 3 dB below it in A, interval by interval.
    static std::shared_ptr<clsLog> bandedPairLog(const QString &name, const QString &weighting)
    {
        auto log = surveyLog(clsLog::modeFullOctave(), name, 60, 92.0);
        const bool inA = weighting == QLatin1String("A");
        log->setFreqWeightA(weighting);
        log->IsChannelBOn = true;
        log->setFreqWeightB(inA ? QStringLiteral("C") : QStringLiteral("A"));
        log->setTimeWeightB(QStringLiteral("Fast"));
        const double shift = inA ? 3.0 : -3.0;
        double energy = 0;
        for (int i = 1; i <= log->LogIntervals.Count(); ++i) {
            LogInterval &r = log->LogIntervals.Record(i);
            r.LeqB = r.LeqBv = r.mObjLeqA[0] + shift;
            r.LminB = r.LminBv = r.mObjLminA[0] + shift;
            r.LmaxB = r.LmaxBv = r.mObjLmaxA[0] + shift;
            energy += std::pow(10.0, r.LeqB / 10.0);
        }
        log->LeqCumB.setValue(float(std::round(100.0 * std::log10(energy / log->LogIntervals.Count())) / 10.0));
        return log;
    }

    // The program started with a file of an hour's "Press shop" (bandedPairLog,
    // channel A in A) in the documents, its log opened.
    frmExplorer &openPressShop(const QString &fileName)
    {
        const QString path = writeDataFile(
            home.filePath(QStringLiteral("Documents/") + fileName),
            {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK216L"),
                           {bandedPairLog(QStringLiteral("Press shop"), QStringLiteral("A"))})});
        mdiMain &main = start({path});
        frmExplorer &w = explorer(main);
        EXPECT_TRUE(waitLoaded(main));
        openLog(w, logKey(*gColFiles.item(1)));
        return w;
    }

    // What the user is shown of a protector compared with the opened log: its
    // line in the dialog's list (LAeq and the protected level), or that the
    // list does not offer it; once it is chosen, the tab's results frame, the
    // chart's method line and footnote, and the numbers Edit > Copy Values puts
    // on the clipboard.
    QStringList comparisonShown(mdiMain &main, frmExplorer &w, const QString &name)
    {
        QStringList shown;
        bool offered = false;
        dlgtest::whenShown<frmHPD>([&](frmHPD &d) {
            auto *correction = dlgtest::control<QComboBox>(d, QStringLiteral("cboCorrectionFactor"));
            correction->setCurrentIndex(correction->findText(QStringLiteral("None")));
            auto *list = dlgtest::control<QTreeWidget>(d, QStringLiteral("lvwHPD"));
            const auto found = list->findItems(name, Qt::MatchExactly, 0);
            if (found.isEmpty()) {
                shown << QStringLiteral("not offered");
                dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdCancel")));
                return;
            }
            offered = true;
            for (int column : {5, 6})
                shown << list->headerItem()->text(column) + QLatin1Char(' ') + found[0]->text(column);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
            if (d.isVisible()) {
                shown << QStringLiteral("refused: ") + prompts().join(QStringLiteral(" | "));
                offered = false;
                dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdCancel")));
            }
        });
        // The tab asks for a protector the first time; then its button does.
        if (!w.mObjHP) {
            clickTab(w, eTabCompareHPD);
        } else {
            if (w.tabLog->Tab() != eTabCompareHPD)
                clickTab(w, eTabCompareHPD);
            QTest::mouseClick(w.cmdHPD, Qt::LeftButton);
        }
        if (!offered)
            return shown;
        EXPECT_EQ(w.tabLog->Tab(), eTabCompareHPD);
        const auto [captions, values] = shownPairs(w);
        for (qsizetype i = 0; i < captions.size(); ++i)
            shown << captions[i] + QLatin1Char(' ') + values[i];
        const ChartControl &chart = *w.chaTab(eTabCompareHPD);
        shown << chart.Axis(0).Title << chart.FootnoteText();
        // The copied numbers print as many digits as a float holds: to the
        // hundredth, bands moved into another weighting and back read as before.
        QGuiApplication::clipboard()->clear();
        main.mnuEdit(2)->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        static const QRegularExpression number(QStringLiteral("\\d+\\.\\d+"));
        QString rounded;
        qsizetype from = 0;
        for (const QRegularExpressionMatch &m : number.globalMatch(copied)) {
            rounded += copied.mid(from, m.capturedStart() - from)
                + QString::number(m.captured().toDouble(), 'f', 2);
            from = m.capturedEnd();
        }
        shown << rounded + copied.mid(from);
        return shown;
    }

    // Chooses a protector by name in the protector dialog, with no correction.
    static void choose(const QString &name, const std::function<void()> &opens)
    {
        dlgtest::whenShown<frmHPD>([name](frmHPD &d) {
            auto *correction = dlgtest::control<QComboBox>(d, QStringLiteral("cboCorrectionFactor"));
            correction->setCurrentIndex(correction->findText(QStringLiteral("None")));
            auto *list = dlgtest::control<QTreeWidget>(d, QStringLiteral("lvwHPD"));
            const auto found = list->findItems(name, Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1) << name.toStdString();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
        });
        opens();
    }

    static std::pair<QStringList, QStringList> shownPairs(const frmExplorer &w)
    {
        QStringList captions, values;
        for (int i = 0; i <= 4; ++i)
            if (w.lblHPD(i)->isVisible()) {
                captions << w.lblHPD(i)->text();
                values << w.lblHPDRes(i)->text();
            }
        return {captions, values};
    }
};

} // namespace

TEST_P(ProtectorJourney, EachMethodWritesTheProtectedLevel)
{
    const bool us = GetParam().mode != clsOptions::eHPDModeEUHSE;
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/protectors.xml")),
                                       {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK216L"),
                                                      {pairLog(us), octaveLog()})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    ASSERT_EQ(gColHPDs.count(), 4) << "the user's protector database";
    const auto file = gColFiles.item(1);

    QString opened;
    for (const Case &c : GetParam().cases) {
        SCOPED_TRACE(c.what);
        const QString key = c.log == QLatin1String("Press shop") ? logKey(*file, 1) : logKey(*file, 2);
        if (key != opened) {
            // Away from the comparison tab first: a log opened on it asks for
            // its protector at once.
            if (!opened.isEmpty())
                clickTab(w, eTabCumulativeData);
            openLog(w, key);
            opened = key;
            choose(c.protector, [&] { clickTab(w, eTabCompareHPD); });
        } else {
            choose(c.protector, [&] { QTest::mouseClick(w.cmdHPD, Qt::LeftButton); });
        }
        ASSERT_EQ(w.tabLog->Tab(), eTabCompareHPD);
        ASSERT_NE(w.mObjHP, nullptr);
        EXPECT_EQ(w.mObjHP->Name, c.protector);
        const auto [captions, values] = shownPairs(w);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(values, c.values);
        const ChartControl &chart = *w.chaTab(eTabCompareHPD);
        EXPECT_EQ(chart.Title().Text, QStringLiteral("Hearing Protector Comparison: ") + c.log + QStringLiteral(" / ")
                                          + c.protector);
        EXPECT_EQ(chart.Axis(0).Title, c.axis);
    }
    // The octave log, measured unweighted, is compared in dB(A): the user is told
    // once, when its comparison is drawn; nothing else asks.
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("This log is not A weighted.  It will be converted for this analysis.")});
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ProtectorJourney,
    ::testing::Values(
        Rules{"HSE", clsOptions::eHPDModeEUHSE,
              {{"octave bands", "Compressor house", "Foam plug 33", {}, {},
                "Octave band centre frequency                    APL: 62.6 dB"},
               {"HML", "Press shop", "Muff H30", {"LAeq", "LCeq", "H", "M", "L"}, {"95.0", "98.0", "30.0", "25.0", "20.0"},
                "Using HML Method  (H=30.0 dB,  M=25.0 dB,  L=20.0 dB),   LAeq=95.0 dB,  LCeq=98.0 dB   :   APL=70.6 dB"},
               {"SNR", "Press shop", "Band plug S29", {"LCeq", "SNR"}, {"98.0", "29.0"},
                "Using SNR Method  LCeq=98.0 dB   :   APL=69.0 dB"}}},
        // 98 dB(C) for eight hours at criterion 90 and exchange rate 5: a dose of
        // 2^(8/5) = 303.1 %, TWA8 98.0 dB, less half the rating.
        Rules{"OSHA", clsOptions::eHPDModeUSOSHA,
              {{"octave bands", "Compressor house", "Foam plug 33", {}, {},
                "Octave band centre frequency                    PAR: 62.6 dB"},
               {"NRR", "Press shop", "Flanged plug N29", {"FrqW", "NRR", "Dose", "TWA8"}, {"C", "29.0", "303.1", "98.0"},
                "Using NRR Method  Dose(MT)=303.1   :   PAR=83.5 dB"}}}),
    [](const ::testing::TestParamInfo<Rules> &info) { return std::string(info.param.name); });

// The protector is compared with the levels as measured, whatever weighting the
// bands are shown in: a log's bands converted with Convert Frequency Weighting
// give each method the choice and the figures of the log never converted:
// HML and SNR the levels measured, NRR the dose and TWA of the level measured
// (a log measured in C shown in A keeps its C-weighted dose).
using ConvertedLogProtectorJourney = ProtectorJourney;

TEST_P(ConvertedLogProtectorJourney, EachMethodComparesTheLevelsAsMeasured)
{
    const qint16 rules = GetParam().mode;
    const bool us = rules != clsOptions::eHPDModeEUHSE;
    const QString path = writeDataFile(
        home.filePath(QStringLiteral("Documents/converted.xml")),
        {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK216L"),
                       {bandedPairLog(QStringLiteral("Press shop A"), QStringLiteral("A")),
                        bandedPairLog(QStringLiteral("Press shop C"), QStringLiteral("C"))})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    const auto file = gColFiles.item(1);

    struct Protector {
        QString name;
        QString method;   // as the never-converted log's comparison names it
    };
    const std::vector<Protector> protectors =
        us ? std::vector<Protector>{{QStringLiteral("Foam plug 33"), QStringLiteral("Octave")},
                                    {QStringLiteral("Flanged plug N29"), QStringLiteral("NRR")}}
           : std::vector<Protector>{{QStringLiteral("Foam plug 33"), QStringLiteral("Octave")},
                                    {QStringLiteral("Muff H30"), QStringLiteral("HML")},
                                    {QStringLiteral("Band plug S29"), QStringLiteral("SNR")}};
    struct Log {
        int position;
        QString measured;
        QStringList shown;   // the weightings the bands are converted to in turn
    };
    const Log logs[] = {{1, QStringLiteral("A"), {QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("A")}},
                        {2, QStringLiteral("C"), {QStringLiteral("Z"), QStringLiteral("A"), QStringLiteral("C")}}};
    for (const Log &log : logs) {
        SCOPED_TRACE("measured in " + log.measured.toStdString());
        // Away from the comparison tab first: a log opened on it asks for its
        // protector at once.
        if (w.tabLog->Tab() == eTabCompareHPD)
            clickTab(w, eTabCumulativeData);
        openLog(w, logKey(*file, log.position));
        std::map<QString, QStringList> measured;
        for (const Protector &p : protectors) {
            measured[p.name] = comparisonShown(main, w, p.name);
            ASSERT_GE(measured[p.name].size(), 4) << p.name.toStdString() << " is offered";
            const QString method = p.method == QLatin1String("Octave")
                ? QStringLiteral("Octave band centre frequency")
                : QStringLiteral("Using ") + p.method + QStringLiteral(" Method");
            EXPECT_TRUE(measured[p.name].join(QLatin1Char('\n')).contains(method)) << p.name.toStdString();
        }
        for (const QString &shown : log.shown) {
            SCOPED_TRACE("shown in " + shown.toStdString());
            convertWeighting(main, w, shown);
            for (const Protector &p : protectors) {
                SCOPED_TRACE(p.name.toStdString());
                const QStringList now = comparisonShown(main, w, p.name);
                // Every method, NRR's dose too, works from what was measured:
                // the weighting shown changes none of its figures.
                EXPECT_EQ(now, measured[p.name]);
            }
        }
    }
    // Each log's octave comparison of bands not A-weighted tells the user once
    // that they are converted for it; nothing else asks.
    for (const QString &prompt : prompts())
        EXPECT_EQ(prompt, QStringLiteral("This log is not A weighted.  It will be converted for this analysis."));
}

INSTANTIATE_TEST_SUITE_P(Rules, ConvertedLogProtectorJourney,
                         ::testing::Values(Rules{"HSE", clsOptions::eHPDModeEUHSE, {}},
                                           Rules{"OSHA", clsOptions::eHPDModeUSOSHA, {}},
                                           Rules{"NIOSH", clsOptions::eHPDModeUSNIOSH, {}}),
                         [](const ::testing::TestParamInfo<Rules> &info) { return std::string(info.param.name); });

// The comparison draws the opened log, never the zoomed copy on show: the
// protector list it is chosen from judges that same log, the zoom recalculated
// or not, and offers the protector the chart then compares.
using ZoomedLogProtectorJourney = ProtectorJourney;

TEST_P(ZoomedLogProtectorJourney, TheListJudgesTheLogTheChartDraws)
{
    frmExplorer &w = openPressShop(QStringLiteral("zoomed.xml"));
    mdiMain &main = *LoadedMainWindow();
    const QString protector = QStringLiteral("Foam plug 33");
    const QStringList whole = comparisonShown(main, w, protector);
    ASSERT_GE(whole.size(), 3) << whole.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(whole.value(1).contains(QStringLiteral(" dB"))) << "the whole log's protected level";

    for (const bool recalculate : {true, false}) {
        SCOPED_TRACE(recalculate ? "zoom recalculated" : "zoom not recalculated");
        // The louder stretch of the shift, zoomed from the intervals table,
        // which asks whether to recalculate.
        clickTab(w, eTabIntervalsTable);
        zoom(main, w, 19, 34, recalculate);
        ASSERT_NE(w.mObjDisplayLog(), w.mObjLog()) << "a zoomed copy is shown";
        if (recalculate)
            ASSERT_NE(w.mObjDisplayLog()->LeqCumA(0).CalcValue(), w.mObjLog()->LeqCumA(0).CalcValue());
        script.messages.clear();
        EXPECT_EQ(comparisonShown(main, w, protector), whole);
        clickTab(w, eTabIntervalsTable);
        zoom(main, w);
        script.answers.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ZoomedLogProtectorJourney,
                         ::testing::Values(Rules{"HSE", clsOptions::eHPDModeEUHSE, {}}),
                         [](const ::testing::TestParamInfo<Rules> &info) { return std::string(info.param.name); });

// Every interval of the log left out with the interval wizard leaves no level
// to protect from: the comparison tab shows no protected level for the
// protector chosen before, nor a level or dose of the log (no "0.0", no bar at
// 0 dB), and the protector list none beside the blank LAeq, for every method
// the rules offer.
using LeftOutLogProtectorJourney = ProtectorJourney;

TEST_P(LeftOutLogProtectorJourney, EveryIntervalLeftOutLeavesNoProtectedLevel)
{
    const bool us = GetParam().mode != clsOptions::eHPDModeEUHSE;
    frmExplorer &w = openPressShop(QStringLiteral("left out.xml"));
    mdiMain &main = *LoadedMainWindow();

    const QStringList protectors = us ? QStringList{QStringLiteral("Foam plug 33"), QStringLiteral("Flanged plug N29")}
                                      : QStringList{QStringLiteral("Foam plug 33"), QStringLiteral("Muff H30"),
                                                    QStringLiteral("Band plug S29")};
    const QString result = us ? QStringLiteral("PAR") : QStringLiteral("APL");
    // The protector's line in the list as the tab's button shows it, the
    // dialog then cancelled.
    const auto listLine = [&w](const QString &name) {
        QStringList cells;
        dlgtest::whenShown<frmHPD>([&cells, &name](frmHPD &d) {
            auto *list = dlgtest::control<QTreeWidget>(d, QStringLiteral("lvwHPD"));
            const auto found = list->findItems(name, Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            for (int column : {5, 6})
                cells << list->headerItem()->text(column) + QLatin1Char(' ') + found[0]->text(column);
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdCancel")));
        });
        QTest::mouseClick(w.cmdHPD, Qt::LeftButton);
        return cells;
    };
    for (const QString &name : protectors) {
        SCOPED_TRACE(name.toStdString());
        // (The wizard is offered on the log's tabs of data.)
        clickTab(w, eTabCumulativeData);
        clearRangesWithWizard(main);
        if (!w.mObjHP)
            choose(name, [&] { clickTab(w, eTabCompareHPD); });
        else
            choose(name, [&] { QTest::mouseClick(w.cmdHPD, Qt::LeftButton); });
        ASSERT_EQ(w.mObjHP->Name, name);
        EXPECT_FALSE(listLine(name).at(1).endsWith(QLatin1Char(' '))) << "a protected level of the whole log";

        clickTab(w, eTabCumulativeData);
        leaveOutWithWizard(main, 1, 60);
        ASSERT_EQ(w.mObjLog()->LeqCumA(0).CalcValue(), 0.0f);
        clickTab(w, eTabCompareHPD);
        // The tab's line that names the method and the result: no result.
        const ChartControl &chart = *w.chaTab(eTabCompareHPD);
        const QString axis = chart.Axis(0).Title;
        EXPECT_TRUE(axis.contains(QRegularExpression(result + QStringLiteral("[:=] *$")))) << axis.toStdString();
        // Nor a level or dose of the log: none in the results frame, none
        // named by the chart, no bar.
        for (int i = 0; i <= 4; ++i)
            if (w.lblHPD(i)->isVisible() && QRegularExpression(QStringLiteral("^(L[ACZ]eq|Dose|TWA8)$")).match(w.lblHPD(i)->text()).hasMatch())
                EXPECT_EQ(w.lblHPDRes(i)->text(), QString()) << w.lblHPD(i)->text().toStdString();
        const QString named = axis + QLatin1Char('\n') + chart.FootnoteText();
        EXPECT_FALSE(named.contains(QRegularExpression(QStringLiteral("(L[ACZ]eq|Dose\\(MT\\))[:=] *\\d")))) << named.toStdString();
        for (int r = 1; r <= chart.RowCount(); ++r)
            for (int c = 1; c <= chart.ColumnCount(); ++c)
                EXPECT_TRUE(chart.IsNull(r, c)) << "a bar at " << chart.Value(r, c) << " dB, row " << r << ", column " << c;
        EXPECT_EQ(listLine(name), (QStringList{QStringLiteral("LAeq "), result + QLatin1Char(' ')}));

        // Nor can the protector be chosen for it, whatever the factor: the log
        // has no level to protect from, and the user is told so.
        ASSERT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
        dlgtest::whenShown<frmHPD>([&name](frmHPD &d) {
            auto *list = dlgtest::control<QTreeWidget>(d, QStringLiteral("lvwHPD"));
            const auto found = list->findItems(name, Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdOK")));
            EXPECT_TRUE(d.isVisible()) << "the protector was taken";
            if (d.isVisible())
                dlgtest::click(dlgtest::control<QPushButton>(d, QStringLiteral("cmdCancel")));
        });
        QTest::mouseClick(w.cmdHPD, Qt::LeftButton);
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("The log \"Press shop\" has no level to protect from (every "
                                                        "interval of it is left out, or it measured none), so no "
                                                        "protector can be chosen for it.")});
        script.messages.clear();
    }
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rules, LeftOutLogProtectorJourney,
                         ::testing::Values(Rules{"HSE", clsOptions::eHPDModeEUHSE, {}},
                                           Rules{"OSHA", clsOptions::eHPDModeUSOSHA, {}}),
                         [](const ::testing::TestParamInfo<Rules> &info) { return std::string(info.param.name); });

// A quiet room: LAeq 25 dB and LCeq 28 dB. "Band plug S29" leaves -1 dB, a
// level like any other: listed, chosen, drawn, given in the method line and
// copied.
using QuietRoomProtectorJourney = ProtectorJourney;

TEST_P(QuietRoomProtectorJourney, AProtectedLevelOfMinusOneIsALevel)
{
    auto log = pairLog(false);
    log->Name = QStringLiteral("Quiet room");
    log->LeqCumA(0).setValue(25);
    log->LeqCumB.setValue(28);
    const QString path = writeDataFile(home.filePath(QStringLiteral("Documents/quiet.xml")),
                                       {surveyDataSet(QStringLiteral("Plant"), QStringLiteral("TK216L"), {log})});
    mdiMain &main = start({path});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));

    EXPECT_EQ(comparisonShown(main, w, QStringLiteral("Band plug S29")),
              (QStringList{"LAeq 25.0 dB", "APL -1.0 dB", "LCeq 28.0", "SNR 29.0",
                           "Using SNR Method  LCeq=28.0 dB   :   APL=-1.0 dB", "", "\t 28\t -1\r\n\t \t \r\n"}));
    const ChartControl &chart = *w.chaTab(eTabCompareHPD);
    EXPECT_FALSE(chart.IsNull(1, 2)) << "the level's bar";
    EXPECT_EQ(chart.Title().Font.Color, QColor(255, 0, 0));
    keepShot(main);
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rules, QuietRoomProtectorJourney,
                         ::testing::Values(Rules{"HSE", clsOptions::eHPDModeEUHSE, {}}),
                         [](const ::testing::TestParamInfo<Rules> &info) { return std::string(info.param.name); });
