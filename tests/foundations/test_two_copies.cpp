// Two copies of the program keeping the same protector database and settings,
// each a process of its own: what each copy changed survives the other's save,
// whichever saves first, and two saves at the same moment take turns.
//
// The copies are made by fork, which copies only the calling thread: a lock
// another thread held would stay held in the copy. So the tests that fork run in
// a fresh process of this test program, which has no other thread, started by
// TwoCopies.RunInAProcessOfTheirOwn.

#include "AppError.h"
#include "FakeShell.h"
#include "ForkedCopies.h"
#include "OtherCopyLock.h"
#include "QtPrinters.h"
#include "SaveLock.h"
#include "basHPD.h"
#include "basPaths.h"
#include "basRegistry.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsHP.h"
#include "clsOptions.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace forkedcopies;

// ---------------------------------------------------------------------------
// The protectors

// One protector's line: its name, its first mean, SNR and NRR (the other values 0).
QByteArray line(const char *name, float mean, float snr = 0, float nrr = 0)
{
    clsHP hp;
    hp.Name = QString::fromLatin1(name);
    hp.setMean(1, mean);
    hp.SNR = snr;
    hp.NRR = nrr;
    return HPDDatabaseLine(hp).toLatin1();
}

// A protector as the tests tell them apart: "name mean/SNR/NRR".
QString described(const clsHP &hp)
{
    return QStringLiteral("%1 %2/%3/%4")
        .arg(hp.Name)
        .arg(double(hp.Mean(1)))
        .arg(double(hp.SNR))
        .arg(double(hp.NRR));
}

QStringList describedFile()
{
    HPDCollection db;
    QString why;
    if (!ReadHPDDatabase(UserHPDDatabasePath(), db, &why))
        return {QStringLiteral("does not read: ") + why};
    QStringList out;
    for (const auto &e : db)
        out << described(*e.item);
    return out;
}

// The `place`-th protector (1-based) named `name` in this copy's memory.
std::shared_ptr<clsHP> protector(const char *name, int place = 1)
{
    for (const auto &e : gColHPDs)
        if (e.item->Name == QLatin1String(name) && --place == 0)
            return e.item;
    throw AppError(ErrInvalidCall, QStringLiteral("no protector %1").arg(QLatin1String(name)));
}

void removeProtector(const char *name, int place = 1)
{
    const std::shared_ptr<clsHP> p = protector(name, place);
    for (const auto &e : gColHPDs)
        if (e.item == p) {
            gColHPDs.remove(e.key);
            return;
        }
}

void addProtector(const char *name, float mean = 0)
{
    auto hp = std::make_shared<clsHP>();
    hp->Name = QString::fromLatin1(name);
    hp->setMean(1, mean);
    qint16 largest = 0;
    for (const auto &e : gColHPDs)
        largest = std::max(largest, e.item->HPDId);
    hp->HPDId = qint16(largest + 1);
    gColHPDs.add(hp, QStringLiteral("~%1").arg(hp->HPDId));
}

class TwoCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kForkingChild))
            GTEST_SKIP() << "runs in a process of its own, started by TwoCopies.RunInAProcessOfTheirOwn";
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        gStrDecimalSep = QStringLiteral(".");
        gColHPDs.clear();
        ASSERT_TRUE(program.isValid());
        SetProgramDataFolder(program.path());
        QFile::remove(UserHPDDatabasePath());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(UserHPDDatabasePath()).absolutePath()));
        shared = makeShared();
        ASSERT_NE(shared, nullptr);
    }
    void TearDown() override
    {
        if (shared)
            ::munmap(shared, sizeof(Shared));
        gColHPDs.clear();
        QFile::remove(UserHPDDatabasePath());
        QFile::remove(UserHPDDatabasePath() + QStringLiteral(".bak"));
        ForgetUnsavedSettings();
        SetProgramDataFolder(QString());
        ResetBranding();
    }

    static void writeDatabase(const QList<QByteArray> &lines)
    {
        QFile f(UserHPDDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray &l : lines)
            f.write(l + "\r\n");
    }

    QTemporaryDir program;
    FakeShell shell;
    Shared *shared = nullptr;
};

// Both copies read the database, then each changes the same protector in its
// own way and saves, the one and then the other, in either order. Each row
// gives the file after both saves: no value that only one copy changed is
// lost or lands on another protector; a value both changed is the later
// save's; and the copy whose change could not be made as it asked is told: a
// deletion of a protector the other copy had changed, a change to one the other
// had deleted, a name the other copy had added too, and a change to a
// protector the file no longer tells apart (the other copy changed or deleted
// it or one like it), which is then kept as this copy has it, as a protector
// of its own.
TEST_F(TwoCopiesTest, ChangingTheSameProtector)
{
    using Change = std::function<void()>;
    const auto setSNR = [](const char *name, float v, int place = 1) -> Change {
        return [=] { protector(name, place)->SNR = v; };
    };
    const auto setNRR = [](const char *name, float v, int place = 1) -> Change {
        return [=] { protector(name, place)->NRR = v; };
    };
    const auto setMean = [](const char *name, float v, int place = 1) -> Change {
        return [=] { protector(name, place)->setMean(1, v); };
    };
    const auto rename = [](const char *name, const char *to) -> Change {
        return [=] { protector(name)->Name = QString::fromLatin1(to); };
    };
    const auto remove = [](const char *name, int place = 1) -> Change { return [=] { removeProtector(name, place); }; };
    const auto add = [](const char *name, float mean = 0) -> Change { return [=] { addProtector(name, mean); }; };
    const auto both = [](Change first, Change second) -> Change { return [=] { first(); second(); }; };

    const QList<QByteArray> plugs = {line("Plug A", 20), line("Muff B", 30)};
    const QList<QByteArray> namesakes = {line("N", 10), line("N", 20), line("Muff B", 30)};
    const QList<QByteArray> alike = {line("Foo", 20), line("Bar", 20), line("Muff B", 30)};
    const QList<QByteArray> identical = {line("N", 10), line("N", 10), line("Muff B", 30)};
    const QList<QByteArray> identicalLast = {line("Muff B", 30), line("N", 10), line("N", 10)};
    struct Row {
        const char *name;
        QList<QByteArray> read;
        Change a, b;
        // The file after both saves: copy A saved first, copy B saved first.
        QStringList aFirst, bFirst;
        // The words the later save tells its user (empty: nothing): A first, B first.
        QString toldB = {}, toldA = {};
    };
    const QString deletedKept = QStringLiteral("was changed by another copy of CorvexPro after this one read it, so it "
                                               "is kept");
    const auto addedToo = [](const char *name) {
        return QStringLiteral("Another copy of CorvexPro has added a protector named \"%1\" too").arg(QLatin1String(name));
    };
    const auto renamedToo = [](const char *name) {
        return QStringLiteral("Another copy of CorvexPro has given the name \"%1\" to another protector too: the "
                              "database holds both now.")
            .arg(QLatin1String(name));
    };
    const QString deletedThere = QStringLiteral("was deleted by another copy of CorvexPro after this one read it; this "
                                                "copy changed it, so it is kept");
    const auto keptApart = [](const char *name) {
        return QStringLiteral("Another copy of CorvexPro changed or deleted the protector \"%1\", or one like it, after "
                              "this one read it, so which protector of the database it is now cannot be told: it is kept "
                              "as this copy changed it, as a protector of its own.")
            .arg(QLatin1String(name));
    };
    const auto changedThere = [](const char *name) {
        return QStringLiteral("The protector \"%1\" was changed by another copy of CorvexPro after this one read it, so "
                              "it is kept")
            .arg(QLatin1String(name));
    };
    const auto notDeleted = [](const char *name) {
        return QStringLiteral("Another copy of CorvexPro changed or deleted the protector \"%1\", or one like it, after "
                              "this one read it, so which protector of the database it is now cannot be told, and none "
                              "is deleted for it")
            .arg(QLatin1String(name));
    };
    const Row rows[] = {
        {"different values", plugs, setNRR("Plug A", 21.5f), setSNR("Plug A", 31),
         {"Plug A 20/31/21.5", "Muff B 30/0/0"}, {"Plug A 20/31/21.5", "Muff B 30/0/0"}},
        {"the same value, alike", plugs, setSNR("Plug A", 31), setSNR("Plug A", 31),
         {"Plug A 20/31/0", "Muff B 30/0/0"}, {"Plug A 20/31/0", "Muff B 30/0/0"}},
        {"the same value, differently: the later save's", plugs, setSNR("Plug A", 31), setSNR("Plug A", 33),
         {"Plug A 20/33/0", "Muff B 30/0/0"}, {"Plug A 20/31/0", "Muff B 30/0/0"}},
        {"one deletes, one edits: the edit stays, and either is told", plugs, remove("Plug A"), setSNR("Plug A", 31),
         {"Muff B 30/0/0", "Plug A 20/31/0"}, {"Plug A 20/31/0", "Muff B 30/0/0"}, deletedThere, deletedKept},
        {"both delete", plugs, remove("Plug A"), remove("Plug A"), {"Muff B 30/0/0"}, {"Muff B 30/0/0"}},
        {"one renames, one edits: one protector", plugs, rename("Plug A", "Plug A2"), setNRR("Plug A", 21.5f),
         {"Plug A2 20/0/21.5", "Muff B 30/0/0"}, {"Plug A2 20/0/21.5", "Muff B 30/0/0"}},
        {"both rename: the later save's name", plugs, rename("Plug A", "Plug X"), rename("Plug A", "Plug Y"),
         {"Plug Y 20/0/0", "Muff B 30/0/0"}, {"Plug X 20/0/0", "Muff B 30/0/0"}},
        {"namesakes, each edits another", namesakes, setMean("N", 25, 2), setMean("N", 11, 1),
         {"N 11/0/0", "N 25/0/0", "Muff B 30/0/0"}, {"N 11/0/0", "N 25/0/0", "Muff B 30/0/0"}},
        {"namesakes, both edit the second", namesakes, setSNR("N", 31, 2), setNRR("N", 22, 2),
         {"N 10/0/0", "N 20/31/22", "Muff B 30/0/0"}, {"N 10/0/0", "N 20/31/22", "Muff B 30/0/0"}},
        {"namesakes, one deletes the second, one edits the first", namesakes, remove("N", 2), setMean("N", 11, 1),
         {"N 11/0/0", "Muff B 30/0/0"}, {"N 11/0/0", "Muff B 30/0/0"}},
        {"namesakes, one deletes the first, one edits the second", namesakes, remove("N", 1), setMean("N", 25, 2),
         {"N 25/0/0", "Muff B 30/0/0"}, {"N 25/0/0", "Muff B 30/0/0"}},
        // A deletes Foo and renames Bar, of the same values, to Baz; B changes Foo.
        // Saved after A, Foo could be Baz or gone: B's Foo is kept apart, Baz
        // untouched. Saved before, Foo is certain: A's deletion keeps it, told by
        // its own name, and A's rename lands on Bar.
        {"renamed to a deleted one's values", alike, both(remove("Foo"), rename("Bar", "Baz")), setSNR("Foo", 31),
         {"Baz 20/0/0", "Muff B 30/0/0", "Foo 20/31/0"}, {"Foo 20/31/0", "Baz 20/0/0", "Muff B 30/0/0"},
         keptApart("Foo"), changedThere("Foo")},
        // A deletes the first N and sets the second's SNR; B sets the first's mean.
        // Saved after A, one N of two is left, changed: B's N is kept apart, and
        // the second N keeps its mean. Saved before, the first N is certain: A's
        // deletion keeps it (B changed it), and A's SNR lands on the second.
        {"namesake deleted there and edited here", namesakes, both(setSNR("N", 31, 2), remove("N", 1)),
         setMean("N", 11, 1), {"N 20/31/0", "Muff B 30/0/0", "N 11/0/0"}, {"N 11/0/0", "N 20/31/0", "Muff B 30/0/0"},
         keptApart("N"), changedThere("N")},
        // Two identical lines, A edits the first and B the second. One of them
        // changed, the later save cannot tell which of the two its own was: its
        // own is kept apart, so both changes stay, each on a protector of its own.
        {"identical lines, each edits another", identical, setSNR("N", 31, 1), setNRR("N", 22, 2),
         {"N 10/31/0", "N 10/0/0", "Muff B 30/0/0", "N 10/0/22"}, {"N 10/0/0", "N 10/0/22", "Muff B 30/0/0", "N 10/31/0"},
         keptApart("N"), keptApart("N")},
        // Two identical lines, A deletes the first and B edits the second. Saved
        // after A, B's N is kept apart beside the one left, and B told; saved
        // before, A cannot tell which N it deleted: none goes, and A is told.
        {"identical lines, one deleted there and the other edited here", identical, remove("N", 1), setNRR("N", 22, 2),
         {"N 10/0/0", "Muff B 30/0/0", "N 10/0/22"}, {"N 10/0/0", "N 10/0/22", "Muff B 30/0/0"}, keptApart("N"),
         notDeleted("N")},
        // A changes the first N and adds an N as it was read, at the end; B then
        // changes or deletes its first N. Saved after A, the file holds two
        // protectors that could be B's: the one A changed, and the line as B
        // read it that A added. B's change lands on neither, and its deletion
        // deletes neither; B is told. Saved before, B's first N is certain
        // for A, which changes it and adds its own.
        {"namesakes, the first changed there and its old line added, this edits it", namesakes,
         both(setMean("N", 11, 1), add("N", 10)), setSNR("N", 31, 1),
         {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0", "N 10/31/0"},
         {"N 11/31/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0"}, keptApart("N")},
        {"namesakes, the first changed there and its old line added, this deletes it", namesakes,
         both(setMean("N", 11, 1), add("N", 10)), remove("N", 1),
         {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0"},
         {"N 20/0/0", "Muff B 30/0/0", "N 11/0/0", "N 10/0/0"}, notDeleted("N"), deletedThere},
        // The same where A renamed the first N: the line added is B's N as read,
        // and P has its values.
        {"namesakes, the first renamed there and its old line added, this edits it", namesakes,
         both(rename("N", "P"), add("N", 10)), setSNR("N", 31, 1),
         {"P 10/0/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0", "N 10/31/0"},
         {"P 10/31/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0"}, keptApart("N")},
        // Identical lines after every other: A changes the first and adds a
        // copy of the line; B changes the first. Saved after A, the lines as B
        // read them are held twice still, but either could be the copy.
        {"identical lines last, the first changed there and a copy added, this edits the first", identicalLast,
         both(setMean("N", 11, 1), add("N", 10)), setSNR("N", 31, 1),
         {"Muff B 30/0/0", "N 11/0/0", "N 10/0/0", "N 10/0/0", "N 10/31/0"},
         {"Muff B 30/0/0", "N 10/31/0", "N 10/0/0", "N 11/0/0", "N 10/0/0"}, keptApart("N"), keptApart("N")},
        {"each adds one of the same name: both kept, and told", plugs, add("New"), add("New"),
         {"Plug A 20/0/0", "Muff B 30/0/0", "New 0/0/0", "New 0/0/0"},
         {"Plug A 20/0/0", "Muff B 30/0/0", "New 0/0/0", "New 0/0/0"}, addedToo("New"), addedToo("New")},
        {"each renames another to one name: both kept, and told", plugs, rename("Plug A", "Zed"),
         rename("Muff B", "Zed"), {"Zed 20/0/0", "Zed 30/0/0"}, {"Zed 20/0/0", "Zed 30/0/0"}, renamedToo("Zed"),
         renamedToo("Zed")},
        {"one adds, one renames another to its name: both kept, and told", plugs, add("Zed"), rename("Muff B", "Zed"),
         {"Plug A 20/0/0", "Zed 30/0/0", "Zed 0/0/0"}, {"Plug A 20/0/0", "Zed 30/0/0", "Zed 0/0/0"},
         addedToo("Zed"), renamedToo("Zed")},
    };
    for (const Row &row : rows) {
        for (const bool aFirst : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (aFirst ? ", A saves first" : ", B saves first"));
            ASSERT_NO_FATAL_FAILURE(writeDatabase(row.read));
            ASSERT_TRUE(LoadHPDDatabase(true));
            shell.messages.clear();
            // The copy that saves first is made from this one, which has read the
            // file as it has; this one saves second.
            shared->ready = 1;
            shared->go = 1;
            shared->failure[0][0] = '\0';
            const pid_t first = startCopy(shared, 0, aFirst ? row.a : row.b, [] { SaveHPDDatabaseChanges(); });
            ASSERT_GT(first, 0);
            ASSERT_TRUE(copyEndedWell(first, std::chrono::seconds(60))) << shared->failure[0];
            (aFirst ? row.b : row.a)();
            SaveHPDDatabaseChanges();

            EXPECT_EQ(describedFile(), aFirst ? row.aFirst : row.bFirst);
            QStringList inMemory;
            for (const auto &e : gColHPDs)
                inMemory << described(*e.item);
            EXPECT_EQ(inMemory, aFirst ? row.aFirst : row.bFirst) << "memory holds what was written";
            const QString told = aFirst ? row.toldB : row.toldA;
            if (told.isEmpty()) {
                EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
            } else {
                EXPECT_EQ(shell.messages.size(), 1);
                EXPECT_TRUE(shell.messages.value(0).prompt.contains(told)) << qPrintable(shell.messages.value(0).prompt);
                EXPECT_EQ(shell.messages.value(0).style, MsgInformation);
            }
        }
    }
}

// Two copies save at the same moment, round after round: each changes another
// value of the same protector, adds one and deletes the one it added the round
// before. The saves take turns, so every round keeps both copies' changes.
TEST_F(TwoCopiesTest, SavingTheDatabaseAtTheSameMoment)
{
    constexpr int kRounds = 25;
    ASSERT_NO_FATAL_FAILURE(writeDatabase({line("Shared", 20)}));
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto change = [round](int copy) {
            return [copy, round] {
                const char *mine = copy == 0 ? "A" : "B";
                if (!LoadHPDDatabase(true))
                    throw AppError(ErrInvalidCall, QStringLiteral("the database does not load"));
                const std::shared_ptr<clsHP> p = protector("Shared");
                (copy == 0 ? p->SNR : p->NRR) = float(round);
                addProtector(QStringLiteral("%1 %2").arg(QLatin1String(mine)).arg(round).toLatin1().constData());
                if (round > 1)
                    removeProtector(QStringLiteral("%1 %2").arg(QLatin1String(mine)).arg(round - 1).toLatin1().constData());
            };
        };
        const auto save = [] { SaveHPDDatabaseChanges(); };
        ASSERT_NO_FATAL_FAILURE(saveBothAtOnce(shared, {{change(0), save}, {change(1), save}}));
        // The two added in the order the saves took turns.
        QStringList inFile = describedFile();
        std::sort(inFile.begin(), inFile.end());
        const QString value = QString::number(round);
        ASSERT_EQ(inFile, (QStringList{QStringLiteral("A %1 0/0/0").arg(value), QStringLiteral("B %1 0/0/0").arg(value),
                                       QStringLiteral("Shared 20/%1/%1").arg(value)}));
    }
}

// The same for the settings: each copy changes a setting of its own, and both
// are kept.
TEST_F(TwoCopiesTest, SavingTheSettingsAtTheSameMoment)
{
    constexpr int kRounds = 25;
    const QString file = OpenSettings()->fileName();
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        auto company = std::make_shared<clsOptions>();
        auto port = std::make_shared<clsOptions>();
        ASSERT_NO_FATAL_FAILURE(saveBothAtOnce(
            shared, {{[=] {
                          company->GetFromRegistry();
                          company->CompanyName = QStringLiteral("Company %1").arg(round);
                      },
                      [=] { company->SaveToRegistry(); }},
                     {[=] {
                          port->GetFromRegistry();
                          port->SerialPortNumber = qint16(100 + round);
                      },
                      [=] { port->SaveToRegistry(); }}}));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("\nCompany=Company " + QByteArray::number(round) + '\n')) << text.constData();
        EXPECT_TRUE(text.contains("\nSerialPort=" + QByteArray::number(100 + round) + '\n')) << text.constData();
    }
}

// A copy stopped (Ctrl+Z) while it saves holds the file's lock for as long as
// it stays stopped. A save of this copy waits for it only so long, then says so,
// naming the file: the file stays as it was, and what this copy changed stays in
// its memory, written by the next save once the other has gone, whatever that
// save is for: the quit's, which changed nothing of its own. The settings and
// the protector database alike; a settings save says that it keeps them.
TEST_F(TwoCopiesTest, ASaveGivesUpOnACopyStoppedWhileItSaves)
{
    auto options = std::make_shared<clsOptions>();
    struct Writer {
        const char *name;
        QString file;
        std::function<void()> change, save, expectKept, saveLater, expectSaved;
        QString told = {};   // after the lock's own words
    };
    const Writer writers[] = {
        {"the settings", OpenSettings()->fileName(),
         [&] {
             options->GetFromRegistry();
             options->CompanyName = QStringLiteral("Kept in memory");
         },
         [&] { options->SaveToRegistry(); },
         [&] {
             EXPECT_EQ(options->CompanyName, QStringLiteral("Kept in memory"));
             clsOptions read;
             read.GetFromRegistry();
             EXPECT_EQ(read.CompanyName, QStringLiteral("Kept in memory")) << "what this copy reads";
         },
         [] { FlushSettings(*OpenSettings(), {}, LaterSettingsSaves::None); },
         [&] {
             ForgetUnsavedSettings();
             clsOptions stored;
             stored.GetFromRegistry();
             EXPECT_EQ(stored.CompanyName, QStringLiteral("Kept in memory"));
         },
         QStringLiteral("\r\n\r\nThe settings this copy of CorvexPro changed are kept, and written the next time "
                        "settings are saved or when CorvexPro closes.")},
        {"the protector database", UserHPDDatabasePath(),
         [&] {
             ASSERT_NO_FATAL_FAILURE(writeDatabase({line("Plug A", 20), line("Muff B", 30)}));
             ASSERT_TRUE(LoadHPDDatabase(true));
             protector("Plug A")->SNR = 31;
         },
         [] { SaveHPDDatabaseChanges(); },
         [] {
             EXPECT_TRUE(HPDDatabaseHasChanges());
             EXPECT_EQ(protector("Plug A")->SNR, 31);
         },
         [] { SaveHPDDatabaseChanges(); },
         [] { EXPECT_EQ(describedFile(), (QStringList{"Plug A 20/31/0", "Muff B 30/0/0"})); }},
    };
    SetSaveLockWait(std::chrono::milliseconds(300));
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        ASSERT_NO_FATAL_FAILURE(w.change());
        QFile::remove(w.file + QStringLiteral(".lock"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(w.file).absolutePath()));
        const auto bytes = [&w] {
            QFile f(w.file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        const QByteArray before = bytes();

        // The other copy: takes the lock as its save does, and is stopped.
        shared->ready = 0;
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            try {
                SaveLock lock(w.file);
                lock.take(std::chrono::milliseconds(0));
                shared->ready = 1;
                ::raise(SIGSTOP);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, WUNTRACED), other);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the other copy did not take the lock";
        ASSERT_EQ(shared->ready.load(), 1);
        // Should the save wait for good, the stopped copy is ended after a
        // while, and its lock with it: the test ends, failing.
        std::atomic<bool> saved{false};
        std::thread watchdog([&] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!saved && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::kill(other, SIGKILL);
        });
        try {
            w.save();
            ADD_FAILURE() << "saved while the other copy held the lock";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ")
                                    + w.file + w.told);
        }
        const bool stillStopped = ::waitpid(other, &status, WNOHANG) == 0;
        saved = true;
        watchdog.join();
        ::waitpid(other, &status, 0);
        EXPECT_TRUE(stillStopped) << "the save waited until the other copy was ended";
        EXPECT_EQ(bytes(), before) << "the file is as it was";
        w.expectKept();

        // The other copy gone, the next save writes what this copy kept.
        w.saveLater();
        w.expectSaved();
    }
    SetSaveLockWait({});
}

} // namespace

// The saves of one quit share one wait for other copies: once a wait gave up,
// the next save does not wait again, and the window is told of one wait only.
// Without the quit, each save waits its own time.
TEST(SaveLockTest, TheSavesOfOneQuitWaitOnceForOtherCopies)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    FakeShell shell;
    const QString settings = folder.filePath(QStringLiteral("CorvexPro.ini"));
    const QString database = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    QLockFile settingsHeld(settings + QStringLiteral(".lock")), databaseHeld(database + QStringLiteral(".lock"));
    ASSERT_TRUE(settingsHeld.tryLock(0));
    ASSERT_TRUE(databaseHeld.tryLock(0));
    const auto givesUp = [](const QString &file) {
        SaveLock lock(file);
        try {
            lock.take(std::chrono::milliseconds(300));
        } catch (const AppError &e) {
            return e.text() == QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ")
                + file;
        }
        return false;
    };
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "one quit" : "two saves");
        shell.waits.clear();
        std::optional<OneWaitForOtherCopies> quit;
        if (quitting)
            quit.emplace();
        EXPECT_TRUE(givesUp(settings));
        EXPECT_TRUE(givesUp(database));
        EXPECT_EQ(shell.waits, quitting ? QStringList({settings, QString()})
                                        : QStringList({settings, QString(), database, QString()}));
    }
    ResetBranding();
}

// A settings save works out what depends on the file as it is (the recent
// files) once it holds the file's lock: a value the other copy stored while
// this one waited for it is seen, and kept.
TEST(SettingsSaveTest, WhatIsWorkedOutFromTheFileIsWorkedOutUnderItsLock)
{
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    FakeShell shell;
    const QString file = OpenSettings()->fileName();
    QFile::remove(file);
    OtherCopyLock other(file, std::chrono::seconds(20));
    ASSERT_TRUE(other.taken());
    other.releaseAfter(std::chrono::milliseconds(300), [file] {
        QSaveFile saved(file);
        if (saved.open(QIODevice::WriteOnly)) {
            saved.write("[Preferences]\nLastFile1=/data/other.xml\n");
            saved.commit();
        }
    });
    QString seen;
    {
        const auto settings = OpenSettings();
        FlushSettings(*settings, [&seen](QSettings &locked) {
            seen = GetSetting(locked, QStringLiteral("Preferences"), QStringLiteral("LastFile1"), QStringLiteral("<none>"));
            SaveSetting(locked, QStringLiteral("Preferences"), QStringLiteral("LastFile2"), seen);
        });
    }
    EXPECT_EQ(seen, QStringLiteral("/data/other.xml"));
    EXPECT_EQ(shell.waits, (QStringList{file, QString()}));
    const auto settings = OpenSettings();
    EXPECT_EQ(GetSetting(*settings, QStringLiteral("Preferences"), QStringLiteral("LastFile1"), QString()),
              QStringLiteral("/data/other.xml"));
    EXPECT_EQ(GetSetting(*settings, QStringLiteral("Preferences"), QStringLiteral("LastFile2"), QString()),
              QStringLiteral("/data/other.xml"));
    QFile::remove(file);
    ResetBranding();
}

// A save waits for another copy's, and gives up, saying so and naming the file,
// only when the other holds the lock past the wait.
TEST(SaveLockTest, ALockHeldPastTheWaitIsNamed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    QLockFile other(file + QStringLiteral(".lock"));
    ASSERT_TRUE(other.tryLock(0));
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    SaveLock lock(file);
    try {
        lock.take(std::chrono::milliseconds(300));
        ADD_FAILURE() << "the lock was taken";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ") + file);
    }
    other.unlock();
    lock.take(std::chrono::milliseconds(300));
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".lock")));
    ResetBranding();
}

// An empty lock is what a writer killed between making it and filling it left,
// unless a live writer holds it, making it that very moment: that one is left
// to it, however old it looks, and cleared once its writer has gone.
TEST(SaveLockTest, AnEmptyLockIsClearedOnlyWhenNoWriterHoldsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    const QString lock = file + QStringLiteral(".lock");
    QFile held(lock);
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(held.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    ClearEmptyLocks(file);
    EXPECT_TRUE(QFileInfo::exists(lock));
    held.close();
    ClearEmptyLocks(file);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// The tests above that fork, in a fresh process of this program.
TEST(TwoCopies, RunInAProcessOfTheirOwn)
{
    forkedcopies::RunForkingTests(QStringLiteral("TwoCopiesTest.*"), 4);
}
