// A data file two copies of the program keep open: a save never writes over
// what another copy (or another program) saved since this copy read or last
// wrote the file, unless the user chose to. A change of bytes is what counts:
// a file touched, or changed and changed back, is the file this copy knows; one
// deleted is made again. Two copies saving at the same moment, each a process
// of its own, take turns, and the later one finds the earlier one's change.

#include "AcquisitionTesting.h"

#include "DurableFile.h"
#include "ForkedCopies.h"
#include "SaveLock.h"

#include <QDateTime>
#include <QLockFile>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace acqtest;

namespace {

// The logs' exposure times in a data file's text: "Press line 8, Grinding bay 2".
QString exposureTimes(const QByteArray &text)
{
    return QStringLiteral("Press line %1, Grinding bay %2")
        .arg(exposureTimeIn(text, QStringLiteral("Press line")), exposureTimeIn(text, QStringLiteral("Grinding bay")));
}

// The number of the error a save raised (0: none).
qint64 saveError(clsFile &file, clsFile::ChangedOnDisk changed = clsFile::ChangedOnDisk::Refuse)
{
    try {
        file.FileSave(changed);
    } catch (const AppError &e) {
        return e.number();
    }
    return 0;
}

class ChangedOnDiskTest : public AcquisitionTest {
public:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        Options().RecalcOnOpen = false;
    }
    // The site's data file: two logs of eight hours' exposure.
    QString writeSite(int intervals = 3)
    {
        clsFile file;
        file.FileName = path(QStringLiteral("site.xml"));
        file.InstrumentDatas.add(makeDataSet(QStringLiteral("Fabrication shop"), QStringLiteral("TK221"),
                                             {makeLog(0, QStringLiteral("Press line"), intervals),
                                              makeLog(0, QStringLiteral("Grinding bay"), intervals)}));
        file.FileSave();
        return file.FileName;
    }
    // A copy of the program with the file open and its intervals in.
    std::shared_ptr<clsFile> copyWithFileOpen(const QString &p)
    {
        std::shared_ptr<clsFile> file = open(p);
        EXPECT_FALSE(file->InstrumentDatas.isEmpty()) << "the file did not open";
        loadIntervals(*file);
        return file;
    }
    // Another copy opens the file, gives Grinding bay `hours` and saves.
    void otherCopySaves(const QString &p, float hours)
    {
        const std::shared_ptr<clsFile> other = copyWithFileOpen(p);
        giveExposureTime(*other, QStringLiteral("Grinding bay"), hours);
        other->FileSave();
    }
};

// This copy opens the file and saves a change of its own; then the file on disk
// goes through what a row says, and this copy saves another change. Only a file
// whose bytes are no longer those this copy wrote refuses the save, leaving the
// file on disk as it found it and this copy's change to be saved.
TEST_F(ChangedOnDiskTest, ASaveRefusesOnlyAFileWhoseBytesChanged)
{
    using Disturb = std::function<void(ChangedOnDiskTest &, clsFile &, const QString &)>;
    const auto rewrite = [](const QString &p, const QByteArray &bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const struct Row {
        const char *what;
        Disturb disturb;
        bool refused;
    } rows[] = {
        {"another copy saved a change",
         [](ChangedOnDiskTest &t, clsFile &, const QString &p) { t.otherCopySaves(p, 2); }, true},
        {"another program changed a byte, the size the same",
         [&](ChangedOnDiskTest &, clsFile &, const QString &p) {
             QByteArray bytes = readFile(p);
             const qsizetype at = bytes.lastIndexOf("<sl>8</sl>");
             ASSERT_GE(at, 0);
             bytes[at + 4] = '9';
             rewrite(p, bytes);
         },
         true},
        {"written again as it was, its time another",
         [&](ChangedOnDiskTest &, clsFile &, const QString &p) {
             rewrite(p, readFile(p));
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
             ASSERT_TRUE(f.setFileTime(later, QFileDevice::FileModificationTime));
         },
         false},
        {"changed and changed back",
         [&](ChangedOnDiskTest &t, clsFile &, const QString &p) {
             const QByteArray before = readFile(p);
             t.otherCopySaves(p, 2);
             rewrite(p, before);
         },
         false},
        {"deleted: saved anew", [](ChangedOnDiskTest &, clsFile &, const QString &p) { ASSERT_TRUE(QFile::remove(p)); },
         false},
        {"renamed by this copy", [](ChangedOnDiskTest &, clsFile &mine, const QString &) {
             mine.RenameFile(QStringLiteral("renamed.xml"));
         },
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString p = writeSite();
        QFile::remove(path(QStringLiteral("renamed.xml")));
        const std::shared_ptr<clsFile> mine = copyWithFileOpen(p);
        giveExposureTime(*mine, QStringLiteral("Press line"), 4);
        ASSERT_EQ(saveError(*mine), 0) << "a file this copy read is its own";
        ASSERT_EQ(saveError(*mine), 0) << "a file this copy wrote is its own";
        ASSERT_NO_FATAL_FAILURE(row.disturb(*this, *mine, p));
        const QByteArray found = readFile(mine->FileName);

        giveExposureTime(*mine, QStringLiteral("Press line"), 6);
        const qint64 error = saveError(*mine);
        const QByteArray after = readFile(mine->FileName);
        if (row.refused) {
            EXPECT_EQ(error, ErrChangedOnDisk);
            EXPECT_EQ(after, found) << "the file is as the other hand left it";
            EXPECT_TRUE(mine->IsChanged());
            EXPECT_FALSE(QFileInfo::exists(p + QStringLiteral(".lock")));
        } else {
            EXPECT_EQ(error, 0);
            EXPECT_EQ(exposureTimes(after), QStringLiteral("Press line 6, Grinding bay 8"));
            EXPECT_FALSE(mine->IsChanged());
        }
    }
}

// What a refused save found is saved over only by the user's choice, and only
// that: the file changed again since is refused again. A refusal takes nothing
// for this copy's own: the next plain save is refused too.
TEST_F(ChangedOnDiskTest, TheUsersChoiceSavesOverTheChangeItWasAskedAbout)
{
    const QString p = writeSite();
    const std::shared_ptr<clsFile> mine = copyWithFileOpen(p);
    otherCopySaves(p, 2);
    giveExposureTime(*mine, QStringLiteral("Press line"), 4);

    try {
        mine->FileSave();
        ADD_FAILURE() << "saved over the other copy's change";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrChangedOnDisk);
        EXPECT_EQ(e.text(), p + QStringLiteral(" was changed on disk, by another copy of CorvexPro or another "
                                               "program, since this copy opened or last saved it: it was not saved "
                                               "over, so those changes are kept."));
    }
    EXPECT_EQ(saveError(*mine), ErrChangedOnDisk) << "cancelled: the file on disk is still not this copy's";
    EXPECT_EQ(exposureTimes(readFile(p)), QStringLiteral("Press line 8, Grinding bay 2"));

    // Changed once more before the choice was carried out: asked about again.
    otherCopySaves(p, 3);
    EXPECT_EQ(saveError(*mine, clsFile::ChangedOnDisk::SaveOver), ErrChangedOnDisk);
    EXPECT_EQ(exposureTimes(readFile(p)), QStringLiteral("Press line 8, Grinding bay 3"));

    EXPECT_EQ(saveError(*mine, clsFile::ChangedOnDisk::SaveOver), 0);
    EXPECT_EQ(exposureTimes(readFile(p)), QStringLiteral("Press line 4, Grinding bay 8"));
    EXPECT_FALSE(mine->IsChanged());
    // Saved over, the file is this copy's again.
    giveExposureTime(*mine, QStringLiteral("Press line"), 5);
    EXPECT_EQ(saveError(*mine), 0);
    EXPECT_EQ(exposureTimes(readFile(p)), QStringLiteral("Press line 5, Grinding bay 8"));
}

// Save As onto another name writes over what is there (the Save dialog asked
// about that file), and the file is then the one under the new name; under its
// own name it looks at the file as File > Save does.
TEST_F(ChangedOnDiskTest, SaveAsLooksOnlyAtTheFilesOwnName)
{
    const QString p = writeSite();
    const QString elsewhere = path(QStringLiteral("elsewhere.xml"));
    ASSERT_TRUE(QFile::copy(p, elsewhere));
    const std::shared_ptr<clsFile> mine = copyWithFileOpen(p);
    otherCopySaves(p, 2);
    giveExposureTime(*mine, QStringLiteral("Press line"), 4);

    mine->FileName = QDir(dir.path()).filePath(QStringLiteral("./site.xml"));
    EXPECT_EQ(saveError(*mine), ErrChangedOnDisk) << "the same file under another spelling";
    mine->FileName = elsewhere;
    EXPECT_EQ(saveError(*mine), 0);
    EXPECT_EQ(exposureTimes(readFile(elsewhere)), QStringLiteral("Press line 4, Grinding bay 8"));
    EXPECT_EQ(exposureTimes(readFile(p)), QStringLiteral("Press line 8, Grinding bay 2"));

    otherCopySaves(elsewhere, 3);
    giveExposureTime(*mine, QStringLiteral("Press line"), 5);
    EXPECT_EQ(saveError(*mine), ErrChangedOnDisk);
}

// Every reader leaves the bytes it read as the file this copy knows: a file of
// any format, unchanged on disk, is saved under its own name without a question.
TEST_F(ChangedOnDiskTest, EveryReaderKnowsTheBytesItRead)
{
    const struct {
        const char *corpus;
        const char *name;
    } kinds[] = {{"xml_file", "kind.xml"},       {"comma_file", "kind.csv"}, {"sound_file", "kind.hw2"},
                 {"machine_log", "kind.log"},    {"project_file", "kind.hwp"}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const QDir corpus(QStringLiteral(TEST_DATA_DIR "/../../fuzz/corpus/") + QLatin1String(kind.corpus));
        bool saved = false;
        for (const QString &seed : corpus.entryList(QDir::Files, QDir::Name)) {
            bool ok = false;
            const std::shared_ptr<clsFile> file =
                open(writeFile(QLatin1String(kind.name), readFile(corpus.filePath(seed))), &ok);
            if (!ok || file->InstrumentDatas.isEmpty())
                continue;
            loadIntervals(*file);
            if (!file->UnsavableText().isEmpty())
                continue;
            file->MarkChanged();
            EXPECT_EQ(saveError(*file), 0) << "read from " << seed.toStdString();
            saved = true;
            break;
        }
        EXPECT_TRUE(saved) << "no seed of " << kind.corpus << " opens";
    }
}

// A data file's save waits for another copy's lock as the program's other
// saves do: the window says that it waits, and once a save of the same quit has
// given up waiting, it waits no more; either way it then says so, naming the
// file, and writes nothing.
TEST_F(ChangedOnDiskTest, ASaveWaitsForAnotherCopysLockAsTheOtherSavesDo)
{
    const QString p = writeSite(0);
    const QString settings = path(QStringLiteral("settings.ini"));
    const std::shared_ptr<clsFile> file = copyWithFileOpen(p);
    giveExposureTime(*file, QStringLiteral("Grinding bay"), 2);
    const QByteArray before = readFile(p);
    QLockFile fileHeld(p + QStringLiteral(".lock")), settingsHeld(settings + QStringLiteral(".lock"));
    ASSERT_TRUE(fileHeld.tryLock(0));
    ASSERT_TRUE(settingsHeld.tryLock(0));
    SetSaveLockWait(std::chrono::milliseconds(300));
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "in a quit whose settings gave up waiting" : "on its own");
        shell.waits.clear();
        std::optional<OneWaitForOtherCopies> quit;
        QStringList waited = {p, QString()};
        if (quitting) {
            quit.emplace();
            SaveLock lock(settings);
            EXPECT_THROW(lock.take(), AppError);
            waited = {settings, QString()};
        }
        EXPECT_EQ(saveError(*file), qint64(ErrPathFileAccess));
        EXPECT_EQ(shell.waits, waited);
        EXPECT_EQ(readFile(p), before);
    }
    SetSaveLockWait({});
    fileHeld.unlock();
    EXPECT_EQ(saveError(*file), 0) << "saved once the other copy let go";
}

// ---------------------------------------------------------------------------
// Two copies, each a process of its own

using namespace forkedcopies;

class DataFileCopiesTest : public ChangedOnDiskTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kForkingChild))
            GTEST_SKIP() << "runs in a process of its own, started by DataFileCopies.RunInAProcessOfTheirOwn";
        ChangedOnDiskTest::SetUp();
        shared = makeShared();
        ASSERT_NE(shared, nullptr);
    }
    void TearDown() override
    {
        if (!qEnvironmentVariableIsSet(kForkingChild))
            return;
        releaseShared(shared);
        ChangedOnDiskTest::TearDown();
    }
    Shared *shared = nullptr;
};

// What a copy's save came to.
enum Outcome { NotSaved = 0, Saved = 1, Refused = 2 };

// Both copies open the file, each gives its own log a new exposure time, and
// both save at the same moment, round after round (the copies run their work on
// a thread of their own, so nothing waits on an event loop fork shared). The
// saves take turns: one goes through, and the other finds its change and is
// refused (its user is then asked), so the file always holds the first save's
// change and never loses it to the second save.
TEST_F(DataFileCopiesTest, SavingOneDataFileAtTheSameMoment)
{
    constexpr int kRounds = 20;
    // Logs without intervals: a copy opens them without the background worker.
    const QString p = writeSite(0);
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        const QByteArray before = readFile(p);
        // Each round's value is new to both logs: a save that changes no byte
        // changes nothing for the other copy to find.
        const float hours = 1.0f + 0.25f * float(round);
        const auto copy = [&, hours](int number) {
            const QString log = number == 0 ? QStringLiteral("Press line") : QStringLiteral("Grinding bay");
            auto file = std::make_shared<clsFile>();
            return CopyWork{[=] {
                                file->FileName = p;
                                if (!file->FileOpen())
                                    throw AppError(ErrInvalidCall, QStringLiteral("the file does not open"));
                                giveExposureTime(*file, log, hours);
                            },
                            [=] {
                                try {
                                    file->FileSave();
                                    shared->outcome[number] = Saved;
                                } catch (const AppError &e) {
                                    if (e.number() != ErrChangedOnDisk)
                                        throw;
                                    shared->outcome[number] = Refused;
                                }
                            }};
        };
        ASSERT_NO_FATAL_FAILURE(saveBothAtOnce(shared, {copy(0), copy(1)}, true));
        const int outcomes[] = {shared->outcome[0].load(), shared->outcome[1].load()};
        ASSERT_TRUE((outcomes[0] == Saved && outcomes[1] == Refused)
                    || (outcomes[0] == Refused && outcomes[1] == Saved))
            << "outcomes " << outcomes[0] << " and " << outcomes[1];
        const int saved = outcomes[0] == Saved ? 0 : 1;
        const QString value = QString::number(hours);
        const QString previous[] = {exposureTimeIn(before, QStringLiteral("Press line")),
                                    exposureTimeIn(before, QStringLiteral("Grinding bay"))};
        EXPECT_EQ(exposureTimes(readFile(p)),
                  saved == 0 ? QStringLiteral("Press line %1, Grinding bay %2").arg(value, previous[1])
                             : QStringLiteral("Press line %1, Grinding bay %2").arg(previous[0], value));
        EXPECT_FALSE(QFileInfo::exists(p + QStringLiteral(".lock")));
    }
}

// The other copy's save stops (as by Ctrl+Z) as it flushes the new file, its
// lock held, until it is let go on.
int stopAtTheDataFlush(int fd, bool folder)
{
    if (!folder)
        ::raise(SIGSTOP);
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

// Another copy opens the file by `p`, gives Press line `hours` and saves: its
// process, once its save has stopped in the middle (its lock held). It saves on
// a thread of its own: nothing waits on an event loop fork shared.
pid_t otherCopyStoppedInItsSave(const QString &p, float hours)
{
    const pid_t other = ::fork();
    if (other == 0) {
        std::thread work([&] {
            try {
                clsFile theirs;
                theirs.FileName = p;
                if (theirs.FileOpen()) {
                    giveExposureTime(theirs, QStringLiteral("Press line"), hours);
                    SetDiskSyncCall(stopAtTheDataFlush);
                    theirs.FileSave();
                    ::_exit(0);
                }
            } catch (...) {
            }
            ::_exit(3);
        });
        work.join();
        ::_exit(4);
    }
    int status = 0;
    if (other < 0 || ::waitpid(other, &status, WUNTRACED) != other || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "the other copy did not reach its flush";
        if (other > 0)
            ::kill(other, SIGKILL);
        return -1;
    }
    return other;
}

// Lets a stopped copy go on after `delay`, from another thread.
std::thread letGoOnAfter(pid_t other, std::chrono::milliseconds delay)
{
    return std::thread([other, delay] {
        std::this_thread::sleep_for(delay);
        ::kill(other, SIGCONT);
    });
}

const QString kNotFinished = QStringLiteral("75: Another copy of CorvexPro is saving this file and has not finished: ");

// Two copies that opened one data file, one through a link to it and the other
// by the file's own name, take one lock: while the other copy is stopped in the
// middle of its save, this copy's save waits for it and gives up, naming the
// file as this copy opened it, and writes nothing; once the other's save has
// gone through, this copy's finds its change. The link stays a link.
TEST_F(DataFileCopiesTest, CopiesThatOpenedOneFileThroughALinkAndByItsNameTakeTurns)
{
    const QString p = writeSite(0);
    const QString link = path(QStringLiteral("link to site.xml"));
    ASSERT_TRUE(QFile::link(p, link));
    const struct {
        const char *what;
        QString other;
        QString mine;
    } cases[] = {
        {"the other copy through the link", link, p},
        {"this copy through the link", p, link},
    };
    SetSaveLockWait(std::chrono::milliseconds(300));
    float hours = 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        hours += 1;
        // This copy's change, made first: the fork copies a process whose open
        // has ended.
        const std::shared_ptr<clsFile> mine = copyWithFileOpen(c.mine);
        giveExposureTime(*mine, QStringLiteral("Grinding bay"), hours);
        const QByteArray before = readFile(p);
        const pid_t other = otherCopyStoppedInItsSave(c.other, hours);
        ASSERT_GT(other, 0);

        try {
            mine->FileSave();
            ADD_FAILURE() << "saved while the other copy was saving";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), kNotFinished + QDir::toNativeSeparators(c.mine));
        }
        EXPECT_EQ(readFile(p), before);

        ::kill(other, SIGCONT);
        EXPECT_TRUE(copyEndedWell(other, std::chrono::seconds(30))) << "the other copy's save did not go through";
        EXPECT_EQ(exposureTimeIn(readFile(p), QStringLiteral("Press line")), QString::number(hours));
        EXPECT_EQ(saveError(*mine), qint64(ErrChangedOnDisk));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
    SetSaveLockWait({});
}

// The saves of one quit share one wait for other copies, and only the time
// they spend waiting counts: the first save waits a while for a copy that is
// saving the same file, and is asked about the change it finds; the user takes
// longer over that question than the whole wait; the next save still waits
// for what is left, and finds the other copy's change in turn. A save after
// them waits no longer than the rest before it gives up.
TEST_F(DataFileCopiesTest, AQuitsOneWaitDoesNotCountTheTimeSpentOnQuestions)
{
    // A wait afresh lasts the whole wait; what is left lasts the wait less two of
    // the other copy's saves: far enough apart for a slow machine's own time.
    constexpr std::chrono::milliseconds kWait{3000}, kOtherSaves{800}, kQuestion{3100};
    QString names[3];
    std::shared_ptr<clsFile> mine[3];
    for (int n = 0; n < 3; ++n) {
        names[n] = writeSite(0);
        const QString name = path(QStringLiteral("site %1.xml").arg(n + 1));
        ASSERT_TRUE(QFile::rename(names[n], name));
        names[n] = name;
        mine[n] = copyWithFileOpen(name);
        giveExposureTime(*mine[n], QStringLiteral("Grinding bay"), 5);
    }
    SetSaveLockWait(kWait);
    std::optional<OneWaitForOtherCopies> quit;
    quit.emplace();
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n + 1);
        const pid_t other = otherCopyStoppedInItsSave(names[n], 7);
        ASSERT_GT(other, 0);
        std::thread goOn = letGoOnAfter(other, kOtherSaves);
        const qint64 error = saveError(*mine[n]);
        goOn.join();
        EXPECT_TRUE(copyEndedWell(other, std::chrono::seconds(30)));
        EXPECT_EQ(error, qint64(ErrChangedOnDisk)) << "the save did not wait for the other copy";
        // The user reads the question.
        std::this_thread::sleep_for(kQuestion);
    }
    // What is left of the wait, then no more.
    const pid_t other = otherCopyStoppedInItsSave(names[2], 7);
    ASSERT_GT(other, 0);
    const auto start = std::chrono::steady_clock::now();
    try {
        mine[2]->FileSave();
        ADD_FAILURE() << "saved while the other copy was saving";
    } catch (const AppError &e) {
        EXPECT_EQ(e.text(), kNotFinished + QDir::toNativeSeparators(names[2]));
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, kWait) << "waited afresh";
    ::kill(other, SIGCONT);
    EXPECT_TRUE(copyEndedWell(other, std::chrono::seconds(30)));
    quit.reset();
    SetSaveLockWait({});
}

} // namespace

// The tests above that fork, in a fresh process of this program.
TEST(DataFileCopies, RunInAProcessOfTheirOwn)
{
    RunForkingTests(QStringLiteral("DataFileCopiesTest.*"), 3);
}
