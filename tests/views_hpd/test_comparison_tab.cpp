// The Compare HPD tab driven as a user drives it: the protector and the
// correction factor chosen in the program's protector dialog, the octave
// spectra with and without the protector, the single-number methods with their
// results frame, and the log left exactly as it was.

#include "ViewsHpdTesting.h"

#include "ControlGeometry.h"
#include "basHPDComparison.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>

#include <cmath>

using namespace viewshpdtest;

namespace {

using ComparisonTabTest = TabViewTest;

// The correction factors as the dialog offers them for an octave log.
const char *const kFactorText[] = {"None", "2 std devs", "4dB", "1 std dev"};

TEST_F(ComparisonTabTest, OctaveSpectraWithAndWithoutTheProtector)
{
    struct Case {
        const char *name;
        const std::vector<float> *levels, *means;
        float sd;
        qint32 code;
        QStringList rows;
        QStringList without, with;   // dB(A), to one decimal
        const char *unprotected, *level;
        QColor colour;
        bool exceeds;
    };
    const QStringList all = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};
    // The Z logs' bands A-weighted, and those less the assumed protection.
    const QStringList quietWithout = {"48.8", "63.9", "76.4", "84.8", "90.0", "90.2", "87.0", "78.9"};
    const QStringList quietWith = {"33.8", "45.9", "54.4", "56.8", "58.0", "55.2", "47.0", "40.9"};
    const QStringList fromMid = all.mid(1);
    const QStringList loudWithout = {"88.9", "99.4", "106.8", "112.0", "111.2", "107.0", "98.9"};
    // 8 kHz: 98.9 dB(A) less 105 dB is no bar.
    const QStringList loudWith = {"78.9", "87.4", "91.8", "92.0", "89.2", "82.0", "0.0"};
    const Case cases[] = {
        {"quiet, none", &kQuietLevels, &kQuietMeans, 3, 0, all, quietWithout, quietWith, "95.3", "62.6", kRed, false},
        {"quiet, two spreads", &kQuietLevels, &kQuietMeans, 3, 1, all, quietWithout,
         {"39.8", "51.9", "60.4", "62.8", "64.0", "61.2", "53.0", "46.9"}, "95.3", "68.6", kOrange, false},
        // The 4 dB belong to the overall level only: the bars are those of code 0.
        {"quiet, 4 dB", &kQuietLevels, &kQuietMeans, 3, 2, all, quietWithout, quietWith, "95.3", "66.6", kOrange, false},
        {"quiet, one spread", &kQuietLevels, &kQuietMeans, 3, 3, all, quietWithout,
         {"36.8", "48.9", "57.4", "59.8", "61.0", "58.2", "50.0", "43.9"}, "95.3", "65.6", kOrange, false},
        {"loud, none", &kLoudLevels, &kLoudMeans, 2, 0, fromMid, loudWithout, loudWith, "117.1", "96.7", kRed, true},
        {"loud, two spreads", &kLoudLevels, &kLoudMeans, 2, 1, fromMid, loudWithout,
         {"82.9", "91.4", "95.8", "96.0", "93.2", "86.0", "0.0"}, "117.1", "100.7", kRed, true},
        {"loud, 4 dB", &kLoudLevels, &kLoudMeans, 2, 2, fromMid, loudWithout, loudWith, "117.1", "100.7", kRed, true},
        {"loud, one spread", &kLoudLevels, &kLoudMeans, 2, 3, fromMid, loudWithout,
         {"80.9", "89.4", "93.8", "94.0", "91.2", "84.0", "0.0"}, "117.1", "98.7", kRed, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gColFiles.clear();
        gColHPDs.clear();
        gBlnHPDAsked = false;
        addProtector(QStringLiteral("Decoy"), {1, 1, 1, 1, 1, 1, 1, 1}, 0);
        addProtector(QStringLiteral("Muff 7"), *c.means, c.sd);
        frmExplorer &w = openLog(octaveLog(*c.levels));
        // The first visit of the tab asks for the protector.
        const DialogVisit visit = choose(QStringLiteral("Muff 7"), QString::fromLatin1(kFactorText[c.code]),
                                         [&] { clickTab(w, eTabCompareHPD); });
        ASSERT_NE(w.mObjHP, nullptr);
        EXPECT_EQ(w.mObjHP->Name, QStringLiteral("Muff 7"));
        EXPECT_EQ(w.mIntCorrectionFactor, c.code);

        const ChartControl &ch = chart(w, eTabCompareHPD);
        EXPECT_TRUE(ch.isVisible());
        EXPECT_FALSE(w.fraHPD->isVisible()) << "the octave method has no results frame";
        EXPECT_EQ(ch.ChartType(), int(ChartBar2D));
        EXPECT_EQ(ch.Title().Text, QStringLiteral("Hearing Protector Comparison: Boiler room / Muff 7"));
        EXPECT_EQ(columnLabels(ch), (QStringList{"Without Hearing Protection", "With Hearing Protection"}));
        EXPECT_EQ(rowLabels(ch), c.rows);
        EXPECT_EQ(oneDecimals(columnValues(ch, 1)), c.without);
        EXPECT_EQ(oneDecimals(columnValues(ch, 2)), c.with);
        EXPECT_EQ(ch.Axis(1).Title, QStringLiteral("dBA"));

        const QString level = QString::fromLatin1(c.level) + QStringLiteral(" dB");
        const QString xTitle = c.exceeds
            ? QStringLiteral("Octave band centre frequency   APL: ") + level + QStringLiteral("   EXCEEDING LIMIT VALUE")
            : QStringLiteral("Octave band centre frequency") + QString(20, QLatin1Char(' ')) + QStringLiteral("APL: ") + level;
        EXPECT_EQ(ch.Axis(0).Title, xTitle);
        // The list offered the level the chart shows.
        EXPECT_EQ(visit.listedLevel, level);
        for (const QColor &colour : {ch.Title().Font.Color, ch.Axis(0).TitleFont.Color, ch.Axis(1).TitleFont.Color})
            EXPECT_EQ(colour, c.colour);

        const QStringList lines = ch.FootnoteText().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 5) << "four lines, each ended by CR LF";
        EXPECT_EQ(lines[0], (QStringLiteral("LZeq:     ") + QString::fromLatin1(c.unprotected) + QStringLiteral(" dB"))
                                    .leftJustified(20) + QStringLiteral("Leq").leftJustified(30));
        // The overall level is the unweighted one and says so; the spectra are A-weighted.
        EXPECT_EQ(lines[1], QStringLiteral("Freq Wgt: A         Time Wgt: Fast      "));
        EXPECT_EQ(lines[2], QStringLiteral("Recorded on 05/03/2024 at 09:00:00"));
        const char *const footnoteLine[] = {"No correction factor applied", "Using 2 Standard Deviations",
                                            "Using 4dB HSE Correction", "Using 1 Standard Deviation"};
        EXPECT_EQ(lines[3], QString::fromLatin1(footnoteLine[c.code]));
        EXPECT_TRUE(lines[4].isEmpty());

        // Footnote at the lower left, the legend beside it at the lower right.
        EXPECT_EQ(ch.Footnote().Location, int(ChartLocationBottom));
        EXPECT_EQ(ch.Legend().Location, int(ChartLocationBottomRight));
        EXPECT_TRUE(ch.ShowLegend());
        EXPECT_EQ(ch.Series(1).FillColor, QColor(0, 0, 255));
        EXPECT_EQ(ch.Series(2).FillColor, QColor(96, 0, 128));
        // A Z-weighted log is converted to A for the comparison, and the user is told.
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt,
                  QStringLiteral("This log is not A weighted.  It will be converted for this analysis."));
        EXPECT_EQ(shell.messages[0].style, qint32(MsgInformation));
        EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
        // Drawn again for the same log and protector (its values changed, say),
        // the comparison says it once.
        Q_EMIT w.mObjDisplayLog()->LogValuesChanged();
        EXPECT_TRUE(w.IsTabDrawn(eTabCompareHPD));
        EXPECT_EQ(shell.messages.size(), 1) << "the conversion was told again";
        shell.messages.clear();
        windows.clear();
        host.windows.clear();
    }
}

// An A-weighted log is drawn in its own band levels, with the unweighted overall
// level in the footnote; nothing is converted for the drawing, so the user is
// told of nothing; the log keeps its weighting and every band value to the bit,
// and the protector list offers the very level the chart then shows.
TEST_F(ComparisonTabTest, AWeightedLogIsDrawnInItsOwnLevelsAndLeftAlone)
{
    addProtector(QStringLiteral("Muff 7"), kQuietMeans, 3);
    auto log = octaveLog(kQuietLevels, QStringLiteral("A"));
    for (int b = 0; b <= log->LastBand(); ++b) {
        log->LeqCumA(b).setCalcValue(log->LeqCumA(b).CalcValue() + 0.03f);   // in use differs from as read
        log->LminCumA(b).setValue(40.17f + float(b));
        log->LmaxCumA(b).setValue(99.91f - float(b));
    }
    auto snapshot = [&] {
        std::vector<float> v;
        for (int b = 0; b <= log->LastBand(); ++b)
            for (const clsValue *x : {&log->LeqCumA(b), &log->LminCumA(b), &log->LmaxCumA(b)}) {
                v.push_back(x->Value());
                v.push_back(x->CalcValue());
            }
        return v;
    };
    const std::vector<float> before = snapshot();
    // The unweighted overall level: the log shown in Z, on a copy.
    clsLog converted;
    converted.setMode(clsLog::modeFullOctave());
    converted.setFreqWeightA(QStringLiteral("A"));
    for (int b = 1; b <= log->LastBand(); ++b)
        converted.LeqCumA(b).setValue(log->LeqCumA(b).CalcValue());
    converted.ShowFreqWeightA(QStringLiteral("Z"));
    double energy = 0;
    for (int b = 2; b <= 11; ++b)
        energy += std::pow(10.0, double(converted.ShownLeqCumA(b).CalcValue()) / 10.0);

    frmExplorer &w = openLog(log);
    const DialogVisit first = choose(QStringLiteral("Muff 7"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
    const ChartControl &ch = chart(w, eTabCompareHPD);
    ASSERT_EQ(ch.RowCount(), 8);
    for (int r = 1; r <= 8; ++r) {
        const float own = log->LeqCumA(r + 2).CalcValue();
        EXPECT_EQ(float(ch.Value(r, 1)), own) << qPrintable(ch.RowLabelAt(r));
        EXPECT_NEAR(ch.Value(r, 2), double(own) - double(kQuietMeans[std::size_t(r - 1)]), 1e-4);
    }
    EXPECT_TRUE(ch.FootnoteText().startsWith(QStringLiteral("LZeq:     ") + oneDecimal(10 * std::log10(energy))
                                             + QStringLiteral(" dB")))
        << qPrintable(ch.FootnoteText());
    EXPECT_TRUE(ch.FootnoteText().contains(QStringLiteral("Freq Wgt: A ")));
    // The dialog and the tab agree on the protected level.
    ASSERT_FALSE(first.listedLevel.isEmpty());
    EXPECT_TRUE(ch.Axis(0).Title.contains(QStringLiteral("APL: ") + first.listedLevel)) << qPrintable(ch.Axis(0).Title);

    // Drawn again: by choosing anew with the button, and by the main window's command.
    const DialogVisit second = choose(QStringLiteral("Muff 7"), QStringLiteral("4dB"),
                                      [&] { QTest::mouseClick(w.cmdHPD, Qt::LeftButton); });
    EXPECT_TRUE(ch.Axis(0).Title.contains(QStringLiteral("APL: ") + second.listedLevel)) << qPrintable(ch.Axis(0).Title);
    w.ShowHPDComparison();

    EXPECT_TRUE(shell.messages.isEmpty()) << "an A-weighted log is not converted";
    EXPECT_EQ(log->FreqWeightA(), QStringLiteral("A"));
    const std::vector<float> after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(float)), 0) << "band values unchanged";
}

TEST_F(ComparisonTabTest, AThirdOctaveLogSumsTheThreeThirdsOfEachOctave)
{
    addProtector(QStringLiteral("Plug"), kQuietMeans, 3);
    auto log = std::make_shared<clsLog>();
    log->setMode(clsLog::modeThirdOctave());
    log->Name = QStringLiteral("Thirds");
    log->setFreqWeightA(QStringLiteral("Z"));
    for (int b = 1; b <= log->LastBand(); ++b)
        log->LeqCumA(b).setValue(60);
    log->LeqCumA(QStringLiteral("100")).setValue(80);
    log->LeqCumA(QStringLiteral("125")).setValue(82);
    log->LeqCumA(QStringLiteral("160")).setValue(81);
    frmExplorer &w = openLog(log);
    choose(QStringLiteral("Plug"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
    const ChartControl &ch = chart(w, eTabCompareHPD);
    ASSERT_EQ(ch.RowCount(), 8);
    EXPECT_EQ(ch.RowLabelAt(2), QStringLiteral("125Hz"));
    // Each third A-weighted, then summed: 60.9, 65.9 and 67.6 dB(A).
    EXPECT_EQ(oneDecimal(ch.Value(2, 1)), QStringLiteral("70.4"));
    EXPECT_EQ(oneDecimal(ch.Value(1, 1)), QStringLiteral("39.5")) << "three thirds of 60 dB, A-weighted";
    // The footnote's level is the unweighted one: the 125 Hz octave at 85.8 dB.
    EXPECT_TRUE(ch.FootnoteText().startsWith(QStringLiteral("LZeq:"))) << qPrintable(ch.FootnoteText());
}

// The protector list and the tab show one protected level for the same log,
// protector and correction, whatever weighting the log was measured in: the
// octave-band example of ISO 4869-2 in A, Z and C, and a third-octave log.
TEST_F(ComparisonTabTest, TheListAndTheTabShowOneLevelInEveryWeighting)
{
    const std::vector<float> mean = {7.4f, 10.0f, 14.4f, 19.6f, 22.8f, 29.6f, 38.8f, 34.1f};
    const std::vector<float> sd = {3.3f, 3.6f, 3.6f, 4.6f, 4.0f, 6.2f, 7.4f, 5.2f};
    // 31.5 Hz to 16 kHz; the outer octaves not measured.
    const std::vector<float> inA = {0, 48.8f, 67.9f, 77.4f, 84.8f, 97.0f, 100.2f, 98.0f, 94.9f, 0};
    const std::vector<float> inZ = {0, 75, 84, 86, 88, 97, 99, 97, 96, 0};
    const std::vector<float> inC = {0, 74.2f, 83.8f, 86, 88, 97, 98.8f, 96.2f, 93, 0};
    struct Case {
        const char *name;
        std::shared_ptr<clsLog> log;
        const char *factor;
        const char *level;
    };
    auto thirds = std::make_shared<clsLog>();
    thirds->setMode(clsLog::modeThirdOctave());
    thirds->Name = QStringLiteral("Thirds");
    thirds->setFreqWeightA(QStringLiteral("Z"));
    for (int b = 1; b <= thirds->LastBand(); ++b)
        thirds->LeqCumA(b).setValue(70);
    const Case cases[] = {
        {"A, one spread", octaveLog(inA, QStringLiteral("A")), "1 std dev", "81.4"},
        {"Z, one spread", octaveLog(inZ, QStringLiteral("Z")), "1 std dev", "81.4"},
        {"C, two spreads", octaveLog(inC, QStringLiteral("C")), "2 std devs", "86.5"},
        {"A, 4 dB", octaveLog(inA, QStringLiteral("A")), "4dB", "80.6"},
        {"third octaves in Z, 4 dB", thirds, "4dB", "62.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gColFiles.clear();
        gColHPDs.clear();
        gBlnHPDAsked = false;
        auto hp = addProtector(QStringLiteral("Annex muff"), mean);
        for (qint16 k = 1; k <= clsHP::BandCount; ++k)
            hp->setSD(k, sd[std::size_t(k - 1)]);
        frmExplorer &w = openLog(c.log);
        const DialogVisit visit = choose(QStringLiteral("Annex muff"), QString::fromLatin1(c.factor),
                                         [&] { clickTab(w, eTabCompareHPD); });
        const QString level = QString::fromLatin1(c.level) + QStringLiteral(" dB");
        EXPECT_EQ(visit.listedLevel, level);
        EXPECT_TRUE(chart(w, eTabCompareHPD).Axis(0).Title.endsWith(QStringLiteral("APL: ") + level))
            << qPrintable(chart(w, eTabCompareHPD).Axis(0).Title);
        windows.clear();
        host.windows.clear();
        shell.messages.clear();
    }
}

// A protector with spreads but no mean attenuation leaves nothing to draw: no
// bars remain from the comparison drawn before.
TEST_F(ComparisonTabTest, AProtectorWithoutMeansLeavesNoBarsBehind)
{
    addProtector(QStringLiteral("Muff 7"), kQuietMeans, 3);
    auto empty = addProtector(QStringLiteral("Spreads only"), {0, 0, 0, 0, 0, 0, 0, 0}, 3);
    frmExplorer &w = openLog(octaveLog(kQuietLevels));
    choose(QStringLiteral("Muff 7"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
    ASSERT_EQ(chart(w, eTabCompareHPD).RowCount(), 8);

    for (const char *factor : {"None", "4dB"}) {
        SCOPED_TRACE(factor);
        choose(QStringLiteral("Spreads only"), QString::fromLatin1(factor),
               [&] { QTest::mouseClick(w.cmdHPD, Qt::LeftButton); });
        const ChartControl &ch = chart(w, eTabCompareHPD);
        EXPECT_EQ(ch.RowCount(), 0);
        const QString level = QString::fromLatin1(factor) == QLatin1String("4dB") ? QStringLiteral("4.0 dB")
                                                                                  : QStringLiteral("0.0 dB");
        EXPECT_TRUE(ch.Axis(0).Title.endsWith(QStringLiteral("APL: ") + level)) << qPrintable(ch.Axis(0).Title);
        EXPECT_EQ(ch.Title().Font.Color, kRed);
    }
    EXPECT_EQ(w.mObjHP, empty);
}

// A protected level worked out of nothing is none, as every figure of nothing
// is: the protector list shows it blank beside the log's level, and pressing
// OK on the protector leaves the dialog open with the reason. A log with no
// level at all is told that it has none to protect from, whatever the factor.
TEST_F(ComparisonTabTest, AProtectedLevelOfNothingIsBlankAndCannotBeChosen)
{
    // Rated by octave bands, HML (which puts the tab up for a broadband log
    // under any rules) and NRR.
    auto muff = addProtector(QStringLiteral("Loud muff"), kLoudMeans, 2);
    muff->NRR = 29;
    muff->High = 30;
    muff->Medium = 25;
    muff->Low = 20;
    const QString underNoFactor = QStringLiteral(
        " cannot be worked out for this log with \"Loud muff\" under any correction factor (the log has none of the "
        "levels this protector's rating needs), so it cannot be selected.");
    struct Case {
        const char *what;
        qint16 rule;
        std::function<std::shared_ptr<clsLog>()> log;
        QString told;
    };
    const Case cases[] = {
        // 95 dB(A) on channel A and 98 dB(C) on B, a dose of 200 % read under
        // no criterion.
        {"US rules, a dose under no criterion: no TWA to take the rating from", clsOptions::eHPDModeUSOSHA,
         [] { return shiftLog(95, 98, 0, 200); }, QStringLiteral("PAR") + underNoFactor},
        // The protector has no mean at 63 Hz, and none below or above its bands.
        {"octave levels only where the protector has no mean", clsOptions::eHPDModeEUHSE,
         [] { return octaveLog({70, 85, 0, 0, 0, 0, 0, 0, 0, 75}); }, QStringLiteral("APL") + underNoFactor},
        // Its bands as read, every figure worked out none (as with every
        // interval left out).
        {"a log of no level", clsOptions::eHPDModeEUHSE,
         [] {
             auto log = octaveLog(kQuietLevels);
             for (int band = 0; band <= log->LastBand(); ++band)
                 log->LeqCumA(band).setCalcValue(0);
             return log;
         },
         QStringLiteral("The log \"Boiler room\" has no level to protect from (every interval of it is left out, "
                        "or it measured none), so no protector can be chosen for it.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        frmExplorer &w = openLog(c.log());
        w.mObjOptions->HPDCalc = c.rule;
        shell.messages.clear();
        QString listed = QStringLiteral("not listed");
        bool stayedOpen = false;
        ASSERT_TRUE(w.tabLog->TabVisible(eTabCompareHPD));
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<frmHPD *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr) << "the protector dialog is not shown";
            auto *list = dlg->findChild<QTreeWidget *>(QStringLiteral("lvwHPD"));
            const auto items = list->findItems(QStringLiteral("Loud muff"), Qt::MatchExactly, 0);
            if (items.size() == 1) {
                listed = items.first()->text(6);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
            }
            stayedOpen = dlg->isVisible();
            if (stayedOpen)
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        clickTab(w, eTabCompareHPD);
        EXPECT_EQ(listed, QString()) << "a protected level of nothing";
        EXPECT_TRUE(stayedOpen) << "the protector was taken";
        EXPECT_TRUE(w.mObjHP == nullptr) << "a protector to compare with";
        QStringList told;
        for (const auto &m : shell.messages)
            if (m.style == MsgExclamation)
                told << m.prompt;
        EXPECT_EQ(told, QStringList{c.told});
    }
}

// ---------------------------------------------------------------------------
// Single-number ratings

class SingleNumberTabTest : public TabViewTest {
protected:
    // A protector rated by HML only: H 30, M 25, L 20.
    static std::shared_ptr<clsHP> earDefender()
    {
        auto hp = addProtector(QStringLiteral("Ear defender"));
        hp->High = 30;
        hp->Medium = 25;
        hp->Low = 20;
        return hp;
    }
    void expectFrame(frmExplorer &w, const QStringList &captions, const QStringList &values, double height)
    {
        EXPECT_TRUE(w.fraHPD->isVisible());
        QStringList shownCaptions, shownValues;
        for (int i = 0; i <= 4; ++i) {
            EXPECT_EQ(w.lblHPD(i)->isVisible(), i < captions.size()) << "pair " << i;
            EXPECT_EQ(w.lblHPDRes(i)->isVisible(), i < captions.size()) << "pair " << i;
            if (w.lblHPD(i)->isVisible()) {
                shownCaptions << w.lblHPD(i)->text();
                shownValues << w.lblHPDRes(i)->text();
            }
        }
        EXPECT_EQ(shownCaptions, captions);
        EXPECT_EQ(shownValues, values);
        if (height > 0) {
            EXPECT_EQ(TwipsRect(w.fraHPD).height(), height);
        }
    }
};

TEST_F(SingleNumberTabTest, HmlThenSnrThenHmlAgain)
{
    auto hp = earDefender();
    hp->SNR = 29;
    frmExplorer &w = openLog(pairLog(95, 98));
    choose(QStringLiteral("Ear defender"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
    auto expectHml = [&] {
        expectFrame(w, {"LAeq", "LCeq", "H", "M", "L"}, {"95.0", "98.0", "30.0", "25.0", "20.0"}, 2295);
        const ChartControl &ch = chart(w, eTabCompareHPD);
        EXPECT_EQ(columnLabels(ch), (QStringList{"LAeq", "LCeq", "APL"}));
        EXPECT_EQ(rowLabels(ch), (QStringList{"", ""}));
        EXPECT_EQ(columnValues(ch, 1)[0], 95.0);
        EXPECT_EQ(columnValues(ch, 2)[0], 98.0);
        EXPECT_FLOAT_EQ(float(ch.Value(1, 3)), 70.625f);
        for (int col = 1; col <= 3; ++col)
            EXPECT_TRUE(ch.IsNull(2, col)) << "the second row is blank";
        EXPECT_EQ(ch.Axis(0).Title, QStringLiteral("Using HML Method  (H=30.0 dB,  M=25.0 dB,  L=20.0 dB),   "
                                                   "LAeq=95.0 dB,  LCeq=98.0 dB   :   APL=70.6 dB"));
        EXPECT_EQ(ch.Title().Font.Color, kGreen);
        EXPECT_TRUE(ch.FootnoteText().isEmpty());
        EXPECT_EQ(ch.Legend().Location, int(ChartLocationRight));
        const QColor palette[] = {QColor(0, 0, 255), QColor(54, 188, 232), QColor(96, 0, 128)};
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(ch.Series(col).FillColor, palette[col - 1]) << col;
    };
    expectHml();

    // The settings dialog changes the method and redraws the tab.
    w.mObjOptions->HPDCalcMethod = QStringLiteral("SNR");
    w.ShowHPDComparison();
    expectFrame(w, {"LCeq", "SNR"}, {"98.0", "29.0"}, 1195);
    const ChartControl &ch = chart(w, eTabCompareHPD);
    EXPECT_EQ(columnLabels(ch), (QStringList{"LCeq", "APL"}));
    EXPECT_EQ(ch.Value(1, 1), 98.0);
    EXPECT_EQ(ch.Value(1, 2), 69.0);
    EXPECT_EQ(ch.Axis(0).Title, QStringLiteral("Using SNR Method  LCeq=98.0 dB   :   APL=69.0 dB"));
    EXPECT_EQ(ch.Title().Font.Color, kOrange);

    w.mObjOptions->HPDCalcMethod = QStringLiteral("Auto");
    w.ShowHPDComparison();
    expectHml();
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(SingleNumberTabTest, NrrUnderTheUsRules)
{
    earDefender();
    // Channel A is the NRR channel, here C-weighted; B is A-weighted.
    auto log = shiftLog(98, 95, 90, 200);
    log->setFreqWeightA(QStringLiteral("C"));
    log->setFreqWeightB(QStringLiteral("A"));
    log->DoseMTCumB.setValue(150);
    frmExplorer &w = openLog(log);
    choose(QStringLiteral("Ear defender"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });

    // The main window's tab menu sets another protector and rule, and redraws.
    auto nrr = std::make_shared<clsHP>();
    nrr->Name = QStringLiteral("Plug 29");
    nrr->NRR = 29;
    w.mObjOptions->HPDCalc = clsOptions::eHPDModeUSOSHA;
    w.mObjHP = nrr;
    w.mIntCorrectionFactor = 0;
    w.ShowHPDComparison();

    // 200 % over 8 hours at 90 dB and 5 dB exchange: 95 dB, less half the rating.
    expectFrame(w, {"FrqW", "NRR", "Dose", "TWA8"},
                {"C", "29.0", "200.0", "95.0"}, 1915);
    const ChartControl &ch = chart(w, eTabCompareHPD);
    EXPECT_EQ(ch.Title().Text, QStringLiteral("Hearing Protector Comparison: Press shop / Plug 29"));
    EXPECT_EQ(columnLabels(ch), (QStringList{"LCeq", "PAR"}));
    EXPECT_EQ(ch.Value(1, 1), 98.0);
    EXPECT_FLOAT_EQ(float(ch.Value(1, 2)), 80.5f);
    EXPECT_EQ(ch.Axis(0).Title, QStringLiteral("Using NRR Method  Dose(MT)=200.0   :   PAR=80.5 dB"));
    EXPECT_EQ(ch.Title().Font.Color, kRed);
}

// A level that cannot be computed shows as the list shows it: no bar, no level
// text, no rating colour and no warning.
TEST_F(SingleNumberTabTest, ALevelThatCannotBeComputedIsNoBar)
{
    auto hp = earDefender();
    frmExplorer &w = openLog(pairLog(115, 118));
    choose(QStringLiteral("Ear defender"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
    ASSERT_EQ(chart(w, eTabCompareHPD).Title().Font.Color, kRed) << "90.6 dB before";

    struct Case {
        const char *name;
        qint16 rule;
        qint16 tipe;
        float nrr;
        qint32 code;
        QString resultName;
    };
    const Case cases[] = {
        // The spreads apply to octave bands only.
        {"HML with two spreads", clsOptions::eHPDModeEUHSE, 0, 0, 1, QStringLiteral("APL")},
        {"HML with one spread", clsOptions::eHPDModeEUHSE, 0, 0, 3, QStringLiteral("APL")},
        // NIOSH derates by the protector's type; an unknown type cannot be derated.
        {"NRR, unknown type", clsOptions::eHPDModeUSNIOSH, 7, 27, 0, QStringLiteral("ENL")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hp->Tipe = c.tipe;
        hp->NRR = c.nrr;
        w.mObjOptions->HPDCalc = c.rule;
        w.mObjHP = hp;
        w.mIntCorrectionFactor = c.code;
        w.ShowHPDComparison();
        const ChartControl &ch = chart(w, eTabCompareHPD);
        const int last = ch.ColumnCount();
        EXPECT_EQ(ch.ColumnLabelAt(last), c.resultName);
        EXPECT_TRUE(ch.IsNull(1, last)) << "no bar";
        EXPECT_TRUE(ch.Axis(0).Title.endsWith(c.resultName + QLatin1Char('='))) << qPrintable(ch.Axis(0).Title);
        EXPECT_FALSE(ch.Axis(0).Title.contains(QStringLiteral("EXCEEDING")));
        EXPECT_EQ(ch.Title().Font.Color, kBlack);
    }
}

// A protected level of 0 dB or below is a level like any other: listed and
// chosen in the dialog, drawn as a bar, given in the axis title, rated red and
// copied with the chart's values. A log of LCeq 30 dB on channel B, a
// protector rated by SNR (an HML protector in the database puts the tab up).
TEST_F(SingleNumberTabTest, ALevelOfZeroOrBelowIsALevel)
{
    struct Case {
        float snr;
        float level;
        const char *shown;    // as the list and the axis title give it
        const char *copied;   // as Copy Values gives it
    };
    const Case cases[] = {
        {30, 0, "0.0 dB", "0"},
        {30.5f, -0.5f, "-0.5 dB", "-0.5"},
        {31, -1, "-1.0 dB", "-1"},
        // 31.05 as a float lies just below 31.05: the level just above -1.05.
        {31.05f, 30 - 31.05f, "-1.0 dB", "-1.049999"},
        {70, -40, "-40.0 dB", "-40"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        gColHPDs.clear();
        earDefender();
        addProtector(QStringLiteral("Plug")).get()->SNR = c.snr;
        frmExplorer &w = openLog(pairLog(25, 30));
        shell.messages.clear();
        const DialogVisit visit = choose(QStringLiteral("Plug"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
        EXPECT_EQ(visit.listedLevel, QString::fromLatin1(c.shown));
        ASSERT_NE(w.mObjHP, nullptr) << "the protector was not taken";
        EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);

        const ChartControl &ch = chart(w, eTabCompareHPD);
        EXPECT_EQ(columnLabels(ch), (QStringList{"LCeq", "APL"}));
        EXPECT_FALSE(ch.IsNull(1, 2)) << "a bar";
        EXPECT_FLOAT_EQ(float(ch.Value(1, 2)), c.level);
        EXPECT_EQ(ch.Axis(0).Title,
                  QStringLiteral("Using SNR Method  LCeq=30.0 dB   :   APL=") + QString::fromLatin1(c.shown));
        EXPECT_EQ(ch.Title().Font.Color, kRed);

        w.copyData(false);
        EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("\t 30\t ") + QString::fromLatin1(c.copied)
                                                                   + QStringLiteral("\r\n")))
            << qPrintable(QApplication::clipboard()->text());
    }
}

// Under rules that offer no method for the protector the tab says nothing of
// the earlier comparison: no inputs, no bars, no title.
TEST_F(SingleNumberTabTest, NoMethodShowsNothingOfTheEarlierComparison)
{
    earDefender();
    frmExplorer &w = openLog(pairLog(95, 98));
    choose(QStringLiteral("Ear defender"), QStringLiteral("None"), [&] { clickTab(w, eTabCompareHPD); });
    ASSERT_EQ(chart(w, eTabCompareHPD).ColumnCount(), 3);

    w.mObjOptions->HPDCalc = clsOptions::eHPDModeUSOSHA;   // HML is a UK method
    w.ShowHPDComparison();
    expectFrame(w, {}, {}, 0);
    const ChartControl &ch = chart(w, eTabCompareHPD);
    EXPECT_EQ(columnLabels(ch), QStringList{"PAR"});
    EXPECT_TRUE(ch.IsNull(1, 1));
    EXPECT_TRUE(ch.Axis(0).Title.isEmpty());
}

} // namespace
