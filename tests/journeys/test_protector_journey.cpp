// Comparing hearing protectors as a user does under each set of rules: a log
// opened, its comparison tab, a protector chosen in the dialog by its name, and
// the protected levels the tab writes out.

#include "JourneyTesting.h"

#include "ChartControl.h"
#include "basHPD.h"
#include "frmHPD.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>

#include <array>
#include <optional>

using namespace journey;

namespace {

// One protector line of the database: name, type, eight octave means and
// spreads, the HML, SNR, eight US means and spreads and NRR, each rating with its
// "given" flag in front.
QString protectorLine(const QString &name, int type, const std::vector<double> &means, double sd,
                      std::optional<std::array<double, 3>> hml, std::optional<double> snr,
                      const std::vector<double> &usMeans, std::optional<double> nrr)
{
    QStringList f{name, QString::number(type)};
    for (int b = 0; b < 8; ++b)
        f << QString::number(b < int(means.size()) ? means[std::size_t(b)] : 0.0) << QString::number(means.empty() ? 0 : sd);
    f << (hml ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 0; i < 3; ++i)
        f << QString::number(hml ? (*hml)[std::size_t(i)] : 0.0);
    f << (snr ? QStringLiteral("1") : QStringLiteral("0")) << QString::number(snr.value_or(0));
    for (int b = 0; b < 8; ++b)
        f << QString::number(b < int(usMeans.size()) ? usMeans[std::size_t(b)] : 0.0)
          << QString::number(usMeans.empty() ? 0 : sd);
    f << (nrr ? QStringLiteral("1") : QStringLiteral("0")) << QString::number(nrr.value_or(0));
    return f.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

const std::vector<double> kMeans = {15, 18, 22, 28, 32, 35, 40, 38};   // 63 Hz to 8 kHz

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
        // The protector database and the rules the user chose in an earlier session.
        InitFirm();
        QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath());
        QSaveFile db(UserHPDDatabasePath());
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write(QString(protectorLine(QStringLiteral("Foam plug 33"), 0, kMeans, 3, {}, {}, kMeans, {})
                         + protectorLine(QStringLiteral("Muff H30"), 1, {}, 0, std::array<double, 3>{30, 25, 20}, {}, {}, {})
                         + protectorLine(QStringLiteral("Band plug S29"), 0, {}, 0, {}, 29.0, {}, {})
                         + protectorLine(QStringLiteral("Flanged plug N29"), 0, {}, 0, {}, {}, {}, 29.0))
                     .toLatin1());
        ASSERT_TRUE(db.commit());
        clsOptions rules;
        rules.HPDCalc = GetParam().mode;
        rules.SaveToRegistry();
        ResetBranding();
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
