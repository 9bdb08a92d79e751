// Correction factors: texts, codes, what a comparison offers, and the remembered choice.

#include "ReportsTesting.h"
#include "basHPDCorrection.h"
#include "clsOptions.h"

namespace {

using CorrectionTest = ProtectorTestBase;

// Short names for the three calculation rules; the cases below expect the two US rules to behave
// alike.
constexpr qint16 UK = clsOptions::eHPDModeEUHSE;
constexpr qint16 OSHA = clsOptions::eHPDModeUSOSHA;
constexpr qint16 NIOSH = clsOptions::eHPDModeUSNIOSH;

TEST_F(CorrectionTest, TextsAndCodes)
{
    struct Case {
        const char *text;
        qint32 ukCode, usCode;
    };
    // Each exact text gives codes 0 to 3 under every rule, and "4dB" gives 2 under all of them.
    // Matching is case-sensitive: "4DB", "" or "none" gives 2 under the UK rule and 0 under both
    // US rules.
    const Case cases[] = {
        {"None", 0, 0},   {"2 std devs", 1, 1}, {"4dB", 2, 2}, {"1 std dev", 3, 3},
        {"4DB", 2, 0},    {"", 2, 0},           {"none", 2, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CorrectionCodeFromText(QString::fromLatin1(c.text), UK), c.ukCode) << c.text;
        EXPECT_EQ(CorrectionCodeFromText(QString::fromLatin1(c.text), OSHA), c.usCode) << c.text;
        EXPECT_EQ(CorrectionCodeFromText(QString::fromLatin1(c.text), NIOSH), c.usCode) << c.text;
    }
    // Codes outside 0 to 3, such as 4 or -1, read back as "None", the same text as code 0.
    const std::pair<qint32, const char *> codes[] = {{0, "None"}, {1, "2 std devs"}, {2, "4dB"},
                                                     {3, "1 std dev"}, {4, "None"}, {-1, "None"}};
    for (const auto &[code, text] : codes)
        EXPECT_EQ(CorrectionTextFromCode(code), QLatin1String(text)) << code;
}

TEST_F(CorrectionTest, OfferedTexts)
{
    // The deviation choices are offered only when the first argument is true, and "4dB" only under
    // the UK rule, where it comes last.
    EXPECT_EQ(CorrectionFactorTexts(true, UK), (QStringList{"1 std dev", "2 std devs", "None", "4dB"}));
    EXPECT_EQ(CorrectionFactorTexts(true, OSHA), (QStringList{"1 std dev", "2 std devs", "None"}));
    EXPECT_EQ(CorrectionFactorTexts(false, UK), (QStringList{"None", "4dB"}));
    EXPECT_EQ(CorrectionFactorTexts(false, NIOSH), QStringList{"None"});
}

TEST_F(CorrectionTest, RememberedChoice)
{
    EXPECT_EQ(ReadCorrectionSetting(), 1);   // nothing stored yet
    for (qint32 code : {0, 2, 3, 1}) {
        SaveCorrectionSetting(code);
        EXPECT_EQ(ReadCorrectionSetting(), code);
        // Each code is kept as its decimal text under the key that SetUp removes, so every test
        // starts with nothing stored.
        EXPECT_EQ(OpenSettings()->value(QStringLiteral("Preferences/Correction")).toString(), QString::number(code));
    }
    // A stored text that is no whole code from 0 to 3 reads as the default.
    for (const char *stored : {"2.5", "7", "-1", "x", "", "99999999999"}) {
        // "99999999999" lies beyond the qint32 range, so it also reads as the default 1.
        auto settings = OpenSettings();
        settings->setValue(QStringLiteral("Preferences/Correction"), QString::fromLatin1(stored));
        // sync writes the stored text out before ReadCorrectionSetting reads it.
        settings->sync();
        EXPECT_EQ(ReadCorrectionSetting(), 1) << stored;
    }
}

} // namespace
