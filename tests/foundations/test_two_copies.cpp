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
#include "OrdinaryUser.h"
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
#include <QSysInfo>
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
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The same of a line of the file, as its fields hold it.
QString describedLine(const QByteArray &text)
{
    const QList<QByteArray> f = text.split(',');
    const auto value = [&f](int flag, int field) { return f.value(flag) == "1" ? f.value(field).toDouble() : 0.0; };
    return QStringLiteral("%1 %2/%3/%4")
        .arg(QString::fromLatin1(f.value(0)))
        .arg(f.value(2).toDouble())
        .arg(value(22, 23))
        .arg(value(40, 41));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

    // Another copy, made from this one (which has read what this one read),
    // makes its change and saves it; this one waits for its end.
    void saveInACopy(const std::function<void()> &change)
    {
        shared->ready = 1;
        shared->go = 1;
        shared->failure[0][0] = '\0';
        const pid_t copy = startCopy(shared, 0, change, [] { SaveHPDDatabaseChanges(); });
        ASSERT_GT(copy, 0);
        ASSERT_TRUE(copyEndedWell(copy, std::chrono::seconds(60))) << shared->failure[0];
    }

    QTemporaryDir program;
    FakeShell shell;
    Shared *shared = nullptr;
};

// Copies read the database; one changes it its own way and saves, then the
// other, in either order (and, where a row says so, a third copy saved before
// both). Each row gives the file after the saves and what the later save tells
// its user. Where the file is as the later copy read it, or holds the
// protector's line exactly as read and alone of its name, the change lands on
// that line. Anything else is uncertain and lands on nothing: nothing the
// earlier copy wrote is changed or removed, a protector changed here is kept
// as this copy has it at the end, a deletion deletes nothing, and the words
// say only what is known. Lines neither copy changed keep their bytes.
TEST_F(TwoCopiesTest, EachCopysWorkIsKeptAndTheUncertainTold)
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
    const auto both = [](std::initializer_list<Change> changes) -> Change {
        const std::vector<Change> all(changes);
        return [all] {
            for (const Change &c : all)
                c();
        };
    };
    // The file as read, its numbers not as a save writes them: a line no save
    // changed still shows it.
    const auto asTyped = [](const QByteArray &l) {
        QList<QByteArray> fields = l.split(',');
        fields[2] += fields[2].contains('.') ? "0" : ".0";
        return fields.join(',');
    };
    // A download, as the program makes one: the file replaced, and read again.
    const auto download = [asTyped](const QList<QByteArray> &lines) -> Change {
        return [lines, asTyped] {
            QByteArray bytes;
            for (const QByteArray &l : lines)
                bytes += asTyped(l) + "\r\n";
            ReplaceHPDDatabaseFile(bytes, UserHPDDatabasePath());
            if (!LoadHPDDatabase(true))
                throw AppError(ErrInvalidCall, QStringLiteral("the download does not load"));
        };
    };

    const QList<QByteArray> plugs = {line("Plug A", 20), line("Muff B", 30)};
    const QList<QByteArray> marks = {line("Plug*3^", 20), line("Muff B", 30)};
    const QList<QByteArray> namesakes = {line("N", 10), line("N", 20), line("Muff B", 30)};
    const QList<QByteArray> twoNamesakes = {line("N", 10), line("N", 20)};
    const QList<QByteArray> alike = {line("Foo", 20), line("Bar", 20), line("Muff B", 30)};
    const QList<QByteArray> identical = {line("N", 10), line("N", 10), line("Muff B", 30)};
    const QList<QByteArray> identicalLast = {line("Muff B", 30), line("N", 10), line("N", 10)};
    const QList<QByteArray> xyz = {line("X", 1), line("Y", 1), line("Z", 1)};
    const QList<QByteArray> fooBar = {line("Foo", 20), line("Bar", 30)};
    const QList<QByteArray> pqMuff = {line("P", 10), line("Q", 20), line("Muff B", 30)};

    const auto text = [](const char *format, const char *name, const char *as = nullptr) {
        const QString named = QString::fromLatin1(format).arg(QLatin1String(name));
        return as ? named.arg(QLatin1String(as)) : named;
    };
    const auto keptApart = [&](const char *name, const char *as) {
        return text("The protector \"%1\" was changed or removed by another copy of CorvexPro since this one read it, so "
                    "this copy's changes were made to no protector of the database: this copy's version is kept as a "
                    "protector of its own, named \"%2\". Delete the protectors that are not wanted.",
                    name, as);
    };
    const auto notDeleted = [&](const char *name) {
        return text("The protector \"%1\" was changed or removed by another copy of CorvexPro since this one read it, so "
                    "this copy deleted nothing for it: delete it again if it is not wanted.",
                    name);
    };
    // Deleted here, and gone there (removed, or renamed and so still there
    // under its new name): nothing was deleted, and nothing to do is advised.
    const auto goneThere = [&](const char *name) {
        return text("The protector \"%1\", which this copy deleted, had already been removed or renamed by another copy "
                    "of CorvexPro: the database that copy saved holds no protector of that name, so this copy deleted "
                    "nothing. If it was renamed, it is still in the database under its new name.",
                    name);
    };
    // Not deleted, and this copy keeps a protector of that name of its own: no
    // advice that could take the user's own.
    const auto notDeletedBesideOwn = [&](const char *name) {
        return text("The protector \"%1\" was changed or removed by another copy of CorvexPro since this one read it, so "
                    "this copy deleted nothing for it.",
                    name);
    };
    const auto namesakeNotDeletedBesideOwn = [&](const char *name) {
        return text("Another copy of CorvexPro saved the database since this one read it, and more than one of its "
                    "protectors is named \"%1\" (as this copy read it, or now), so which of them this copy deleted "
                    "cannot be told, and none is deleted.",
                    name);
    };
    const auto namesakeKeptApart = [&](const char *name, const char *as) {
        return text("Another copy of CorvexPro saved the database since this one read it, and more than one of its "
                    "protectors is named \"%1\" (as this copy read it, or now), so which of them this copy changed "
                    "cannot be told: this copy's version is kept as a protector of its own, named \"%2\". Delete the "
                    "protectors that are not wanted.",
                    name, as);
    };
    const auto namesakeNotDeleted = [&](const char *name) {
        return text("Another copy of CorvexPro saved the database since this one read it, and more than one of its "
                    "protectors is named \"%1\" (as this copy read it, or now), so which of them this copy deleted "
                    "cannot be told, and none is deleted: delete it again if it is not wanted.",
                    name);
    };
    const auto heldTwice = [&](const char *name) {
        return text("Another copy of CorvexPro saved the database since this one read it, and it now holds more than one "
                    "protector named \"%1\": all are kept. Rename or delete the ones that are not wanted.",
                    name);
    };

    struct Row {
        const char *name;
        QList<QByteArray> read;
        Change a, b;
        // The file after the saves: copy A saved first, copy B saved first.
        QStringList aFirst, bFirst;
        // What the later save tells its user (none: nothing): A first, B first.
        QStringList toldB = {}, toldA = {};
        // A third copy that read the file with them and saved before both.
        Change third = {};
    };
    const Row rows[] = {
        // One protector changed by both: the later copy's version is kept
        // apart, whatever the values.
        {"both edit it, different values", plugs, setNRR("Plug A", 21.5f), setSNR("Plug A", 31),
         {"Plug A 20/0/21.5", "Muff B 30/0/0", "Plug A 20/31/0"}, {"Plug A 20/31/0", "Muff B 30/0/0", "Plug A 20/0/21.5"},
         {keptApart("Plug A", "Plug A"), heldTwice("Plug A")}, {keptApart("Plug A", "Plug A"), heldTwice("Plug A")}},
        {"both edit it, the same value alike", plugs, setSNR("Plug A", 31), setSNR("Plug A", 31),
         {"Plug A 20/31/0", "Muff B 30/0/0", "Plug A 20/31/0"}, {"Plug A 20/31/0", "Muff B 30/0/0", "Plug A 20/31/0"},
         {keptApart("Plug A", "Plug A"), heldTwice("Plug A")}, {keptApart("Plug A", "Plug A"), heldTwice("Plug A")}},
        {"both edit it, the same value differently", plugs, setSNR("Plug A", 31), setSNR("Plug A", 33),
         {"Plug A 20/31/0", "Muff B 30/0/0", "Plug A 20/33/0"}, {"Plug A 20/33/0", "Muff B 30/0/0", "Plug A 20/31/0"},
         {keptApart("Plug A", "Plug A"), heldTwice("Plug A")}, {keptApart("Plug A", "Plug A"), heldTwice("Plug A")}},
        {"one deletes, one edits", plugs, remove("Plug A"), setSNR("Plug A", 31), {"Muff B 30/0/0", "Plug A 20/31/0"},
         {"Plug A 20/31/0", "Muff B 30/0/0"}, {keptApart("Plug A", "Plug A")}, {notDeleted("Plug A")}},
        {"both delete", plugs, remove("Plug A"), remove("Plug A"), {"Muff B 30/0/0"}, {"Muff B 30/0/0"},
         {goneThere("Plug A")}, {goneThere("Plug A")}},
        // The later copy's new protector of the name is no deleted one's.
        {"both delete, one adds one of its name", plugs, remove("Plug A"), both({remove("Plug A"), add("Plug A", 40)}),
         {"Muff B 30/0/0", "Plug A 40/0/0"}, {"Muff B 30/0/0", "Plug A 40/0/0"}, {goneThere("Plug A")},
         {notDeleted("Plug A")}},
        {"one renames, one edits", plugs, rename("Plug A", "Plug A2"), setNRR("Plug A", 21.5f),
         {"Plug A2 20/0/0", "Muff B 30/0/0", "Plug A 20/0/21.5"}, {"Plug A 20/0/21.5", "Muff B 30/0/0", "Plug A2 20/0/0"},
         {keptApart("Plug A", "Plug A")}, {keptApart("Plug A", "Plug A2")}},
        {"both rename", plugs, rename("Plug A", "Plug X"), rename("Plug A", "Plug Y"),
         {"Plug X 20/0/0", "Muff B 30/0/0", "Plug Y 20/0/0"}, {"Plug Y 20/0/0", "Muff B 30/0/0", "Plug X 20/0/0"},
         {keptApart("Plug A", "Plug Y")}, {keptApart("Plug A", "Plug X")}},
        {"renamed and changed in one edit there, edited here", plugs, both({rename("Plug A", "Plug A2"), setSNR("Plug A2", 31)}),
         setNRR("Plug A", 22), {"Plug A2 20/31/0", "Muff B 30/0/0", "Plug A 20/0/22"},
         {"Plug A 20/0/22", "Muff B 30/0/0", "Plug A2 20/31/0"}, {keptApart("Plug A", "Plug A")},
         {keptApart("Plug A", "Plug A2")}},
        {"the same rename and change on both sides", plugs, both({rename("Plug A", "Plug A2"), setSNR("Plug A2", 31)}),
         both({rename("Plug A", "Plug A2"), setSNR("Plug A2", 31)}), {"Plug A2 20/31/0", "Muff B 30/0/0", "Plug A2 20/31/0"},
         {"Plug A2 20/31/0", "Muff B 30/0/0", "Plug A2 20/31/0"}, {keptApart("Plug A", "Plug A2"), heldTwice("Plug A2")},
         {keptApart("Plug A", "Plug A2"), heldTwice("Plug A2")}},
        // A name holding the marks the words are filled at: told as it is.
        {"names with the words' marks in them, renamed and changed there, deleted here", marks,
         both({rename("Plug*3^", "Plug^4*"), setSNR("Plug^4*", 31)}), remove("Plug*3^"),
         {"Plug^4* 20/31/0", "Muff B 30/0/0"}, {"Muff B 30/0/0", "Plug^4* 20/31/0"}, {goneThere("Plug*3^")},
         {keptApart("Plug*3^", "Plug^4*")}},
        {"renamed and changed in one edit there, deleted here", plugs,
         both({rename("Plug A", "Plug A2"), setSNR("Plug A2", 31)}), remove("Plug A"), {"Plug A2 20/31/0", "Muff B 30/0/0"},
         {"Muff B 30/0/0", "Plug A2 20/31/0"}, {goneThere("Plug A")}, {keptApart("Plug A", "Plug A2")}},
        // Deleted and added again under its name, or another with its values:
        // the new one is not the one read.
        {"deleted and added again under its name there, its mean edited here", fooBar,
         both({remove("Foo"), add("Foo", 40)}), setMean("Foo", 25), {"Bar 30/0/0", "Foo 40/0/0", "Foo 25/0/0"},
         {"Foo 25/0/0", "Bar 30/0/0", "Foo 40/0/0"}, {keptApart("Foo", "Foo"), heldTwice("Foo")},
         {notDeletedBesideOwn("Foo"), heldTwice("Foo")}},
        {"deleted and added again under its name there, its SNR edited here", fooBar,
         both({remove("Foo"), add("Foo", 40)}), setSNR("Foo", 31), {"Bar 30/0/0", "Foo 40/0/0", "Foo 20/31/0"},
         {"Foo 20/31/0", "Bar 30/0/0", "Foo 40/0/0"}, {keptApart("Foo", "Foo"), heldTwice("Foo")},
         {notDeletedBesideOwn("Foo"), heldTwice("Foo")}},
        {"deleted and added again under its name there, renamed here", fooBar, both({remove("Foo"), add("Foo", 40)}),
         rename("Foo", "Foo old"), {"Bar 30/0/0", "Foo 40/0/0", "Foo old 20/0/0"},
         {"Foo old 20/0/0", "Bar 30/0/0", "Foo 40/0/0"}, {keptApart("Foo", "Foo old")}, {goneThere("Foo")}},
        {"deleted and added again under its name by a third copy, edited by both", fooBar, setMean("Foo", 25),
         setSNR("Foo", 31), {"Bar 30/0/0", "Foo 40/0/0", "Foo 25/0/0", "Foo 20/31/0"},
         {"Bar 30/0/0", "Foo 40/0/0", "Foo 20/31/0", "Foo 25/0/0"}, {keptApart("Foo", "Foo"), heldTwice("Foo")},
         {keptApart("Foo", "Foo"), heldTwice("Foo")}, both({remove("Foo"), add("Foo", 40)})},
        {"deleted and another added with its values there, edited here", fooBar, both({remove("Foo"), add("Baz", 20)}),
         setSNR("Foo", 31), {"Bar 30/0/0", "Baz 20/0/0", "Foo 20/31/0"}, {"Foo 20/31/0", "Bar 30/0/0", "Baz 20/0/0"},
         {keptApart("Foo", "Foo")}, {notDeleted("Foo")}},
        {"deleted, and another renamed to its values there, edited here", alike,
         both({remove("Foo"), rename("Bar", "Baz")}), setSNR("Foo", 31), {"Baz 20/0/0", "Muff B 30/0/0", "Foo 20/31/0"},
         {"Foo 20/31/0", "Baz 20/0/0", "Muff B 30/0/0"}, {keptApart("Foo", "Foo")}, {notDeleted("Foo")}},
        // Two protectors changed there and their old lines added again: the
        // line as read is held, but not alone of its name.
        {"two changed and their old lines added there, one deleted here", pqMuff,
         both({setMean("P", 11), setMean("Q", 21), add("P", 10), add("Q", 20)}), remove("P"),
         {"P 11/0/0", "Q 21/0/0", "Muff B 30/0/0", "P 10/0/0", "Q 20/0/0"},
         {"Q 21/0/0", "Muff B 30/0/0", "P 11/0/0", "P 10/0/0", "Q 20/0/0"}, {namesakeNotDeleted("P")},
         {keptApart("P", "P"), heldTwice("P"), heldTwice("Q")}},
        {"two changed and their old lines added there, one edited here", pqMuff,
         both({setMean("P", 11), setMean("Q", 21), add("P", 10), add("Q", 20)}), setSNR("P", 31),
         {"P 11/0/0", "Q 21/0/0", "Muff B 30/0/0", "P 10/0/0", "Q 20/0/0", "P 10/31/0"},
         {"P 10/31/0", "Q 21/0/0", "Muff B 30/0/0", "P 11/0/0", "P 10/0/0", "Q 20/0/0"}, {namesakeKeptApart("P", "P")},
         {keptApart("P", "P"), heldTwice("P"), heldTwice("Q")}},
        // Namesakes: which is which cannot be told once the file changed.
        {"namesakes, each edits another", namesakes, setMean("N", 25, 2), setMean("N", 11, 1),
         {"N 10/0/0", "N 25/0/0", "Muff B 30/0/0", "N 11/0/0"}, {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0", "N 25/0/0"},
         {namesakeKeptApart("N", "N")}, {namesakeKeptApart("N", "N")}},
        {"namesakes, both edit the second", namesakes, setSNR("N", 31, 2), setNRR("N", 22, 2),
         {"N 10/0/0", "N 20/31/0", "Muff B 30/0/0", "N 20/0/22"}, {"N 10/0/0", "N 20/0/22", "Muff B 30/0/0", "N 20/31/0"},
         {namesakeKeptApart("N", "N")}, {namesakeKeptApart("N", "N")}},
        {"namesakes, one deletes the second, one edits the first", namesakes, remove("N", 2), setMean("N", 11, 1),
         {"N 10/0/0", "Muff B 30/0/0", "N 11/0/0"}, {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0"},
         {namesakeKeptApart("N", "N")}, {namesakeNotDeleted("N")}},
        {"namesakes, one deletes the first, one edits the second", namesakes, remove("N", 1), setMean("N", 25, 2),
         {"N 20/0/0", "Muff B 30/0/0", "N 25/0/0"}, {"N 10/0/0", "N 25/0/0", "Muff B 30/0/0"},
         {namesakeKeptApart("N", "N")}, {namesakeNotDeleted("N")}},
        {"namesakes, the first deleted and the second edited there, the first edited here", namesakes,
         both({setSNR("N", 31, 2), remove("N", 1)}), setMean("N", 11, 1), {"N 20/31/0", "Muff B 30/0/0", "N 11/0/0"},
         {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0", "N 20/31/0"}, {namesakeKeptApart("N", "N")},
         {namesakeNotDeletedBesideOwn("N"), namesakeKeptApart("N", "N")}},
        {"namesakes, both deleted there, one deleted here", namesakes, both({remove("N", 1), remove("N", 1)}),
         remove("N", 2), {"Muff B 30/0/0"}, {"N 10/0/0", "Muff B 30/0/0"}, {goneThere("N")}, {namesakeNotDeleted("N")}},
        {"namesakes, both changed there, the second edited here", twoNamesakes,
         both({setMean("N", 11, 1), setMean("N", 21, 2)}), setMean("N", 25, 2), {"N 11/0/0", "N 21/0/0", "N 25/0/0"},
         {"N 10/0/0", "N 25/0/0", "N 11/0/0", "N 21/0/0"}, {namesakeKeptApart("N", "N")}, {namesakeKeptApart("N", "N")}},
        {"namesakes, the first changed there and its old line added, the second edited here", twoNamesakes,
         both({setMean("N", 11, 1), add("N", 10)}), setMean("N", 25, 2), {"N 11/0/0", "N 20/0/0", "N 10/0/0", "N 25/0/0"},
         {"N 10/0/0", "N 25/0/0", "N 11/0/0", "N 10/0/0"}, {namesakeKeptApart("N", "N")}, {namesakeKeptApart("N", "N")}},
        {"namesakes, the first changed there and its old line added, the first edited here", namesakes,
         both({setMean("N", 11, 1), add("N", 10)}), setSNR("N", 31, 1),
         {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0", "N 10/31/0"},
         {"N 10/31/0", "N 20/0/0", "Muff B 30/0/0", "N 11/0/0", "N 10/0/0"}, {namesakeKeptApart("N", "N")},
         {namesakeKeptApart("N", "N")}},
        {"namesakes, the first changed there and its old line added, the first deleted here", namesakes,
         both({setMean("N", 11, 1), add("N", 10)}), remove("N", 1), {"N 11/0/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0"},
         {"N 20/0/0", "Muff B 30/0/0", "N 11/0/0", "N 10/0/0"}, {namesakeNotDeleted("N")}, {namesakeKeptApart("N", "N")}},
        {"namesakes, the first renamed there and its old line added, the first edited here", namesakes,
         both({rename("N", "P"), add("N", 10)}), setSNR("N", 31, 1),
         {"P 10/0/0", "N 20/0/0", "Muff B 30/0/0", "N 10/0/0", "N 10/31/0"},
         {"N 10/31/0", "N 20/0/0", "Muff B 30/0/0", "P 10/0/0", "N 10/0/0"}, {namesakeKeptApart("N", "N")},
         {namesakeKeptApart("N", "P")}},
        {"identical lines, each edits another", identical, setSNR("N", 31, 1), setNRR("N", 22, 2),
         {"N 10/31/0", "N 10/0/0", "Muff B 30/0/0", "N 10/0/22"}, {"N 10/0/0", "N 10/0/22", "Muff B 30/0/0", "N 10/31/0"},
         {namesakeKeptApart("N", "N")}, {namesakeKeptApart("N", "N")}},
        {"identical lines, one deletes the first, one edits the second", identical, remove("N", 1), setNRR("N", 22, 2),
         {"N 10/0/0", "Muff B 30/0/0", "N 10/0/22"}, {"N 10/0/0", "N 10/0/22", "Muff B 30/0/0"},
         {namesakeKeptApart("N", "N")}, {namesakeNotDeleted("N")}},
        {"identical lines last, the first changed there and a copy added, the first edited here", identicalLast,
         both({setMean("N", 11, 1), add("N", 10)}), setSNR("N", 31, 1),
         {"Muff B 30/0/0", "N 11/0/0", "N 10/0/0", "N 10/0/0", "N 10/31/0"},
         {"Muff B 30/0/0", "N 10/31/0", "N 10/0/0", "N 11/0/0", "N 10/0/0"}, {namesakeKeptApart("N", "N")},
         {namesakeKeptApart("N", "N")}},
        // Changes to different protectors: each lands where it was made.
        {"one adds, one edits another", xyz, add("W", 1), setMean("Y", 2), {"X 1/0/0", "Y 2/0/0", "Z 1/0/0", "W 1/0/0"},
         {"X 1/0/0", "Y 2/0/0", "Z 1/0/0", "W 1/0/0"}},
        {"one edits one, one deletes another", xyz, setMean("X", 4), remove("Z"), {"X 4/0/0", "Y 1/0/0"},
         {"X 4/0/0", "Y 1/0/0"}},
        {"a download changed a protector and the order, one edits it", xyz,
         download({line("Z", 1), line("Y", 7), line("V", 2), line("X", 1)}), setSNR("Y", 31),
         {"Z 1/0/0", "Y 7/0/0", "V 2/0/0", "X 1/0/0", "Y 1/31/0"}, {"Z 1/0/0", "Y 7/0/0", "V 2/0/0", "X 1/0/0"},
         {keptApart("Y", "Y"), heldTwice("Y")}},
        // One name given to two protectors: both kept, and told.
        {"each adds one of the same name", plugs, add("New"), add("New"),
         {"Plug A 20/0/0", "Muff B 30/0/0", "New 0/0/0", "New 0/0/0"},
         {"Plug A 20/0/0", "Muff B 30/0/0", "New 0/0/0", "New 0/0/0"}, {heldTwice("New")}, {heldTwice("New")}},
        {"each renames another to one name", plugs, rename("Plug A", "Zed"), rename("Muff B", "Zed"),
         {"Zed 20/0/0", "Zed 30/0/0"}, {"Zed 20/0/0", "Zed 30/0/0"}, {heldTwice("Zed")}, {heldTwice("Zed")}},
        {"one adds, one renames another to its name", plugs, add("Zed"), rename("Muff B", "Zed"),
         {"Plug A 20/0/0", "Zed 30/0/0", "Zed 0/0/0"}, {"Plug A 20/0/0", "Zed 30/0/0", "Zed 0/0/0"}, {heldTwice("Zed")},
         {heldTwice("Zed")}},
    };
    for (const Row &row : rows) {
        for (const bool aFirst : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (aFirst ? ", A saves first" : ", B saves first"));
            QList<QByteArray> typed;
            for (const QByteArray &l : row.read)
                typed << asTyped(l);
            ASSERT_NO_FATAL_FAILURE(writeDatabase(typed));
            ASSERT_TRUE(LoadHPDDatabase(true));
            shell.messages.clear();
            // The copies that save first are made from this one, which has read
            // the file as they have; this one saves last.
            if (row.third) {
                ASSERT_NO_FATAL_FAILURE(saveInACopy(row.third));
            }
            ASSERT_NO_FATAL_FAILURE(saveInACopy(aFirst ? row.a : row.b));
            const QList<QByteArray> before = fileBytes(UserHPDDatabasePath()).split('\n');
            // The protectors this copy changes or deletes, as it read them: their
            // lines are the only ones its save may write anew.
            std::vector<std::pair<std::shared_ptr<clsHP>, QString>> asRead;
            for (const auto &e : gColHPDs)
                asRead.emplace_back(e.item, described(*e.item));
            (aFirst ? row.b : row.a)();
            QStringList changedHere;
            for (const auto &[p, was] : asRead) {
                bool kept = false;
                for (const auto &e : gColHPDs)
                    kept = kept || (e.item == p && described(*p) == was);
                if (!kept)
                    changedHere << was;
            }
            SaveHPDDatabaseChanges();

            const QStringList expected = aFirst ? row.aFirst : row.bFirst;
            EXPECT_EQ(describedFile(), expected) << qPrintable(describedFile().join(QStringLiteral(" | ")));
            QStringList inMemory;
            for (const auto &e : gColHPDs)
                inMemory << described(*e.item);
            EXPECT_EQ(inMemory, expected) << "memory holds what was written";
            const QByteArray after = fileBytes(UserHPDDatabasePath());
            for (QByteArray kept : before) {
                kept = kept.trimmed();
                if (kept.isEmpty())
                    continue;
                if (expected.contains(describedLine(kept)) && !changedHere.contains(describedLine(kept))) {
                    EXPECT_TRUE(after.contains(kept + "\r\n")) << "kept as the file held it: " << kept.constData();
                }
            }
            const QStringList told = aFirst ? row.toldB : row.toldA;
            if (told.isEmpty()) {
                EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
            } else {
                EXPECT_EQ(shell.messages.size(), 1);
                EXPECT_EQ(shell.messages.value(0).prompt, told.join(QStringLiteral("\r\n\r\n")))
                    << qPrintable(shell.messages.value(0).prompt);
                EXPECT_EQ(shell.messages.value(0).style, MsgInformation);
            }
        }
    }
}

// This copy saves a protector twice in one run: after the first save it holds
// the numbers as the file holds them (7 digits), so the second lands on the
// line the first wrote, unless another copy changed that line in between,
// which is told.
TEST_F(TwoCopiesTest, ASecondSaveLandsOnTheLineTheFirstWroteUnlessAnotherCopyChangedIt)
{
    struct Case {
        const char *what;
        std::function<void()> between;   // another copy's change, saved between this copy's saves
        QStringList file;
        QStringList told;
    };
    const QString keptApart = QStringLiteral(
        "The protector \"Plug B\" was changed or removed by another copy of CorvexPro since this one read it, so "
        "this copy's changes were made to no protector of the database: this copy's version is kept as a protector "
        "of its own, named \"Plug B\". Delete the protectors that are not wanted.");
    const QString heldTwice = QStringLiteral(
        "Another copy of CorvexPro saved the database since this one read it, and it now holds more than one "
        "protector named \"Plug B\": all are kept. Rename or delete the ones that are not wanted.");
    const Case cases[] = {
        // Described to 6 digits: the file's own digits are looked at below.
        {"no other copy", {}, {"Plug B 27.1235/1.23457e+06/22", "Muff B 30/0/0"}, {}},
        {"another copy changes it in between", [] { protector("Plug B")->SNR = 26; },
         {"Plug B 27.1235/26/0", "Muff B 30/0/0", "Plug B 27.1235/1.23457e+06/22"},
         {keptApart + QStringLiteral("\r\n\r\n") + heldTwice}},
        {"another copy changes another protector in between", [] { protector("Muff B")->SNR = 26; },
         {"Plug B 27.1235/1.23457e+06/22", "Muff B 30/26/0"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(writeDatabase({"Plug B,0,27.1234567" + line("", 0).mid(4), line("Muff B", 30)}));
        ASSERT_TRUE(LoadHPDDatabase(true));
        shell.messages.clear();
        protector("Plug B")->SNR = 1234567.8f;   // as typed: more digits than a save writes
        SaveHPDDatabaseChanges();
        EXPECT_TRUE(fileBytes(UserHPDDatabasePath()).startsWith("Plug B,0,27.12346,"));
        EXPECT_TRUE(fileBytes(UserHPDDatabasePath()).contains(",1,1234568,"));
        if (c.between) {
            ASSERT_NO_FATAL_FAILURE(saveInACopy(c.between));
        }
        protector("Plug B")->NRR = 22;
        SaveHPDDatabaseChanges();
        EXPECT_EQ(describedFile(), c.file) << qPrintable(describedFile().join(QStringLiteral(" | ")));
        QStringList told;
        for (const auto &m : shell.messages)
            told << m.prompt;
        EXPECT_EQ(told, c.told);
    }
}

// Two copies save at the same moment, round after round: each changes a value
// of a protector of its own, adds one and deletes the one it added the round
// before. The saves take turns, so every round keeps both copies' changes.
TEST_F(TwoCopiesTest, SavingTheDatabaseAtTheSameMoment)
{
    constexpr int kRounds = 25;
    ASSERT_NO_FATAL_FAILURE(writeDatabase({line("Kept A", 20), line("Kept B", 20)}));
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const auto change = [round](int copy) {
            return [copy, round] {
                const char *mine = copy == 0 ? "A" : "B";
                if (!LoadHPDDatabase(true))
                    throw AppError(ErrInvalidCall, QStringLiteral("the database does not load"));
                const std::shared_ptr<clsHP> p = protector(copy == 0 ? "Kept A" : "Kept B");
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
                                       QStringLiteral("Kept A 20/%1/0").arg(value),
                                       QStringLiteral("Kept B 20/0/%1").arg(value)}))
            << qPrintable(inFile.join(QStringLiteral(" | ")));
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
// only when the other holds the lock past the wait: a copy of this program, or
// an older one (its lock a QLockFile), or a copy another user runs, whatever
// that user's umask: the lock it holds is one this user can read.
TEST(SaveLockTest, ALockHeldPastTheWaitIsNamed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    const QString lockFile = file + QStringLiteral(".lock");
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    enum class Other { ThisProgram, AnOlderCopy, AnotherUser };
    for (const Other kind : {Other::ThisProgram, Other::AnOlderCopy, Other::AnotherUser}) {
        SCOPED_TRACE(kind == Other::ThisProgram ? "this program" : kind == Other::AnOlderCopy ? "an older copy" : "another user");
        std::optional<OtherCopyLock> other;
        std::optional<QLockFile> older;
        if (kind == Other::AnOlderCopy) {
            older.emplace(lockFile);
            ASSERT_TRUE(older->tryLock(0));
        } else {
            const mode_t umask = ::umask(kind == Other::AnotherUser ? 077 : 022);
            other.emplace(file);
            ::umask(umask);
            ASSERT_TRUE(other->taken());
            // An older copy reads it as the lock of a copy that runs, and waits.
            qint64 pid = 0;
            QString host, program;
            EXPECT_TRUE(QLockFile(lockFile).getLockInfo(&pid, &host, &program));
            EXPECT_EQ(pid, qint64(::getpid()));
            EXPECT_EQ(host, QSysInfo::machineHostName());
            EXPECT_FALSE(QLockFile(lockFile).tryLock(0));
        }
        {
            std::optional<OrdinaryUser> user;
            if (kind == Other::AnotherUser) {
                OrdinaryUser::LetOthersThrough(lockFile);
                ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
                user.emplace();
                ASSERT_TRUE(user->holds()) << "root could not run as another user";
            }
            SaveLock lock(file);
            try {
                lock.take(std::chrono::milliseconds(300));
                ADD_FAILURE() << "the lock was taken";
            } catch (const AppError &e) {
                EXPECT_EQ(e.text().toStdString(),
                          "75: Another copy of CorvexPro is saving this file and has not finished: " + file.toStdString());
            }
        }
        EXPECT_TRUE(QFileInfo::exists(lockFile));
        if (older)
            older->unlock();
        other.reset();
        SaveLock lock(file);
        lock.take(std::chrono::milliseconds(300));
        EXPECT_TRUE(QFileInfo::exists(lockFile));
        lock.release();
        EXPECT_FALSE(QFileInfo::exists(lockFile));
    }
    ResetBranding();
}

// An empty file of the lock's name is no lock of the program, which writes its
// locks whole: one a writer holds is waited for, however old it looks, and
// once no writer holds it the save stops, naming it; it stays as it was.
TEST(SaveLockTest, AnEmptyLockIsNeverTakenForOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    const QString file = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    const QString lock = file + QStringLiteral(".lock");
    const auto tried = [&file] {
        SaveLock taken(file);
        try {
            taken.take(std::chrono::milliseconds(300));
        } catch (const AppError &e) {
            return e.text().toStdString();
        }
        return std::string("taken");
    };
    QFile held(lock);
    ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(held.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    EXPECT_EQ(tried(), "75: Another copy of CorvexPro is saving this file and has not finished: " + file.toStdString());
    EXPECT_TRUE(QFileInfo::exists(lock));
    held.close();
    EXPECT_EQ(tried(), "75: The file was not saved: " + lock.toStdString()
                           + " stands beside it and is not a lock of CorvexPro, and a save would take its place. Move or "
                             "rename it, then save again.");
    EXPECT_TRUE(QFileInfo(lock).isFile());
    EXPECT_EQ(QFileInfo(lock).size(), 0);
    ResetBranding();
}

namespace {

// The entries of `folder`, by name.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// A save that finds another copy's lock makes its own (writes it and flushes it
// to the disk) on its first try, then only once the other let it go: looking
// at the other's lock while it waits writes nothing, and leaves the other's lock
// and the folder as they were. So does a save run off the main thread.
TEST(SaveLockTest, AWaitWritesNoLockWhileAnotherCopyHoldsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    const QString file = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    const QByteArray lockFile = QFile::encodeName(file + QStringLiteral(".lock"));
    const std::string heldText =
        "75: Another copy of CorvexPro is saving this file and has not finished: " + file.toStdString();
    SetSaveLockWait(std::chrono::milliseconds(300));
    for (const bool runHolding : {false, true}) {
        SCOPED_TRACE(runHolding ? "a save run off the main thread" : "a lock taken");
        std::optional<OtherCopyLock> other(std::in_place, file);
        ASSERT_TRUE(other->taken());
        struct stat before {};
        ASSERT_EQ(::stat(lockFile.constData(), &before), 0);
        const int beforeWritten = SaveLocksWritten();
        SaveLock lock(file);
        try {
            if (runHolding)
                lock.runHolding([] { ADD_FAILURE() << "ran without the lock"; });
            else
                lock.take();
            ADD_FAILURE() << "the lock was taken";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text().toStdString(), heldText);
        }
        // Its first try wrote one lock; the wait since wrote none.
        EXPECT_EQ(SaveLocksWritten() - beforeWritten, 1) << "locks written while the other copy held its lock";
        struct stat after {};
        ASSERT_EQ(::stat(lockFile.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("hpd_hml_db.txt.lock")});

        // Let go meanwhile, it is taken: the save's own lock then.
        other->releaseAfter(std::chrono::milliseconds(200));
        SetSaveLockWait(std::chrono::seconds(20));
        bool ran = false;
        lock.runHolding([&] {
            ran = true;
            qint64 pid = 0;
            EXPECT_TRUE(QLockFile(QFile::decodeName(lockFile)).getLockInfo(&pid, nullptr, nullptr));
            EXPECT_EQ(pid, qint64(::getpid()));
        });
        EXPECT_TRUE(ran);
        EXPECT_FALSE(other->held());
        EXPECT_EQ(entriesOf(folder.path()), QStringList());
        SetSaveLockWait(std::chrono::milliseconds(300));
    }
    SetSaveLockWait({});
    ResetBranding();
}

// Where a lock is made by its name (a file system without unnamed files),
// another copy may open it, and take the system's lock on it, before its writer
// does. Then the writer removes what it made, and tries again: a lock is only
// ever the program's while its writer holds it, so that no copy takes it for
// left behind while the writer saves. What stands in its place meanwhile stays.
TEST(SaveLockTest, ALockMadeByItsNameIsHeldByItsWriterOrNotKept)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
    const QString file = folder.filePath(QStringLiteral("hpd_hml_db.txt"));
    const QString lockFile = file + QStringLiteral(".lock");
    const QByteArray lockName = QFile::encodeName(lockFile);
    const QString moved = folder.filePath(QStringLiteral("moved"));
    enum class Then { Taken, NotTaken, NamedAndKept };
    struct Case {
        const char *what;
        int looks;            // how many of the writer's locks another copy looks at first
        bool replaced;        // and puts a file of its own in its place
        Then then;
    };
    const Case cases[] = {
        {"no other copy looks", 0, false, Then::Taken},
        {"another copy looks at its first lock", 1, false, Then::Taken},
        {"another copy looks at every lock it makes", 1000, false, Then::NotTaken},
        {"another file put in its place", 1, true, Then::NamedAndKept},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> looking;
        SetSaveLocksMadeByName([&](const QString &made) {
            if (int(looking.size()) >= c.looks)
                return;
            // Another copy's look: it opens the new file and holds the system's lock on it.
            const int fd = ::open(QFile::encodeName(made).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            looking.push_back(fd);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            if (c.replaced) {
                ASSERT_EQ(::rename(QFile::encodeName(made).constData(), QFile::encodeName(moved).constData()), 0);
                QFile own(made);
                ASSERT_TRUE(own.open(QIODevice::WriteOnly));
                own.write("my notes\n");
            }
        });
        std::optional<std::string> error;
        bool taken = false;
        SaveLock lock(file);
        try {
            taken = lock.tryTake();
        } catch (const AppError &e) {
            error = e.text().toStdString();
        }
        SetSaveLocksMadeByName({});
        // The other copy's looks end: an empty file, young, is left to its writer.
        for (const int fd : looking)
            ::close(fd);
        switch (c.then) {
        case Then::Taken: {
            ASSERT_TRUE(taken);
            // Its writer holds it, whoever looked...
            const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the writer does not hold its lock";
            ::close(fd);
            qint64 pid = 0;
            EXPECT_TRUE(QLockFile(lockFile).getLockInfo(&pid, nullptr, nullptr));
            EXPECT_EQ(pid, qint64(::getpid()));
            // ... so that however old it looks, no copy takes it over.
            QFile aged(lockFile);
            ASSERT_TRUE(aged.open(QIODevice::ReadWrite));
            ASSERT_TRUE(aged.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
            aged.close();
            SaveLock second(file);
            EXPECT_FALSE(second.tryTake()) << "another copy took the lock over";
            lock.release();
            EXPECT_EQ(entriesOf(folder.path()), QStringList());
            break;
        }
        case Then::NotTaken:
            EXPECT_FALSE(error) << *error;
            EXPECT_FALSE(taken);
            EXPECT_EQ(entriesOf(folder.path()), QStringList()) << "what the writer made is left";
            break;
        case Then::NamedAndKept: {
            EXPECT_FALSE(taken);
            EXPECT_EQ(error, "75: The file was not saved: " + lockFile.toStdString()
                                 + " stands beside it and is not a lock of CorvexPro, and a save would take its "
                                   "place. Move or rename it, then save again.");
            QFile own(lockFile);
            ASSERT_TRUE(own.open(QIODevice::ReadOnly));
            EXPECT_EQ(own.readAll(), QByteArray("my notes\n"));
            QFile::remove(lockFile);
            QFile::remove(moved);
            break;
        }
        }
    }
    ResetBranding();
}

// The tests above that fork, in a fresh process of this program.
TEST(TwoCopies, RunInAProcessOfTheirOwn)
{
    forkedcopies::RunForkingTests(QStringLiteral("TwoCopiesTest.*"), 5);
}
