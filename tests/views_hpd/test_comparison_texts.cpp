// The comparison chart's texts where their forms differ: the protected level's
// name by rule, the two spacings of the HML line, the warning above 87 dB and
// a level that could not be computed.

#include "ViewsHpdTesting.h"

#include "basComparisonTexts.h"
#include "basHPDComparison.h"

using namespace viewshpdtest;

namespace {

using ComparisonTextsTest = TabViewTest;

TEST_F(ComparisonTextsTest, ResultNamesAndCorrectionLines)
{
    EXPECT_EQ(ProtectedLevelName(clsOptions::eHPDModeEUHSE), QStringLiteral("APL"));
    EXPECT_EQ(ProtectedLevelName(clsOptions::eHPDModeUSOSHA), QStringLiteral("PAR"));
    EXPECT_EQ(ProtectedLevelName(clsOptions::eHPDModeUSNIOSH), QStringLiteral("ENL"));
    EXPECT_EQ(ProtectedLevelName(3), QString());
    EXPECT_EQ(CorrectionFootnoteLine(4), QString());
    // None is no text; every level is one, 0 dB and below too.
    EXPECT_EQ(ProtectedLevelText(std::nullopt), QString());
    // A level is written with one decimal and " dB", keeping its sign, so -0.5f stays "-0.5 dB"
    // and the integer -1 reads "-1.0 dB".
    EXPECT_EQ(ProtectedLevelText(0), QStringLiteral("0.0 dB"));
    EXPECT_EQ(ProtectedLevelText(-0.5f), QStringLiteral("-0.5 dB"));
    EXPECT_EQ(ProtectedLevelText(-1), QStringLiteral("-1.0 dB"));
    EXPECT_EQ(ProtectedLevelText(-40), QStringLiteral("-40.0 dB"));
}

TEST_F(ComparisonTextsTest, AxisTitles)
{
    // Builds an HML comparison with fixed H=30, M=13 and L=10, so the cases differ only in LAeq,
    // LCeq and the protected level.
    auto hml = [](float leqA, float leqC, std::optional<float> p) {
        SingleNumberComparison c;
        c.Method = QStringLiteral("HML");
        c.High = 30;
        c.Medium = 13;
        c.Low = 10;
        c.LeqA = leqA;
        c.LeqC = leqC;
        c.Protected = p;
        return c;
    };
    SingleNumberComparison snr;
    snr.Method = QStringLiteral("SNR");
    snr.LeqC = 117;
    snr.Protected = 88;
    SingleNumberComparison nrr;
    nrr.Method = QStringLiteral("NRR");
    nrr.DoseNRR = 250.46f;
    nrr.Protected = 80;
    // A default comparison has an empty method, and its expected title is empty whatever result
    // name is passed.
    SingleNumberComparison none;   // no method, no level

    struct Case {
        const char *name;
        SingleNumberComparison comparison;
        const char *resultName;
        QString title;
    };
    // The wide spacing (double spaces, "   :   ") is used at 87.0 dB, at negative levels and when
    // no level exists. Above 87 the title switches to the close spacing and adds the warning.
    // 87.01 still prints as 87.0 yet warns, so the limit is judged on the value, not on its
    // rounded text.
    const Case cases[] = {
        {"HML at 87.0: no warning, wide spacing", hml(100, 102, 87.0f), "APL",
         "Using HML Method  (H=30.0 dB,  M=13.0 dB,  L=10.0 dB),   LAeq=100.0 dB,  LCeq=102.0 dB   :   APL=87.0 dB"},
        {"HML above 87: close spacing and the warning", hml(100, 102, 87.01f), "APL",
         "Using HML Method (H=30.0 dB, M=13.0 dB, L=10.0 dB), LAeq=100.0 dB, LCeq=102.0 dB: APL=87.0 dB"
         "   EXCEEDING LIMIT VALUE"},
        {"HML not calculable", hml(100, 102, std::nullopt), "APL",
         "Using HML Method  (H=30.0 dB,  M=13.0 dB,  L=10.0 dB),   LAeq=100.0 dB,  LCeq=102.0 dB   :   APL="},
        {"HML at -1 dB", hml(12, 14, -1), "APL",
         "Using HML Method  (H=30.0 dB,  M=13.0 dB,  L=10.0 dB),   LAeq=12.0 dB,  LCeq=14.0 dB   :   APL=-1.0 dB"},
        {"SNR with the warning", snr, "APL", "Using SNR Method  LCeq=117.0 dB   :   APL=88.0 dB   EXCEEDING LIMIT VALUE"},
        {"NRR", nrr, "PAR", "Using NRR Method  Dose(MT)=250.5   :   PAR=80.0 dB"},
        {"no method", none, "ENL", ""},
    };
    for (const Case &c : cases) {
        // Failures are labelled with the case's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleNumberAxisTitle(c.comparison, QString::fromLatin1(c.resultName)), c.title);
    }

    // Without the warning, 20 spaces separate the axis label from the result. With it, three
    // spaces do and the warning follows. 87.04 prints as 87.0 but still warns.
    const QString octave = QStringLiteral("Octave band centre frequency");
    EXPECT_EQ(OctaveComparisonAxisTitle(QStringLiteral("APL"), 87.0f),
              octave + QString(20, QLatin1Char(' ')) + QStringLiteral("APL: 87.0 dB"));
    EXPECT_EQ(OctaveComparisonAxisTitle(QStringLiteral("APL"), 87.04f),
              octave + QStringLiteral("   APL: 87.0 dB   EXCEEDING LIMIT VALUE"));
    EXPECT_EQ(OctaveComparisonAxisTitle(QStringLiteral("APL"), -1.0f),
              octave + QString(20, QLatin1Char(' ')) + QStringLiteral("APL: -1.0 dB"));
    // An uncomputed level leaves the result name and colon with nothing after them.
    EXPECT_EQ(OctaveComparisonAxisTitle(QStringLiteral("APL"), std::nullopt),
              octave + QString(20, QLatin1Char(' ')) + QStringLiteral("APL: "));
}

} // namespace
