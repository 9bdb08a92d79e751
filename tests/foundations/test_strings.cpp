/*
 * Tests the string layer in several parts: the branding that InitFirm picks from a company string,
 * the remapping of resource ids for the distributor, and the expansion of placeholders in loaded
 * strings. It also covers parsing of the tab-separated table, ReplaceIfPresent, and the caption
 * globals. Each fixture test may put in a table of its own and change the branding. TearDown
 * undoes both, so later tests see the compiled table and the default branding.
 */
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "basCaptions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

namespace {

class StringTableTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Without this reset, an override from one test would hide the compiled table from every
        // later test.
        StringTable::SetOverride(std::nullopt);
        ResetBranding();
    }
    static void useTable(const QHash<qint32, QString> &table) { StringTable::SetOverride(table); }
};

} // namespace

TEST_F(StringTableTest, FirmBrandingFromCompanyString)
{
    struct Case {
        const char *company;
        qint32 firm;
        const char *regApp, *firmName, *fullName, *manual;
        qint16 brand;
    } cases[] = {
        {"Halwick Group Ltd", 0, "Lumetra", "Halwick", "CorvexPro", "CorvexPro.pdf", 0},
        {"OSTRANDER Instruments Inc", 1, "CorvexPro", "Ostrander", "CorvexPro Pro", "Lumetra.pdf", 1},
        // Both words: the maker's name is looked for first.
        {"Halwick and Ostrander", 0, "Lumetra", "Halwick", "CorvexPro", "CorvexPro.pdf", 0},
        // Neither: the maker's branding, and its settings name rather than none.
        {"Someone Else", 0, "Lumetra", "Halwick", "CorvexPro", "CorvexPro.pdf", 0},
    };
    // The company string is matched without regard to case, since "OSTRANDER" selects firm 1. A
    // string naming neither firm falls back to firm 0's values.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.company);
        InitFirm(QString::fromLatin1(c.company), QStringLiteral("CorvexPro"));
        EXPECT_EQ(gLngFirm, c.firm);
        EXPECT_EQ(gStrRegAppName, QLatin1String(c.regApp));
        EXPECT_EQ(gStrFirmName, QLatin1String(c.firmName));
        EXPECT_EQ(gStrProductFullName, QLatin1String(c.fullName));
        EXPECT_EQ(gStrProductTitle, gStrProductFullName);
        EXPECT_EQ(gStrManualFile, QLatin1String(c.manual));
        EXPECT_EQ(gIntBrandIndex, c.brand);
    }
}

TEST_F(StringTableTest, BuildBrandingIsTheMakers)
{
    InitFirm();
    EXPECT_EQ(gStrCompanyName, QStringLiteral("Halwick Group Ltd"));
    EXPECT_EQ(gStrAppTitle, QStringLiteral("CorvexPro"));
    EXPECT_EQ(gLngFirm, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(gStrAppVersion).hasMatch())
        << gStrAppVersion.toStdString();
}

TEST_F(StringTableTest, FirmIdsMapOnlyForTheDistributor)
{
    // Only firm 1 remaps ids. Ids 10001 to 10012 move up by 100 (10005 becomes 10105) and 6541
    // becomes 6540. The ids 10000 and 10013 just outside that range stay as they are, as do all
    // ids for firm 0.
    struct Case { qint32 id, firm0, firm1; } cases[] = {
        {10001, 10001, 10101}, {10005, 10005, 10105}, {10012, 10012, 10112},
        {10000, 10000, 10000}, {10013, 10013, 10013}, {6541, 6541, 6540},
        {6540, 6540, 6540}, {3002, 3002, 3002},
    };
    for (const Case &c : cases) {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        EXPECT_EQ(MapResId(c.id), c.firm0) << c.id;
        InitFirm(QStringLiteral("Ostrander"), QStringLiteral("CorvexPro"));
        EXPECT_EQ(MapResId(c.id), c.firm1) << c.id;
    }
}

TEST_F(StringTableTest, MissingIdAnswersTheMappedIdAsText)
{
    useTable({{10005, QStringLiteral("maker's line")}});
    InitFirm(QStringLiteral("Ostrander"), QStringLiteral("CorvexPro"));
    // An id absent from the table comes back as its own digits.
    EXPECT_EQ(LoadResStringEx(2000), QStringLiteral("2000"));
    // The distributor's text is missing: its id comes back, not the maker's text or id.
    EXPECT_EQ(LoadResStringEx(10005), QStringLiteral("10105"));
}

TEST_F(StringTableTest, PlaceholdersInOrder)
{
    useTable({
        {1, QStringLiteral("$$ Version %.%")},
        {2, QStringLiteral("$$$|$$|$")},
        {3, QStringLiteral("{{}}|{}")},
        {4, QStringLiteral("line one~line two")},
        {5, QStringLiteral("  padded  ")},
        {6, QStringLiteral(" ")},
        {7, QStringLiteral("costs ^ at * and 100%")},
    });
    // A company string holding "$" gets the application title put in for it, since
    // "$" is handled after "{{}}".
    InitFirm(QStringLiteral("Ostrander $ Co"), QStringLiteral("Corvex"));
    const QString v = gStrAppVersion;
    // For firm 1 the full name is the title plus " Pro", so "$$" gives "Corvex Pro". "%.%" gives
    // gStrAppVersion.
    EXPECT_EQ(LoadResStringEx(1), QStringLiteral("Corvex Pro Version ") + v);
    // "$$$" is taken whole as the full name, not split into the full name plus a "$". A lone "$"
    // gives the title.
    EXPECT_EQ(LoadResStringEx(2), QStringLiteral("Corvex Pro|Corvex Pro|Corvex"));
    // "{}" gives the firm name, here "Ostrander".
    EXPECT_EQ(LoadResStringEx(3), QStringLiteral("Ostrander Corvex Co|Ostrander"));
    // "~" becomes CR LF. Results are then trimmed, so a lone blank comes back empty. "^", "*" and
    // a lone "%" pass through unchanged.
    EXPECT_EQ(LoadResStringEx(4), QStringLiteral("line one\r\nline two"));
    EXPECT_EQ(LoadResStringEx(5), QStringLiteral("padded"));
    EXPECT_EQ(LoadResStringEx(6), QString());
    EXPECT_EQ(LoadResStringEx(7), QStringLiteral("costs ^ at * and 100%"));
}

TEST_F(StringTableTest, CompiledTableHoldsTheFirmTexts)
{
    InitFirm(QStringLiteral("Halwick Group Ltd"), QStringLiteral("CorvexPro"));
    // With no override the compiled table is read. Firm 0 reads id 6541 itself, while firm 1 reads
    // 6540 through MapResId, which holds a shorter filter list.
    EXPECT_TRUE(LoadResStringEx(6541).startsWith(QStringLiteral("Halwick Data XML Files (*.xml)|*.xml|Halwick Data Project Files")));
    EXPECT_TRUE(LoadResStringEx(10002).endsWith(QStringLiteral("/datafiles/hpd-ansi.dat")));
    EXPECT_EQ(LoadResStringEx(10003), QStringLiteral("Halwick Group Ltd"));
    EXPECT_EQ(LoadResStringEx(4836),
              QStringLiteral("Hearing Protector Database could not be downloaded!\r\nPlease contact Halwick Group Ltd"));
    EXPECT_EQ(LoadResStringEx(9518), QStringLiteral("L^eq"));

    InitFirm(QStringLiteral("Ostrander Inc"), QStringLiteral("CorvexPro"));
    EXPECT_EQ(LoadResStringEx(6541), QStringLiteral("Ostrander Data XML Files (*.xml)|*.xml|All Files (*.*)|*.*"));
    // Id 10007 maps to 10107 for firm 1, an entry holding a single blank, and trimming turns it
    // into an empty string.
    EXPECT_EQ(LoadResStringEx(10007), QString());   // single blank
    EXPECT_EQ(LoadResStringEx(10011), QString());
    EXPECT_TRUE(LoadResStringEx(10002).endsWith(QStringLiteral("/datafiles/hpd-ansi.dat")));
}

TEST(StringTableParse, KeepsBlanksAndSkipsComments)
{
    // Each line is an id, a tab, then the text. Everything after the first tab is kept, spaces and
    // later tabs included, and a trailing CR is dropped. Lines starting with "#" and lines without
    // an id and a tab are skipped, and an empty text gives an empty string.
    QByteArray data("# comment\n1\t text \r\n2\ttab\tinside\nnot a line\n3\t\n");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const auto table = StringTable::Parse(buffer);
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.value(1), QStringLiteral(" text "));
    EXPECT_EQ(table.value(2), QStringLiteral("tab\tinside"));
    EXPECT_EQ(table.value(3), QString());
}

TEST(ReplaceIfPresentTest, ExactAndCaseSensitive)
{
    // Every exact occurrence is replaced, and matching is case-sensitive. An empty search string
    // leaves the text as it was.
    EXPECT_EQ(ReplaceIfPresent(QStringLiteral("a^b^c"), QStringLiteral("^"), QStringLiteral("X")), QStringLiteral("aXbXc"));
    EXPECT_EQ(ReplaceIfPresent(QStringLiteral("File"), QStringLiteral("file"), QStringLiteral("X")), QStringLiteral("File"));
    EXPECT_EQ(ReplaceIfPresent(QStringLiteral("abc"), QString(), QStringLiteral("X")), QStringLiteral("abc"));
}

TEST_F(StringTableTest, CaptionGlobalsFromTheTable)
{
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    // The template globals keep their marks as stored, so gStrLeqTemplate is "L^eq", the same text
    // id 9518 returns.
    LoadCaptionGlobals();
    struct Case { const QString *global; const char *text; } cases[] = {
        {&gStrLeq, "Leq"}, {&gStrLepdET, "LEP,d(ET)"}, {&gStrLepdMT, "LEP,d(MT)"}, {&gStrDoseET, "Dose %(ET)"},
        {&gStrDoseMT, "Dose %(MT)"}, {&gStrDosePerHour, "Dose Per Hour %"}, {&gStrOverload, "Overload?"},
        {&gStrLeqTemplate, "L^eq"}, {&gStrPeakTemplate, "^peak"}, {&gStrY, "Y"}, {&gStrNo, "No"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(*c.global, QLatin1String(c.text));
}
