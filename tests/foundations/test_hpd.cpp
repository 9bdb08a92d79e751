#include "AppError.h"
#include "FakeShell.h"
#include "QtPrinters.h"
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
#include <QStringEncoder>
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
    // Numbers no protector can hold: once read as a type mismatch or not at all.
    Line beyond, notANumber, infinite;
    beyond.mean1 = QStringLiteral("1e400");
    notANumber.meanUS8 = QStringLiteral("nan");
    infinite.hmlFlag = QStringLiteral("1");
    infinite.h = QStringLiteral("-inf");
    infinite.m = infinite.l = QStringLiteral("20");
    struct Case { QString third; const char *message; } cases[] = {
        {shortLine, "Error - Corrupt file error (line 3)"},
        {emptyH.text(), "Error - Type mismatch (line 3)"},
        {letters.text(), "Error - Type mismatch (line 3)"},
        {helmet.text(), "Error - Type mismatch (line 3)"},
        {beyond.text(), "Error - Number too large (line 3)"},
        {notANumber.text(), "Error - Not a number (line 3)"},
        {infinite.text(), "Error - Infinite number (line 3)"},
    };
    for (const Case &c : cases) {
        shell.messages.clear();
        const QString path = write(good.text() + "\r\n" + good.text() + "\r\n" + c.third);
        EXPECT_FALSE(LoadHPDDatabaseFrom(path, true));
        ASSERT_EQ(shell.messages.size(), 1);
        // The file's path first: the user's copy or the one installed with the program.
        EXPECT_EQ(shell.messages[0].prompt,
                  QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\n") + QLatin1String(c.message));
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
    EXPECT_EQ(shell.messages[0].prompt,
              QDir::toNativeSeparators(missing) + QStringLiteral("\r\n\r\nFile hpd_hml_db.txt not found"));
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

// A damaged database says which file it is: the user's copy or the one installed
// with the program (once the message was only "Error - Corrupt file error (line 1)").
TEST_F(HPDDatabaseTest, ADamagedDatabaseIsNamedWhicheverCopyItIs)
{
    SetProgramDataFolder(dir.path());
    const QString shipped = write(QStringLiteral("Damaged,line"));
    EXPECT_FALSE(LoadHPDDatabase(true));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt,
              QDir::toNativeSeparators(shipped) + QStringLiteral("\r\n\r\nError - Corrupt file error (line 1)"));

    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(userDir));
    const QString user = QDir(userDir).filePath(QStringLiteral("hpd_hml_db.txt"));
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Line().text().toLatin1() + "\r\nDamaged too\r\n");
    f.close();
    shell.messages.clear();
    EXPECT_FALSE(LoadHPDDatabase(true));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt,
              QDir::toNativeSeparators(user) + QStringLiteral("\r\n\r\nError - Corrupt file error (line 2)"));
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

// ---------------------------------------------------------------------------
// Writing the database

namespace {

clsHP foamPlug()
{
    clsHP hp;
    hp.Name = QStringLiteral("Foam, Plug X");
    hp.Tipe = 0;
    const float means[] = {20.1f, 22.4f, 25, 28.7f, 30.2f, 33.9f, 40.3f, 38.6f};
    const float sds[] = {3.1f, 3.3f, 2.9f, 3.5f, 3.2f, 3.6f, 4.1f, 4.4f};
    for (qint16 k = 1; k <= clsHP::BandCount; ++k) {
        hp.setMean(k, means[k - 1]);
        hp.setSD(k, sds[k - 1]);
    }
    hp.High = 30;
    hp.Medium = 25;
    hp.Low = 22;
    hp.SNR = 29;
    return hp;
}

const QString kFoamPlugLine = QStringLiteral(
    "Foam, Plug X,0,20.1,3.1,22.4,3.3,25,2.9,28.7,3.5,30.2,3.2,33.9,3.6,40.3,4.1,38.6,4.4,1,30,25,22,1,29"
    ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return f.readAll();
}

} // namespace

TEST_F(HPDDatabaseTest, LinesInTheLoadersFormat)
{
    EXPECT_EQ(HPDDatabaseLine(foamPlug()), kFoamPlugLine);
    EXPECT_EQ(kFoamPlugLine.count(QLatin1Char(',')) + 1, 43);

    clsHP hml;
    hml.Name = QStringLiteral("Muff");
    hml.Tipe = 1;
    hml.High = 20;
    hml.Medium = 15;
    hml.Low = 10;
    hml.setMeanUS(8, 0.00001f);
    hml.setSDUS(1, -1.5f);
    hml.NRR = 27.3f;
    const QStringList f = HPDDatabaseLine(hml).split(QLatin1Char(','));
    ASSERT_EQ(f.size(), 42);
    EXPECT_EQ(f[1], QStringLiteral("1"));
    EXPECT_EQ(f.mid(18, 6), (QStringList{"1", "20", "15", "10", "0", "0"}));
    EXPECT_EQ(f[25], QStringLiteral("-1.5"));
    EXPECT_EQ(f[38], QStringLiteral("1E-05"));
    EXPECT_EQ(f.mid(40, 2), (QStringList{"1", "27.3"}));

    // A line break in a name would end the line in its middle.
    clsHP broken;
    broken.Name = QStringLiteral("Two\r\nLines\nand\rmore");
    EXPECT_TRUE(HPDDatabaseLine(broken).startsWith(QStringLiteral("Two Lines and more,0,")));
}

TEST_F(HPDDatabaseTest, WrittenFileReadsBack)
{
    for (const char *sep : {".", ","}) {
        SCOPED_TRACE(sep);
        gStrDecimalSep = QString::fromLatin1(sep);
        HPDCollection db;
        auto foam = std::make_shared<clsHP>(foamPlug());
        foam->HPDId = 4;
        db.add(foam, QStringLiteral("~4"));
        auto accent = std::make_shared<clsHP>();
        accent->Name = QStringLiteral("Bouchon \u00e9 \u20ac");
        accent->HPDId = 9;
        db.add(accent, QStringLiteral("~9"));
        const QString path = dir.filePath(QStringLiteral("written.txt"));

        WriteHPDDatabase(db, path);

        QByteArray expected = kFoamPlugLine.toLatin1() + "\r\n";
        expected += "Bouchon \xE9 \x80" + HPDDatabaseLine(clsHP()).toLatin1() + "\r\n";
        EXPECT_EQ(fileBytes(path), expected);
        ASSERT_TRUE(LoadHPDDatabaseFrom(path, true));
        ASSERT_EQ(gColHPDs.count(), 2);
        const clsHP &back = *gColHPDs.item(1);
        EXPECT_EQ(back.Name, QStringLiteral("Foam, Plug X"));
        EXPECT_EQ(HPDDatabaseLine(back), kFoamPlugLine);
        EXPECT_EQ(gColHPDs.item(2)->Name, QStringLiteral("Bouchon \u00e9 \u20ac"));
    }
}

// A character the file's code page lacks is never written as another: the
// write is refused, naming the protector, and the file stays as it was.
TEST_F(HPDDatabaseTest, ANameTheCodePageLacksIsNotWrittenAsAnother)
{
    const QString path = write(Line().text() + "\r\n");
    HPDCollection db;
    auto foreign = std::make_shared<clsHP>();
    foreign->Name = QStringLiteral("Bouchon \u00e9 \u4e2d");
    db.add(foreign, QStringLiteral("~1"));
    try {
        WriteHPDDatabase(db, path);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrInvalidCall);
        EXPECT_EQ(e.description(), QStringLiteral("The name \"Bouchon \u00e9 \u4e2d\" holds characters that the hearing "
                                                  "protector database file cannot store: \u4e2d. Enter the name without them."));
    }
    EXPECT_EQ(fileBytes(path), (Line().text() + "\r\n").toLatin1());
}

// A database in UTF-8 says so with a byte-order mark: the mark is no part of the
// first name, every name reads as written, and the file is written back in
// UTF-8 with its mark.
TEST_F(HPDDatabaseTest, AUtf8DatabaseIsReadAndWrittenAsUtf8)
{
    Line first, second;
    first.name = QStringLiteral("Geh\u00f6rschutz \u8033\u585e");
    second.name = QStringLiteral("\u0141ukasz plug");
    const QByteArray text = "\xEF\xBB\xBF" + first.text().toUtf8() + "\r\n" + second.text().toUtf8() + "\r\n";
    const QString path = write(QString(), text.constData());
    ASSERT_TRUE(LoadHPDDatabaseFrom(path, true));
    EXPECT_EQ(names(), (QStringList{first.name, second.name}));
    EXPECT_TRUE(HPDCharactersNotStored(QStringLiteral("\u03a9-Muff")).isEmpty());

    WriteHPDDatabase(gColHPDs, path);
    QByteArray expected = "\xEF\xBB\xBF";
    for (const auto &e : gColHPDs)
        expected += HPDDatabaseLine(*e.item).toUtf8() + "\r\n";
    EXPECT_EQ(fileBytes(path), expected);
    ASSERT_TRUE(LoadHPDDatabaseFrom(path, true));
    EXPECT_EQ(names(), (QStringList{first.name, second.name}));

    // Back to a Windows database: the code page's rule again.
    ASSERT_TRUE(LoadHPDDatabaseFrom(write(Line().text()), true));
    EXPECT_EQ(HPDCharactersNotStored(QStringLiteral("\u03a9-Muff \u00e9 \u0141")), QStringLiteral("\u03a9\u0141"));
}

// A database is read a line at a time, as the settings are: a line that is
// UTF-8 reads as UTF-8 and only a line that is not in the Windows code page,
// whatever the file's mark says, so one line in the other encoding neither
// refuses the database nor garbles another name. A save keeps every line's
// bytes that it does not change, and writes a line it changes in the encoding
// the line was read in: a UTF-8 name the code page cannot hold, in a database
// without the mark, is stored with the save's other changes.
TEST_F(HPDDatabaseTest, ALineInTheOtherEncodingReadsAndKeepsItsBytes)
{
    const auto named = [](const QString &name, const char *mean) {
        Line l;
        l.name = name;
        l.mean1 = QString::fromLatin1(mean);
        return l.text();
    };
    const QString umlaut = QStringLiteral("Geh\u00f6rschutz");
    const QString luk = QStringLiteral("\u0141uk");
    // Each line's bytes: a Windows line, a UTF-8 line, and one ASCII line to edit.
    const QByteArray windowsLine = named(umlaut, "20").toLatin1();
    QByteArray utf8Line = named(luk, "25").toUtf8();
    const QByteArray plainLine = named(QStringLiteral("Plug"), "30").toLatin1();
    struct Case {
        const char *name;
        QByteArray text;
        bool utf8;   // the file's own encoding, for the lines a save writes
    };
    const Case cases[] = {
        {"a Windows line in a UTF-8 database", "\xEF\xBB\xBF" + utf8Line + "\r\n" + windowsLine + "\r\n" + plainLine + "\r\n",
         true},
        {"a UTF-8 line in a Windows database", windowsLine + "\r\n" + utf8Line + "\r\n" + plainLine + "\r\n", false},
    };
    SetProgramDataFolder(dir.filePath(QStringLiteral("program")));
    const QString user = UserHPDDatabasePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).absolutePath()));
    QStringEncoder windows("windows-1252");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(user);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.text);
        }
        shell.messages.clear();
        ASSERT_TRUE(LoadHPDDatabase(true));
        EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
        QStringList expectedNames = {luk, umlaut, QStringLiteral("Plug")};
        if (!c.utf8)
            std::swap(expectedNames[0], expectedNames[1]);
        EXPECT_EQ(names(), expectedNames);

        // Another protector edited: the foreign line keeps its bytes.
        gColHPDs.item(3)->SNR = 31;
        SaveHPDDatabaseChanges();
        QByteArray edited = c.text;
        edited.replace(plainLine, HPDDatabaseLine(*gColHPDs.item(3)).toLatin1());
        EXPECT_EQ(fileBytes(user), edited);
        EXPECT_FALSE(QFile::exists(user + QStringLiteral(".bak")));

        // The foreign protector itself edited, with another in the same save:
        // its line is written back in the encoding it was read in, the other's
        // in the file's. Its name, the same or another, is held to its line's
        // encoding; a new protector's to the file's.
        const std::shared_ptr<clsHP> foreign = gColHPDs.item(2);
        EXPECT_EQ(HPDCharactersNotStored(foreign->Name + QStringLiteral(" \u0141"), foreign.get()),
                  c.utf8 ? QStringLiteral("\u0141") : QString());
        EXPECT_EQ(HPDCharactersNotStored(QStringLiteral("\u0141"), nullptr), c.utf8 ? QString() : QStringLiteral("\u0141"));
        foreign->SNR = 27;
        gColHPDs.item(1)->setMean(1, 21);
        SaveHPDDatabaseChanges();
        const QString foreignLine = HPDDatabaseLine(*gColHPDs.item(2));
        const QString nativeLine = HPDDatabaseLine(*gColHPDs.item(1));
        edited.replace(c.utf8 ? windowsLine : utf8Line,
                       c.utf8 ? QByteArray(windows.encode(foreignLine)) : foreignLine.toUtf8());
        edited.replace(c.utf8 ? utf8Line : windowsLine,
                       c.utf8 ? nativeLine.toUtf8() : QByteArray(windows.encode(nativeLine)));
        EXPECT_EQ(fileBytes(user), edited);
        ASSERT_TRUE(LoadHPDDatabase(true));
        EXPECT_EQ(names(), expectedNames);
        EXPECT_EQ(gColHPDs.item(2)->SNR, 27);
    }

    // In a Windows database, characters whose code-page bytes are UTF-8 would
    // come back as others: the name is refused, as for a character it lacks.
    ASSERT_TRUE(LoadHPDDatabaseFrom(write(Line().text()), true));
    EXPECT_EQ(HPDCharactersNotStored(QStringLiteral("Plug \u00c3\u00a9")), QStringLiteral("\u00c3\u00a9"));
    EXPECT_EQ(HPDCharactersNotStored(QStringLiteral("Plug \u00e9\u00c3")), QString());
    QFile::remove(user);
}

TEST_F(HPDDatabaseTest, EmptyDatabaseWritesAnEmptyFile)
{
    const QString path = write(Line().text() + "\r\n");
    WriteHPDDatabase(HPDCollection(), path);
    EXPECT_TRUE(fileBytes(path).isEmpty());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".bak")));
}

TEST_F(HPDDatabaseTest, WritesTheUsersCopy)
{
    const QString user = UserHPDDatabasePath();
    EXPECT_EQ(user, QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                        .filePath(QStringLiteral("hpd_hml_db.txt")));
    SetProgramDataFolder(dir.path());
    const QString shipped = write(Line().text());
    HPDCollection db;
    db.add(std::make_shared<clsHP>(foamPlug()), QStringLiteral("~1"));
    WriteHPDDatabase(db);
    EXPECT_EQ(HPDDatabasePath(), user);
    EXPECT_EQ(fileBytes(shipped), Line().text().toLatin1());   // the shipped copy is never written
    ASSERT_TRUE(LoadHPDDatabase(true));
    EXPECT_EQ(names(), QStringList{"Foam, Plug X"});
    QFile::remove(user);
}

// A database that could not be read is kept beside the new one, once.
TEST_F(HPDDatabaseTest, UnreadFileIsKeptBeforeItIsReplaced)
{
    const QByteArray damaged = "damaged,0,1\r\n";
    const QString path = write(QString(), damaged.constData());
    EXPECT_FALSE(LoadHPDDatabaseFrom(path, false));
    HPDCollection db;
    db.add(std::make_shared<clsHP>(foamPlug()), QStringLiteral("~1"));

    WriteHPDDatabase(db, path);
    EXPECT_EQ(fileBytes(path + QStringLiteral(".bak")), damaged);
    EXPECT_EQ(fileBytes(path), kFoamPlugLine.toLatin1() + "\r\n");

    // The file now holds what memory holds: a second write makes no new backup.
    WriteHPDDatabase(HPDCollection(), path);
    EXPECT_EQ(fileBytes(path + QStringLiteral(".bak")), damaged);
    EXPECT_TRUE(fileBytes(path).isEmpty());

    // A file that read well is replaced without a backup.
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    WriteHPDDatabase(db, good);
    ASSERT_TRUE(LoadHPDDatabaseFrom(good, false));
    WriteHPDDatabase(HPDCollection(), good);
    EXPECT_FALSE(QFile::exists(good + QStringLiteral(".bak")));
}

// The copy shipped with the program, read at start-up, no longer reads when the
// first save comes: the protectors of this copy go to the user's copy, the
// shipped one is left as it is, and the user is told, naming both.
TEST_F(HPDDatabaseTest, AShippedDatabaseThatNoLongerReadsIsToldAndLeftAsItIs)
{
    SetProgramDataFolder(dir.path());
    const QString user = UserHPDDatabasePath();
    QFile::remove(user);
    const QString shipped = write(Line().text());
    ASSERT_TRUE(LoadHPDDatabase(true));
    const QByteArray damaged = "damaged,0,1\r\n";
    write(QString(), damaged.constData());
    gColHPDs.item(1)->SNR = 31;
    shell.messages.clear();

    SaveHPDDatabaseChanges();

    EXPECT_EQ(fileBytes(shipped), damaged);
    EXPECT_FALSE(QFile::exists(shipped + QStringLiteral(".bak")));
    HPDCollection written;
    QString why;
    ASSERT_TRUE(ReadHPDDatabase(user, written, &why)) << qPrintable(why);
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.item(1)->SNR, 31);
    EXPECT_EQ(written.item(1)->Mean(1), 20.5f);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, shipped + QStringLiteral("\r\n\r\nError - Corrupt file error (line 1)\r\n\r\nThe "
                                                                 "protectors this copy of CorvexPro holds are written to ")
                                            + user + QStringLiteral(", which is used from now on."));
    QFile::remove(user);
}

TEST_F(HPDDatabaseTest, FailedWriteRaisesAndLeavesTheTarget)
{
    // A folder where the file should be: nothing can replace it.
    const QString path = dir.filePath(QStringLiteral("hpd_hml_db.txt"));
    ASSERT_TRUE(QDir().mkpath(path));
    HPDCollection db;
    db.add(std::make_shared<clsHP>(foamPlug()), QStringLiteral("~1"));
    try {
        WriteHPDDatabase(db, path);
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrPathFileAccess);
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("75: "))) << qPrintable(e.text());
    }
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(path).isEmpty());
}

// Another copy left the database so that it no longer reads, after this one
// read it: this copy's save keeps it beside, as "<file>.bak", writes this
// copy's protectors in its place and tells the user, naming it, as at start-up.
TEST_F(HPDDatabaseTest, ASaveOverADatabaseThatNoLongerReadsKeepsItBeside)
{
    const auto line = [](const char *name, const char *mean) {
        Line l;
        l.name = QString::fromLatin1(name);
        l.mean1 = QString::fromLatin1(mean);
        return l.text();
    };
    const QString user = UserHPDDatabasePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).absolutePath()));
    SetProgramDataFolder(dir.filePath(QStringLiteral("program")));
    const auto writeUser = [&](const QByteArray &bytes) {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    QFile::remove(user + QStringLiteral(".bak"));
    ASSERT_NO_FATAL_FAILURE(writeUser((line("X", "1") + "\r\n" + line("Y", "1") + "\r\n").toLatin1()));
    ASSERT_TRUE(LoadHPDDatabase(true));
    const QByteArray damaged = "damaged,0\r\n";
    ASSERT_NO_FATAL_FAILURE(writeUser(damaged));
    gColHPDs.item(2)->setMean(1, 3);
    shell.messages.clear();

    SaveHPDDatabaseChanges();

    EXPECT_FALSE(HPDDatabaseHasChanges());
    ASSERT_TRUE(LoadHPDDatabase(true));
    QStringList described;
    for (const auto &e : gColHPDs)
        described << QStringLiteral("%1 %2").arg(e.item->Name).arg(double(e.item->Mean(1)));
    EXPECT_EQ(described, (QStringList{"X 1", "Y 3"}));
    EXPECT_EQ(fileBytes(user + QStringLiteral(".bak")), damaged);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages.value(0).prompt,
              user + QStringLiteral("\r\n\r\nError - Corrupt file error (line 1)\r\n\r\nThe file as it was is kept as ")
                  + user + QStringLiteral(".bak; the protectors this copy of CorvexPro holds are written in its place."));
    EXPECT_EQ(shell.messages.value(0).style, MsgExclamation);
    QFile::remove(user);
    QFile::remove(user + QStringLiteral(".bak"));
}

// A save whose write failed is done again by the next, which merges as any save
// does: what the other copy stored in between stays, and this copy's values go
// onto it.
TEST_F(HPDDatabaseTest, ASaveTriedAgainAfterAFailureMergesAsAnySave)
{
    const QString user = UserHPDDatabasePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(user).absolutePath()));
    SetProgramDataFolder(dir.filePath(QStringLiteral("program")));
    const auto writeUser = [&](std::initializer_list<Line> lines) {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const Line &l : lines)
            f.write(l.text().toLatin1() + "\r\n");
    };
    const auto named = [](const char *name, const char *mean) {
        Line l;
        l.name = QString::fromLatin1(name);
        l.mean1 = QString::fromLatin1(mean);
        return l;
    };
    ASSERT_NO_FATAL_FAILURE(writeUser({named("X", "1"), named("Y", "1")}));
    ASSERT_TRUE(LoadHPDDatabase(true));
    gColHPDs.item(2)->SNR = 31;

    // Its owner made the file read-only: the save fails, and the change is still due.
    ASSERT_TRUE(QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    try {
        SaveHPDDatabaseChanges();
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("75: The file is read-only: ") + user);
    }
    EXPECT_TRUE(HPDDatabaseHasChanges());

    // Meanwhile the other copy changes another protector, and adds one.
    ASSERT_TRUE(QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_NO_FATAL_FAILURE(writeUser({named("X", "5"), named("Y", "1"), named("W", "2")}));

    SaveHPDDatabaseChanges();
    HPDCollection written;
    QString why;
    ASSERT_TRUE(ReadHPDDatabase(user, written, &why)) << qPrintable(why);
    QStringList described;
    for (const auto &e : written)
        described << QStringLiteral("%1 %2/%3").arg(e.item->Name).arg(double(e.item->Mean(1))).arg(double(e.item->SNR));
    EXPECT_EQ(described, (QStringList{"X 5/0", "Y 1/31", "W 2/0"}));
    EXPECT_FALSE(HPDDatabaseHasChanges());
    QFile::remove(user);
}
