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
    EXPECT_EQ(ProtectedLevelText(-1), QString());
    EXPECT_EQ(ProtectedLevelText(0), QStringLiteral("0.0 dB"));
}

TEST_F(ComparisonTextsTest, AxisTitles)
{
    auto hml = [](float leqA, float leqC, float p) {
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
    SingleNumberComparison none;
    none.Protected = -1;

    struct Case {
        const char *name;
        SingleNumberComparison comparison;
        const char *resultName;
        QString title;
    };
    const Case cases[] = {
        {"HML at 87.0: no warning, wide spacing", hml(100, 102, 87.0f), "APL",
         "Using HML Method  (H=30.0 dB,  M=13.0 dB,  L=10.0 dB),   LAeq=100.0 dB,  LCeq=102.0 dB   :   APL=87.0 dB"},
        {"HML above 87: close spacing and the warning", hml(100, 102, 87.01f), "APL",
         "Using HML Method (H=30.0 dB, M=13.0 dB, L=10.0 dB), LAeq=100.0 dB, LCeq=102.0 dB: APL=87.0 dB"
         "   EXCEEDING LIMIT VALUE"},
        {"HML not calculable", hml(100, 102, -1), "APL",
         "Using HML Method  (H=30.0 dB,  M=13.0 dB,  L=10.0 dB),   LAeq=100.0 dB,  LCeq=102.0 dB   :   APL="},
        {"SNR with the warning", snr, "APL", "Using SNR Method  LCeq=117.0 dB   :   APL=88.0 dB   EXCEEDING LIMIT VALUE"},
        {"NRR", nrr, "PAR", "Using NRR Method  Dose(MT)=250.5   :   PAR=80.0 dB"},
        {"no method", none, "ENL", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SingleNumberAxisTitle(c.comparison, QString::fromLatin1(c.resultName)), c.title);
    }

    const QString octave = QStringLiteral("Octave band centre frequency");
    EXPECT_EQ(OctaveComparisonAxisTitle(QStringLiteral("APL"), 87.0f),
              octave + QString(20, QLatin1Char(' ')) + QStringLiteral("APL: 87.0 dB"));
    EXPECT_EQ(OctaveComparisonAxisTitle(QStringLiteral("APL"), 87.04f),
              octave + QStringLiteral("   APL: 87.0 dB   EXCEEDING LIMIT VALUE"));
}

} // namespace
