#include "AppError.h"
#include "FakeShell.h"
#include "FuzzSeeds.h"
#include "basHPD.h"
#include "basPaths.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsHP.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// One database line: name, type, 8 x (mean, sd), HML flag + H M L, SNR flag + SNR,
// 8 x US (mean, sd), NRR flag + NRR: 42 fields.
struct Line {
    QString name = QStringLiteral("Plug");
    QString type = QStringLiteral("0");
    QString mean1 = QStringLiteral("20.5"), sd5 = QString();
    QString hmlFlag = QStringLiteral("0"), h, m, l;
    QString snrFlag = QStringLiteral("0"), snr;
    QString meanUS8;
    QString nrrFlag = QStringLiteral("0"), nrr;

    QString text() const
    {
        QStringList f(42);
        f[0] = name;
        f[1] = type;
        f[2] = mean1;
        f[11] = sd5;   // SD of band 5
        f[18] = hmlFlag; f[19] = h; f[20] = m; f[21] = l;
        f[22] = snrFlag; f[23] = snr;
        f[38] = meanUS8;
        f[40] = nrrFlag; f[41] = nrr;
        return f.join(QLatin1Char(','));
    }
};

class HPDDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        gStrDecimalSep = QStringLiteral(".");
        gColHPDs.clear();
    }
    void TearDown() override
    {
        gColHPDs.clear();
        SetProgramDataFolder(QString());
        ResetBranding();
    }

    QString write(const QString &text, const char *encoding = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("hpd_hml_db.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = encoding ? QByteArray(encoding) : text.toLatin1();
        f.write(bytes);
        KeepFuzzSeed("protector_database", bytes);
        return path;
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto &e : gColHPDs)
            out << e.item->Name;
        return out;
    }

    QTemporaryDir dir;
    FakeShell shell;
};

} // namespace

TEST_F(HPDDatabaseTest, ReadsEveryFieldGroup)
{
    Line a;
    a.name = QStringLiteral("Ear, Plug X");   // commas in the name: 43 fields
    a.type = QStringLiteral("1");
    a.sd5 = QStringLiteral("1.5");
    a.hmlFlag = QStringLiteral("1"); a.h = QStringLiteral("30"); a.m = QStringLiteral("25.5"); a.l = QStringLiteral("20");
    a.snrFlag = QStringLiteral("1"); a.snr = QStringLiteral("28");
    a.meanUS8 = QStringLiteral("40.1");
    a.nrrFlag = QStringLiteral("1"); a.nrr = QStringLiteral("26");
    Line b;
    b.hmlFlag = QStringLiteral("0"); b.h = QStringLiteral("30"); b.m = QStringLiteral("25"); b.l = QStringLiteral("20");
    b.snrFlag = QStringLiteral(" 1"); b.snr = QStringLiteral("28");

    ASSERT_TRUE(LoadHPDDatabaseFrom(write(a.text() + "\r\n" + b.text() + "\r\n"), true));
    EXPECT_TRUE(shell.messages.isEmpty());
    ASSERT_EQ(gColHPDs.count(), 2);
    const clsHP &p = *gColHPDs.item(QStringLiteral("~1"));
    EXPECT_EQ(p.HPDId, 1);
    EXPECT_EQ(p.Name, QStringLiteral("Ear, Plug X"));
    EXPECT_EQ(p.Tipe, 1);
    EXPECT_FLOAT_EQ(p.Mean(1), 20.5f);
    EXPECT_FLOAT_EQ(p.SD(5), 1.5f);
    EXPECT_FLOAT_EQ(p.Medium, 25.5f);
    EXPECT_FLOAT_EQ(p.SNR, 28);
    EXPECT_FLOAT_EQ(p.MeanUS(8), 40.1f);
    EXPECT_FLOAT_EQ(p.NRR, 26);
    // Values under a flag other than exactly "1" are not read.
    const clsHP &q = *gColHPDs.item(QStringLiteral("~2"));
    EXPECT_FALSE(q.HasHML());
    EXPECT_FALSE(q.HasSNR());
    EXPECT_TRUE(AnyHPDHasHML());
}

TEST_F(HPDDatabaseTest, BlankLinesAndLineEndings)
{
    Line a, b, c;
    a.name = QStringLiteral("A"); b.name = QStringLiteral("B"); c.name = QStringLiteral("C");
    c.hmlFlag = QStringLiteral("1"); c.h = QStringLiteral("1"); c.m = QStringLiteral("1"); c.l = QStringLiteral("1");
    const QString text = a.text() + "\r\n" + b.text() + "\r\n\r\n   \n" + c.text() + "\r" + "\n";
    ASSERT_TRUE(LoadHPDDatabaseFrom(write(text), true));
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(gColHPDs.keyAt(3), QStringLiteral("~3"));
    EXPECT_TRUE(AnyHPDHasHML());   // only the last protector has HML data
    EXPECT_TRUE(shell.messages.isEmpty());
}

TEST_F(HPDDatabaseTest, KeysRestartAtOneOnEveryLoad)
{
    Line a;
    const QString path = write(a.text() + "\r\n" + a.text() + "\r\n" + a.text());
    ASSERT_TRUE(LoadHPDDatabaseFrom(path, false));
    ASSERT_TRUE(LoadHPDDatabaseFrom(path, false));
    EXPECT_EQ(gColHPDs.count(), 3);
    EXPECT_TRUE(gColHPDs.contains(QStringLiteral("~1")));
    EXPECT_TRUE(gColHPDs.contains(QStringLiteral("~3")));
}

TEST_F(HPDDatabaseTest, BadLinesLeaveTheDatabaseAsItWas)
{
    Line good;
    good.name = QStringLiteral("Kept");
    ASSERT_TRUE(LoadHPDDatabaseFrom(write(good.text()), false));

    Line emptyH;
    emptyH.hmlFlag = QStringLiteral("1");   // H, M, L must then hold values
    Line letters;
    letters.mean1 = QStringLiteral("abc");
    Line helmet;
    helmet.type = QStringLiteral("2");   // neither earplug (0) nor earmuff (1)
    QString shortLine = good.text();
    shortLine.chop(shortLine.size() - shortLine.lastIndexOf(QLatin1Char(',')));   // 41 fields
    struct Case { QString third; const char *message; } cases[] = {
        {shortLine, "Error - Corrupt file error (line 3)"},
        {emptyH.text(), "Error - Type mismatch (line 3)"},
        {letters.text(), "Error - Type mismatch (line 3)"},
        {helmet.text(), "Error - Type mismatch (line 3)"},
    };
    for (const Case &c : cases) {
        shell.messages.clear();
        EXPECT_FALSE(LoadHPDDatabaseFrom(write(good.text() + "\r\n" + good.text() + "\r\n" + c.third), true));
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt, QLatin1String(c.message));
        EXPECT_EQ(shell.messages[0].style, MsgExclamation);
        EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
        EXPECT_EQ(names(), QStringList{"Kept"});   // nothing half-loaded
    }
}

TEST_F(HPDDatabaseTest, MissingFile)
{
    const QString missing = dir.filePath(QStringLiteral("hpd_hml_db.txt"));
    EXPECT_FALSE(LoadHPDDatabaseFrom(missing, false));
    EXPECT_TRUE(shell.messages.isEmpty());
    EXPECT_FALSE(LoadHPDDatabaseFrom(missing, true));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("File hpd_hml_db.txt not found"));
    EXPECT_EQ(gColHPDs.count(), 0);
    EXPECT_FALSE(AnyHPDHasHML());
}

TEST_F(HPDDatabaseTest, DecimalCommaLocaleAndWindowsText)
{
    gStrDecimalSep = QStringLiteral(",");
    QByteArray bytes = Line().text().toLatin1();
    bytes.replace("Plug", "Bouchon \xE9");   // é in Windows-1252
    bytes.replace("20.5", "27.3");
    ASSERT_TRUE(LoadHPDDatabaseFrom(write(QString(), bytes.constData()), false));
    const clsHP &p = *gColHPDs.item(1);
    EXPECT_FLOAT_EQ(p.Mean(1), 27.3f);
    EXPECT_EQ(p.Name, QStringLiteral("Bouchon \u00e9"));
}

TEST_F(HPDDatabaseTest, UserCopyWinsOverTheShippedOne)
{
    Line shipped, user;
    shipped.name = QStringLiteral("Shipped");
    user.name = QStringLiteral("User");
    SetProgramDataFolder(dir.path());
    write(shipped.text());
    EXPECT_EQ(HPDDatabasePath(), dir.filePath(QStringLiteral("hpd_hml_db.txt")));
    ASSERT_TRUE(LoadHPDDatabase(true));
    EXPECT_EQ(names(), QStringList{"Shipped"});

    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(userDir));
    QFile f(QDir(userDir).filePath(QStringLiteral("hpd_hml_db.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(user.text().toLatin1());
    f.close();
    ASSERT_TRUE(LoadHPDDatabase(true));
    EXPECT_EQ(names(), QStringList{"User"});
    f.remove();
}

TEST(HPDRecord, PresenceTestsAndBands)
{
    clsHP hp;
    EXPECT_FALSE(hp.HasOctaves() || hp.HasOctavesUS() || hp.HasHML() || hp.HasSNR() || hp.HasNRR());
    EXPECT_EQ(hp.GetTipeStr(), QStringLiteral("Earplug"));
    hp.setSD(5, 1.5f);
    EXPECT_TRUE(hp.HasOctaves());
    EXPECT_FALSE(hp.HasOctavesUS());
    hp.setSDUS(8, -1);
    EXPECT_TRUE(hp.HasOctavesUS());
    hp.Low = 3;
    EXPECT_TRUE(hp.HasHML());
    hp.NRR = -2;
    EXPECT_TRUE(hp.HasNRR());

    for (qint16 bad : {0, 9, -1}) {
        EXPECT_THROW(hp.Mean(bad), AppError);
        EXPECT_THROW(hp.setMeanUS(bad, 1), AppError);
    }
    hp.setMean(1, 10);
    hp.setMean(8, 20);
    EXPECT_EQ(hp.Mean(1), 10);
    EXPECT_EQ(hp.Mean(8), 20);
}

TEST(HPDRecord, TypeTexts)
{
    clsHP hp;
    hp.SetTipeFromStr(QStringLiteral("earmuff"));
    EXPECT_EQ(hp.Tipe, 0);
    hp.SetTipeFromStr(QStringLiteral("Earmuff"));
    EXPECT_EQ(hp.Tipe, 1);
    EXPECT_EQ(hp.GetTipeStr(), QStringLiteral("Earmuff"));
    hp.SetTipeFromStr(QStringLiteral("Helmet"));
    EXPECT_EQ(hp.Tipe, 1);
    hp.Tipe = 2;
    EXPECT_THROW(hp.GetTipeStr(), AppError);
}
