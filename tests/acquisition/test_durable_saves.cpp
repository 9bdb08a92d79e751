// Saves that survive a power loss, a killed program, a full disk and a folder
// that cannot be written: every file the user keeps (a data file, the protector
// database, the settings) reaches the disk before it takes the old one's place,
// and the folder after; whatever stops a save, the file on disk is the whole old
// one or the whole new one, reopens, and a failure says so, naming the file.

#include "AcquisitionTesting.h"

#include "DurableFile.h"
#include "ForkedCopies.h"
#include "OrdinaryUser.h"
#include "OtherCopyLock.h"
#include "SaveLock.h"
#include "basHPD.h"
#include "basRegistry.h"
#include "clsHP.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace acqtest;

namespace {

// What a flush saw: the file or folder flushed, what the file flushed holds, and
// what the target held at that moment.
struct Flush {
    bool folder = false;
    QString path;
    QByteArray bytes;
    QByteArray target;
};

QString gTarget;
std::vector<Flush> gFlushes;
int gFailErrno = 0;        // the flush to fail answers this errno (0: none fails)
bool gFailFolder = false;  // which flush fails: the folder's or the data's

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int recordingSync(int fd, bool folder)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    Flush f;
    f.folder = folder;
    f.path = n > 0 ? QString::fromLocal8Bit(buffer, qsizetype(n)) : QString();
    if (!folder)
        f.bytes = bytesOf(QString::fromStdString(link));   // reaches an unnamed file too
    f.target = bytesOf(gTarget);
    gFlushes.push_back(f);
    if (gFailErrno != 0 && folder == gFailFolder) {
        errno = gFailErrno;
        return -1;
    }
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The files in a folder, hidden ones too.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A small file or a large one: large enough that a save takes a while (so a kill
// lands in the middle of it) and that it does not fit a small disk.
enum class Size { Small, Large };

// The number read from a marker text such as "Site 12" or "Plug 12 3" (the
// word after the prefix), or nothing.
std::optional<int> versionIn(const QString &text, const QString &prefix)
{
    if (!text.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const int v = text.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// One place that writes a file the user keeps. Every version writes different
// text, marked with its number at its start and at its end at least, so that a
// file made of two versions, or cut short, does not read as one.
struct Writer {
    const char *what;
    QString target;
    // Writes the version (1, 2, ...); throws AppError when it fails.
    std::function<void(int version, Size size)> write;
    // Reads the target back with the program's own reader: the version it holds
    // when it reads whole and of one version; otherwise nothing, and why.
    std::function<std::optional<int>(QString *why)> reopen;
};

// The names of files the program reads by their ending: the data files the Open
// dialog lists, the protector database and the settings. A file a save leaves
// behind must not look like one of them.
const QStringList kReadEndings = {QStringLiteral("xml"), QStringLiteral("hwp"), QStringLiteral("log"),
                                  QStringLiteral("hw2"), QStringLiteral("hw4"), QStringLiteral("csv"),
                                  QStringLiteral("hwf"), QStringLiteral("hwo"), QStringLiteral("txt"),
                                  QStringLiteral("ini")};

class DurableSaveTest : public AcquisitionTest {
protected:
    void SetUp() override
    {
        AcquisitionTest::SetUp();
        gFlushes.clear();
        gFailErrno = 0;
        gFailFolder = false;
        OpenSettings()->clear();
    }
    void TearDown() override
    {
        SetDiskSyncCall(nullptr);
        AcquisitionTest::TearDown();
    }

    // A data file at `data`: a large log in the first data set, a second data
    // set after it; the data sets' names carry the version.
    Writer dataFileWriter(const QString &data)
    {
        QDir().mkpath(QFileInfo(data).absolutePath());
        auto files = std::make_shared<std::map<Size, std::shared_ptr<clsFile>>>();
        return {"data file", data,
                [data, files](int version, Size size) {
                    std::shared_ptr<clsFile> &f = (*files)[size];
                    if (!f) {
                        f = std::make_shared<clsFile>();
                        f->FileName = data;
                        f->InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QStringLiteral("1"),
                                                           {makeLog(0, QStringLiteral("Log"), size == Size::Large ? 4000 : 3)}));
                        f->InstrumentDatas.add(
                            makeDataSet(QStringLiteral("End"), QStringLiteral("2"), {makeLog(0, QStringLiteral("Tail"), 2)}));
                    }
                    f->InstrumentDatas.item(1)->NameX = QStringLiteral("Site %1").arg(version);
                    f->InstrumentDatas.item(2)->NameX = QStringLiteral("End %1").arg(version);
                    try {
                        f->FileSave();
                    } catch (const AppError &e) {
                        // A saving copy killed after its rename left a version this
                        // copy did not write: saved over, as its user chooses to.
                        if (e.number() != ErrChangedOnDisk)
                            throw;
                        f->FileSave(clsFile::ChangedOnDisk::SaveOver);
                    }
                },
                [this, data](QString *why) -> std::optional<int> {
                    clsFile f;
                    f.FileName = data;
                    shell.messages.clear();
                    if (!f.FileOpen()) {
                        *why = QStringLiteral("does not open: ")
                            + (shell.messages.isEmpty() ? QString() : shell.messages.back().prompt);
                        return std::nullopt;
                    }
                    if (f.InstrumentDatas.count() != 2) {
                        *why = QStringLiteral("%1 data sets").arg(f.InstrumentDatas.count());
                        return std::nullopt;
                    }
                    const QString first = f.InstrumentDatas.item(1)->NameX;
                    const QString last = f.InstrumentDatas.item(2)->NameX;
                    const auto v = versionIn(first, QStringLiteral("Site "));
                    if (!v || versionIn(last, QStringLiteral("End ")) != v) {
                        *why = QStringLiteral("data sets \"%1\" and \"%2\"").arg(first, last);
                        return std::nullopt;
                    }
                    return v;
                }};
    }

    // Each writer, its file in a folder of its own (the settings in theirs).
    std::vector<Writer> writers()
    {
        std::vector<Writer> list;
        list.push_back(dataFileWriter(path(QStringLiteral("data/survey.xml"))));

        // The protector database: one line a protector, each named with the
        // version and its place, the last one so marked.
        const QString hpd = path(QStringLiteral("hpd/hpd_hml_db.txt"));
        QDir().mkpath(QFileInfo(hpd).absolutePath());
        const auto protectorName = [](int version, int k, int count) {
            return k == count ? QStringLiteral("Plug %1 last").arg(version) : QStringLiteral("Plug %1 %2").arg(version).arg(k);
        };
        list.push_back(
            {"protector database", hpd,
             [hpd, protectorName](int version, Size size) {
                 const int count = size == Size::Large ? 3000 : 2;
                 HPDCollection database;
                 for (int k = 1; k <= count; ++k) {
                     auto hp = std::make_shared<clsHP>();
                     hp->Name = protectorName(version, k, count);
                     database.add(hp, QStringLiteral("~%1").arg(k));
                 }
                 WriteHPDDatabase(database, hpd);
             },
             [hpd, protectorName](QString *why) -> std::optional<int> {
                 HPDCollection database;
                 QString message;
                 if (!ReadHPDDatabase(hpd, database, &message)) {
                     *why = QStringLiteral("does not read: ") + message;
                     return std::nullopt;
                 }
                 const int count = database.count();
                 const auto v = count > 0 ? versionIn(database.item(1)->Name, QStringLiteral("Plug ")) : std::nullopt;
                 for (int k = 1; v && k <= count; ++k)
                     if (database.item(k)->Name != protectorName(*v, k, count)) {
                         *why = QStringLiteral("protector %1 of %2 is \"%3\"").arg(k).arg(count).arg(database.item(k)->Name);
                         return std::nullopt;
                     }
                 if (!v)
                     *why = QStringLiteral("%1 protectors").arg(count);
                 return v;
             }});

        // The settings: one section of many keys, each holding the version, and
        // their count.
        const QString settings = OpenSettings()->fileName();
        QDir().mkpath(QFileInfo(settings).absolutePath());
        const QString section = QStringLiteral("Saves");
        const auto key = [](int k) { return QStringLiteral("Key%1").arg(k, 5, 10, QLatin1Char('0')); };
        list.push_back(
            {"settings", settings,
             [section, key](int version, Size size) {
                 // A section of 2 keys grows to 8000 and stays so: the program
                 // removes no setting, so neither does the writer.
                 const int count = size == Size::Large ? 8000 : 2;
                 const auto store = OpenSettings();
                 for (int k = 1; k <= count; ++k)
                     SaveSetting(*store, section, key(k), QString::number(version));
                 SaveSetting(*store, section, QStringLiteral("Count"), QString::number(count));
                 try {
                     FlushSettings(*store);
                 } catch (const AppError &e) {
                     // After the reason, as every writer gives it, the settings
                     // say that they keep what they could not write; kept for no
                     // later save here.
                     ForgetUnsavedSettings();
                     const QString kept = QStringLiteral("\r\n\r\nThe settings this copy of CorvexPro changed are "
                                                         "kept, and written the next time settings are saved or when "
                                                         "CorvexPro closes.");
                     EXPECT_TRUE(e.description().endsWith(kept)) << e.text().toStdString();
                     throw AppError(e.number(), e.description().chopped(kept.size()));
                 }
             },
             [settings, section, key](QString *why) -> std::optional<int> {
                 // The store keeps what it read of a file, and what a failed save
                 // left unwritten, for the process's life: the file is read as a
                 // copy under a name never read before, as a fresh start would.
                 static int copies = 0;
                 const QString name = gStrRegAppName;
                 gStrRegAppName = name + QStringLiteral("-reopened-%1").arg(++copies);
                 const QString copy = OpenSettings()->fileName();
                 QDir().mkpath(QFileInfo(copy).absolutePath());
                 const bool copied = QFile::copy(settings, copy);
                 const auto store = OpenSettings();
                 gStrRegAppName = name;
                 const auto removeCopy = qScopeGuard([copy] { QDir(QFileInfo(copy).absolutePath()).removeRecursively(); });
                 if (!copied) {
                     *why = QStringLiteral("cannot be copied");
                     return std::nullopt;
                 }
                 const int count = GetSetting(*store, section, QStringLiteral("Count"), QString()).toInt();
                 store->beginGroup(section);
                 const int keys = int(store->childKeys().size());
                 store->endGroup();
                 if (count <= 0 || keys != count + 1) {
                     *why = QStringLiteral("%1 keys, a count of %2").arg(keys).arg(count);
                     return std::nullopt;
                 }
                 const auto v = versionIn(GetSetting(*store, section, key(1), QString()), QString());
                 for (int k = 1; v && k <= count; ++k)
                     if (GetSetting(*store, section, key(k), QString()) != QString::number(*v)) {
                         *why = QStringLiteral("key %1 is \"%2\"").arg(k).arg(GetSetting(*store, section, key(k), QString()));
                         return std::nullopt;
                     }
                 if (!v)
                     *why = QStringLiteral("no version");
                 return v;
             }});
        return list;
    }

    // Writes the version: the error it raised, if any.
    static std::optional<AppError> failureOf(const Writer &w, int version, Size size)
    {
        try {
            w.write(version, size);
        } catch (const AppError &e) {
            return e;
        }
        return std::nullopt;
    }
};

// The message of a failed flush or write, as every writer gives it.
QString flushFailure(int failure, const QString &target)
{
    return failure == ENOSPC ? QStringLiteral("61: Disk full: ") + native(target)
                             : QStringLiteral("75: ") + QString::fromLocal8Bit(std::strerror(failure)) + QStringLiteral(": ")
            + native(target);
}

// What a failed save of version 2 must leave: the old file as it was, nothing
// beside it that was not there before, and version 1 read back.
struct OldFileKept {
    explicit OldFileKept(const Writer &writer)
        : w(writer), before(bytesOf(writer.target)), folder(QFileInfo(writer.target).absolutePath()), files(filesIn(folder))
    {
    }
    void check() const
    {
        EXPECT_EQ(bytesOf(w.target), before);
        EXPECT_EQ(filesIn(folder), files) << "a temporary file was left behind";
        QString why;
        EXPECT_EQ(w.reopen(&why), std::optional<int>(1)) << why.toStdString();
    }
    const Writer &w;
    const QByteArray before;
    const QString folder;
    const QStringList files;
};

} // namespace

TEST_F(DurableSaveTest, TheDataReachesTheDiskBeforeItReplacesTheFileAndTheFolderAfter)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        gTarget = w.target;
        w.write(1, Size::Small);
        const QByteArray before = bytesOf(gTarget);
        ASSERT_FALSE(before.isEmpty());

        SetDiskSyncCall(recordingSync);
        gFlushes.clear();
        w.write(2, Size::Small);
        SetDiskSyncCall(nullptr);
        const QByteArray after = bytesOf(gTarget);
        ASSERT_NE(after, before);

        ASSERT_EQ(gFlushes.size(), 2u);
        // First the new text, in a file of its own beside the target, while the
        // target is still the old file.
        EXPECT_FALSE(gFlushes[0].folder);
        EXPECT_EQ(gFlushes[0].bytes, after);
        EXPECT_EQ(gFlushes[0].target, before);
        EXPECT_TRUE(gFlushes[0].path.startsWith(QFileInfo(gTarget).canonicalPath() + QLatin1Char('/')))
            << gFlushes[0].path.toStdString();
        // Then the folder, the new file in place.
        EXPECT_TRUE(gFlushes[1].folder);
        EXPECT_EQ(gFlushes[1].path, QFileInfo(gTarget).canonicalPath());
        EXPECT_EQ(gFlushes[1].target, after);
    }
}

// The longest the main thread went without running its events while `work`
// ran: the longest gap between the ticks of a 5 ms timer, the work's start and
// end taken for ticks.
qint64 longestStallMs(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(5);
    work();
    return std::max(longest, clock.elapsed() - last);
}

constexpr std::chrono::milliseconds kSlowDisk{500};

int slowDataFlush(int fd, bool folder)
{
    if (!folder)
        std::this_thread::sleep_for(kSlowDisk);
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

// What waits in a save waits off the main thread, the windows running their
// events meanwhile: another copy's lock let go a moment later, and a disk slow
// to flush the new file. The save goes through either way, every writer alike.
TEST_F(DurableSaveTest, ASaveWaitsOnTheDiskOffTheMainThread)
{
    for (const Writer &w : writers()) {
        for (const bool slowFlush : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (slowFlush ? ", a disk slow to flush" : ", another copy's lock"));
            w.write(1, Size::Small);
            std::optional<OtherCopyLock> other;
            if (slowFlush) {
                SetDiskSyncCall(slowDataFlush);
            } else {
                other.emplace(SaveTargetPath(w.target));
                ASSERT_TRUE(other->taken());
                other->releaseAfter(kSlowDisk);
            }
            QElapsedTimer clock;
            clock.start();
            const qint64 stall = longestStallMs([&] { w.write(2, Size::Small); });
            const qint64 took = clock.elapsed();
            SetDiskSyncCall(nullptr);
            EXPECT_GE(took, kSlowDisk.count() - 50) << "the save did not meet the wait";
            EXPECT_LT(stall, kSlowDisk.count() / 2) << "the main thread waited " << stall << " ms of " << took;
            QString why;
            EXPECT_EQ(w.reopen(&why), std::optional<int>(2)) << why.toStdString();
        }
    }
}

TEST_F(DurableSaveTest, AFlushThatFailsLeavesTheOldFileAndSaysSo)
{
    for (const Writer &w : writers()) {
        for (const int failure : {EIO, ENOSPC}) {
            SCOPED_TRACE(std::string(w.what) + ", " + std::strerror(failure));
            gTarget = w.target;
            w.write(1, Size::Small);
            const QByteArray before = bytesOf(gTarget);
            const QStringList folder = filesIn(QFileInfo(gTarget).absolutePath());

            SetDiskSyncCall(recordingSync);
            gFailErrno = failure;
            gFailFolder = false;
            const std::optional<AppError> error = failureOf(w, 2, Size::Small);
            SetDiskSyncCall(nullptr);
            gFailErrno = 0;
            ASSERT_TRUE(error) << "the failure was not reported";
            // The cause and the file, whichever writer.
            EXPECT_EQ(error->text(), flushFailure(failure, gTarget));
            EXPECT_EQ(bytesOf(gTarget), before);
            EXPECT_EQ(filesIn(QFileInfo(gTarget).absolutePath()), folder) << "a temporary file was left behind";
        }
    }
}

// A data file's save says why it failed, as for a failed write, and the file in
// memory is still to be saved.
TEST_F(DurableSaveTest, AFailedFlushOfADataFileReportsTheCauseAndKeepsTheChanges)
{
    const QString target = path(QStringLiteral("survey.xml"));
    const struct {
        const char *what;
        bool folder;
        int failure;
        QString message;
    } cases[] = {
        {"the data, a disk error", false, EIO, QStringLiteral("75: Input/output error: ") + target},
        {"the data, a full disk", false, ENOSPC, QStringLiteral("61: Disk full: ") + target},
    };
    gTarget = target;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clsFile f;
        f.FileName = target;
        f.InstrumentDatas.add(makeDataSet(QStringLiteral("Site"), QStringLiteral("1"), {makeLog(0, QStringLiteral("Log"), 3)}));
        SetDiskSyncCall(recordingSync);
        gFailErrno = c.failure;
        gFailFolder = c.folder;
        try {
            f.FileSave();
            ADD_FAILURE() << "saved";
        } catch (const AppError &e) {
            EXPECT_EQ(e.text(), c.message);
        }
        SetDiskSyncCall(nullptr);
        gFailErrno = 0;
        EXPECT_TRUE(f.IsChanged());
    }
}

// Once the new file has taken the old one's place the save has happened: a
// folder whose flush fails after it leaves every writer's file saved, no error
// raised, and the user told that the file was written but its folder may not
// have reached the disk. A file system that cannot flush folders at all is no
// failure and is not told.
TEST_F(DurableSaveTest, AFolderThatCannotBeFlushedAfterTheRenameLeavesTheFileSavedAndSaysSo)
{
    const struct {
        int failure;
        bool told;
    } cases[] = {
        {EIO, true}, {ENOSPC, true}, {EINVAL, false}, {EROFS, false},
        {ENOTSUP, false}, {EOPNOTSUPP, false}, {ENOSYS, false},
    };
    int version = 1;
    for (const Writer &w : writers()) {
        gTarget = w.target;
        w.write(version, Size::Small);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(w.what) + ", " + std::strerror(c.failure));
            const QStringList folder = filesIn(QFileInfo(gTarget).absolutePath());
            shell.messages.clear();
            SetDiskSyncCall(recordingSync);
            gFailErrno = c.failure;
            gFailFolder = true;
            const std::optional<AppError> error = failureOf(w, ++version, Size::Small);
            SetDiskSyncCall(nullptr);
            gFailErrno = 0;
            EXPECT_FALSE(error) << "a saved file reported as failed: " << error->text().toStdString();
            const QList<FakeShell::Message> told = shell.messages;
            QString why;
            EXPECT_EQ(w.reopen(&why), std::optional<int>(version)) << why.toStdString();
            EXPECT_EQ(filesIn(QFileInfo(gTarget).absolutePath()), folder) << "a temporary file was left behind";
            if (c.told) {
                ASSERT_EQ(told.size(), 1);
                EXPECT_EQ(told[0].prompt,
                          native(gTarget) + QStringLiteral(" was saved, but its folder could not be flushed to the disk (")
                              + QString::fromLocal8Bit(std::strerror(c.failure))
                              + QStringLiteral("): should the computer lose power before the system writes the folder "
                                               "out, the file may go back to its previous version."));
                EXPECT_EQ(told[0].style, MsgExclamation);
            } else {
                EXPECT_TRUE(told.isEmpty()) << told[0].prompt.toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A program killed while it saves

namespace {

// What a saving child has done, in memory its parent reads: the version whose
// save it began last and the last one whose save returned (before it began one:
// the version before its first).
struct SaveProgress {
    std::atomic<int> started;
    std::atomic<int> saved;
    char failure[512];
};

// The file as a kill left it, and what the child had done by then.
struct AfterKill {
    QByteArray bytes;
    int first = 0;      // the child's first version
    int started = 0;
    int saved = 0;
    std::chrono::microseconds delay{};

    bool began() const { return started >= first; }
    bool interrupted() const { return began() && started != saved; }
    // The versions the file may hold: the last the child saved (or, when it saved
    // none, what the file held before it), or the one it was saving.
    bool holds(int version, int before) const
    {
        const int old = saved >= first ? saved : before;
        return version == old || (began() && version == started);
    }
};

int threadsOfThisProcess()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The threads of this process once those ending have gone: a save's writing
// thread is waited for, but on a loaded machine it may still be leaving the
// system's list for a while after.
int threadsOnceEndedThreadsHaveGone()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int threads = threadsOfThisProcess();
    while (threads > 1 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        threads = threadsOfThisProcess();
    }
    return threads;
}

// Waits until a saving child has begun its first save (a loaded machine may
// not run it for a while after the fork); false when it has not within seconds.
bool waitUntilItBegins(const SaveProgress *progress, int first)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (progress->started < first) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// Starts a child, a copy of this process, that saves versions from `first` on,
// each whole file in turn, until it is killed (or, with `once`, saves one and
// ends). A failed save ends it with its message in `progress`.
pid_t startSaving(const Writer &w, SaveProgress *progress, int first, bool once)
{
    progress->started = first - 1;
    progress->saved = first - 1;
    progress->failure[0] = '\0';
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only this thread, and no test machinery, runs here; it never
    // returns into the test.
    try {
        for (int v = first;; ++v) {
            progress->started = v;
            w.write(v, Size::Large);
            progress->saved = v;
            if (once)
                ::_exit(0);
        }
    } catch (const AppError &e) {
        std::strncpy(progress->failure, e.text().toLocal8Bit().constData(), sizeof progress->failure - 1);
    } catch (...) {
        std::strncpy(progress->failure, "an unknown exception", sizeof progress->failure - 1);
    }
    ::_exit(3);
}

// Waits for a child for at most `limit`; false (the child killed) when it did
// not end by then.
bool waitForChild(pid_t pid, int *status, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid)
            return true;
        if (done < 0 && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, status, 0);
    return false;
}

} // namespace

// Set in the fresh process that runs the kills.
using forkedcopies::kForkingChild;

// A copy of the program saves a large file again and again and is killed at
// moments drawn from a fixed seed, spread over a save or two. After each kill
// the file is the version whose save returned last, or the one that was being
// saved, whole, and it reopens; what the killed saves left behind never looks
// like a file the program reads, and the next save goes through.
//
// The saving copies are made by fork, which copies only the calling thread: a
// lock another thread held would stay held in the copy. So this runs in a
// fresh process of this test program, which has no other thread, started by
// the test after it.
TEST_F(DurableSaveTest, ChildKillsSavesOfEachWriter)
{
    if (!qEnvironmentVariableIsSet(kForkingChild))
        GTEST_SKIP() << "runs as a child of AProgramKilledWhileSavingLeavesTheOldFileOrTheNewOneWhole";
    constexpr int kKillsPerWriter = 10;
    std::mt19937 random(20250611);
    std::uniform_real_distribution<double> savesIntoIt(0.0, 1.6);

    auto *progress = static_cast<SaveProgress *>(
        ::mmap(nullptr, sizeof(SaveProgress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(progress, MAP_FAILED);
    new (progress) SaveProgress{};

    // First every writer's saves are killed, then what they left is read back:
    // reading may start threads, and the saving children are copies made by fork
    // of a process that must have none (a copy could find a lock one held).
    struct Run {
        std::vector<AfterKill> kills;
        int last = 0;                // the version saved after the kills
        QByteArray lastBytes;
    };
    const std::vector<Writer> list = writers();
    std::vector<Run> runs(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Writer &w = list[i];
        Run &run = runs[i];
        SCOPED_TRACE(w.what);
        const QString folder = QFileInfo(w.target).absolutePath();
        // The first versions are saved here; the second is timed, to know how
        // long one save takes.
        w.write(1, Size::Large);
        QElapsedTimer timer;
        timer.start();
        w.write(2, Size::Large);
        const auto saveTime = std::chrono::microseconds(std::max<qint64>(timer.nsecsElapsed() / 1000, 1000));
        RecordProperty(std::string(w.what) + " save us", int(saveTime.count()));
        const QStringList before = filesIn(folder);
        ASSERT_EQ(threadsOnceEndedThreadsHaveGone(), 1) << "the saving copies are made by fork";

        QStringList leftovers;
        int next = 3;
        int interrupted = 0;
        for (int k = 0; k < kKillsPerWriter; ++k) {
            const auto delay = std::chrono::microseconds(qint64(savesIntoIt(random) * double(saveTime.count())));
            const pid_t pid = startSaving(w, progress, next, false);
            ASSERT_GT(pid, 0);
            // The moment is drawn from the start of its first save, not from
            // the fork, so a slow start does not leave it killed before it saves.
            if (!waitUntilItBegins(progress, next)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                FAIL() << "the saving copy did not begin within 20 s: " << progress->failure;
            }
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the child ended before it was killed: " << progress->failure;
            const AfterKill after{bytesOf(w.target), next, progress->started, progress->saved, delay};
            if (after.interrupted())
                ++interrupted;
            run.kills.push_back(after);
            next = std::max(next, after.started + 1);
            for (const QString &name : filesIn(folder))
                if (!before.contains(name) && !leftovers.contains(name))
                    leftovers << name;
        }
        // Many kills cut a save short: the moments were not all between saves.
        EXPECT_GE(interrupted, kKillsPerWriter / 3);

        // What the killed saves left behind: nothing the program would read.
        for (const QString &name : leftovers) {
            EXPECT_NE(name, QFileInfo(w.target).fileName());
            EXPECT_FALSE(kReadEndings.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive))
                << "a killed save left " << name.toStdString();
        }
        RecordProperty(std::string(w.what) + " leftovers", leftovers.join(QLatin1Char(' ')).toStdString());

        // The next save, by a fresh copy, goes through whatever was left (a lock
        // of a killed save included) in good time.
        const pid_t last = startSaving(w, progress, next, true);
        ASSERT_GT(last, 0);
        int status = 0;
        ASSERT_TRUE(waitForChild(last, &status, std::chrono::seconds(20))) << "the save after the kills did not end";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << progress->failure;
        run.last = next;
        run.lastBytes = bytesOf(w.target);
        // What the killed saves left beside the file, that save removed.
        EXPECT_EQ(filesIn(folder), before);
    }

    for (std::size_t i = 0; i < list.size(); ++i) {
        const Writer &w = list[i];
        const Run &run = runs[i];
        SCOPED_TRACE(w.what);
        // Each file as a kill left it, put back in place, reopens as the old
        // version or the new one; and so does the save after them.
        const auto reopenAt = [&w](const QByteArray &bytes, QString *why) -> std::optional<int> {
            QFile file(w.target);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                return std::nullopt;
            file.close();
            return w.reopen(why);
        };
        int before = 2;
        for (std::size_t k = 0; k < run.kills.size(); ++k) {
            const AfterKill &after = run.kills[k];
            SCOPED_TRACE(::testing::Message() << "kill " << k + 1 << " after " << after.delay.count()
                                              << " us; the file held version " << before << ", the child began with "
                                              << after.first << ", was saving " << after.started << ", had saved "
                                              << after.saved);
            QString why;
            const std::optional<int> version = reopenAt(after.bytes, &why);
            if (!version) {
                ADD_FAILURE() << "the file does not reopen: " << why.toStdString();
                break;   // what the next kill found cannot be told from this
            }
            EXPECT_TRUE(after.holds(*version, before)) << "it holds version " << *version;
            before = *version;
        }
        QString why;
        EXPECT_EQ(reopenAt(run.lastBytes, &why), std::optional<int>(run.last)) << why.toStdString();
    }
    ::munmap(progress, sizeof(SaveProgress));
}

namespace {

// Ends this process the moment it renames a file, as a kill at that moment
// would (SIGSYS): a save ended between naming its temporary file and putting it
// in place. False when the system filters no calls of a process (seccomp).
bool endAtTheFirstRename()
{
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    const long renames[] = {
#ifdef __NR_rename
        __NR_rename,
#endif
        __NR_renameat, __NR_renameat2};
    for (const long call : renames) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

// A copy of the program killed between naming its temporary file and putting
// it in place leaves the new version whole beside the file, under a name the
// program reads no file by. The next save of the file removes it, unless a
// writer still holds it (a copy alive in the middle of its save, as far as this
// one can tell), and the save after that one does once it has gone: nothing of
// the killed save stays beside the file, and nothing else goes: the user's own
// files named like it stay. Every writer alike, and a data file whose name is
// as long as a name can be.
TEST_F(DurableSaveTest, ChildKilledAtItsRenameLeavesACopyTheNextSaveRemoves)
{
    if (!qEnvironmentVariableIsSet(kForkingChild))
        GTEST_SKIP() << "runs as a child of AProgramKilledWhileSavingLeavesTheOldFileOrTheNewOneWhole";
    std::vector<Writer> list = writers();
    list.push_back(dataFileWriter(path(QStringLiteral("long/") + QString(251, QLatin1Char('n')) + QStringLiteral(".xml"))));
    for (const Writer &w : list) {
        SCOPED_TRACE(w.what + std::string(" ") + std::to_string(QFileInfo(w.target).fileName().size()));
        const QString folder = QFileInfo(w.target).absolutePath();
        w.write(1, Size::Small);
        // The user's own files, named as a save's temporary files are named.
        for (const char *ending : {".saving-backup", ".saving-Ab12Cd", ".saving-Ab12Cd0123456789"}) {
            const QString name = w.target + QLatin1String(ending);
            if (QFileInfo(name).fileName().size() > 255)
                continue;
            QFile own(name);
            ASSERT_TRUE(own.open(QIODevice::WriteOnly)) << name.toStdString();
            own.write("the user's own");
        }
        const QStringList before = filesIn(folder);
        ASSERT_EQ(threadsOnceEndedThreadsHaveGone(), 1) << "the saving copy is made by fork";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            if (!endAtTheFirstRename())
                ::_exit(2);
            try {
                w.write(2, Size::Small);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "this system cannot end a process at a call";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << "the save was not ended at its rename";

        // The file as it was; beside it, besides the lock the killed copy held,
        // the new version whole.
        QString why;
        EXPECT_EQ(w.reopen(&why), std::optional<int>(1)) << why.toStdString();
        QStringList left;
        for (const QString &name : filesIn(folder))
            if (!before.contains(name) && !name.endsWith(QStringLiteral(".lock")))
                left << name;
        ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        const QString copy = QDir(folder).filePath(left.front());
        EXPECT_FALSE(kReadEndings.contains(QFileInfo(copy).suffix(), Qt::CaseInsensitive)) << copy.toStdString();
        const QByteArray old = bytesOf(w.target);
        {
            QFile file(w.target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytesOf(copy));
        }
        EXPECT_EQ(w.reopen(&why), std::optional<int>(2)) << why.toStdString();
        {
            QFile file(w.target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(old);
        }

        // Held by a writer: left to it.
        {
            QFile held(copy);
            ASSERT_TRUE(held.open(QIODevice::ReadOnly));
            ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
            w.write(3, Size::Small);
            EXPECT_TRUE(QFileInfo::exists(copy)) << "a copy a writer holds was removed";
        }
        // Its writer gone: removed by the next save.
        w.write(4, Size::Small);
        EXPECT_EQ(filesIn(folder), before);
        EXPECT_EQ(w.reopen(&why), std::optional<int>(4)) << why.toStdString();
    }
}

// A copy killed while it holds a file's lock leaves it behind: a lock of the
// program, never empty, naming the process that is gone. The next save of
// each writer takes it over at once, a moment or an hour later, instead of
// waiting half a minute for it to grow stale.
TEST_F(DurableSaveTest, ChildKilledHoldingItsLockLeavesOneTheNextSaveTakesOver)
{
    if (!qEnvironmentVariableIsSet(kForkingChild))
        GTEST_SKIP() << "runs as a child of AProgramKilledWhileSavingLeavesTheOldFileOrTheNewOneWhole";
    int version = 1;
    for (const Writer &w : writers()) {
        for (const qint64 ageSeconds : {0, 3600}) {
            SCOPED_TRACE(std::string(w.what) + (ageSeconds ? ", an hour later" : ", at once"));
            w.write(version, Size::Small);
            const QString lock = SaveTargetPath(w.target) + QStringLiteral(".lock");
            ASSERT_EQ(threadsOnceEndedThreadsHaveGone(), 1) << "the copy holding the lock is made by fork";
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                try {
                    SaveLock held(w.target);
                    if (held.tryTake())
                        ::raise(SIGKILL);
                } catch (...) {
                }
                ::_exit(2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy did not take the lock";
            const QByteArray left = bytesOf(lock);
            ASSERT_TRUE(left.startsWith(QByteArray::number(qint64(pid)) + '\n')) << left.constData();
            if (ageSeconds) {
                QFile file(lock);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                             QFileDevice::FileModificationTime));
            }
            QElapsedTimer timer;
            timer.start();
            const std::optional<AppError> error = failureOf(w, ++version, Size::Small);
            EXPECT_FALSE(error) << error->text().toStdString();
            // Well under the half minute a lock of unknown owner is waited for.
            EXPECT_LT(timer.elapsed(), 10000);
            QString why;
            EXPECT_EQ(w.reopen(&why), std::optional<int>(version)) << why.toStdString();
            EXPECT_FALSE(QFileInfo::exists(lock));
        }
    }
}

// A data file saves, and saves again, under every name the file system takes,
// up to the longest, in any script: what a save makes beside the file fits
// whatever the file's name, and nothing of it stays.
TEST_F(DurableSaveTest, AFileSavesUnderEveryNameTheFileSystemTakes)
{
    const struct {
        const char *what;
        QString name;
        qsizetype bytes;
    } rows[] = {
        {"245 bytes", QString(241, QLatin1Char('n')) + QStringLiteral(".xml"), 245},
        {"255 bytes", QString(251, QLatin1Char('n')) + QStringLiteral(".xml"), 255},
        {"83 characters of three bytes", QString(83, QChar(0x6E2C)) + QStringLiteral(".xml"), 253},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(QFile::encodeName(row.name).size(), row.bytes);
        const QString folder = path(QStringLiteral("names/%1").arg(++n));
        const Writer w = dataFileWriter(folder + QLatin1Char('/') + row.name);
        for (const int version : {1, 2}) {
            const std::optional<AppError> failure = failureOf(w, version, Size::Small);
            EXPECT_FALSE(failure) << failure->text().toStdString();
            QString why;
            EXPECT_EQ(w.reopen(&why), std::optional<int>(version)) << why.toStdString();
            EXPECT_EQ(filesIn(folder), QStringList{row.name});
        }
    }
}

TEST(DurableSaves, AProgramKilledWhileSavingLeavesTheOldFileOrTheNewOneWhole)
{
    forkedcopies::RunForkingTests(QStringLiteral("DurableSaveTest.ChildKill*"), 3);
}

// ---------------------------------------------------------------------------
// A disk without room

namespace {

// A file size limit for this process that makes a write past it fail (EFBIG)
// instead of ending the process; put back when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &mOld) != 0)
            return;
        rlimit limited = mOld;
        limited.rlim_cur = bytes;
        mSet = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (mSet)
            setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mHandler);
    }
    bool isSet() const { return mSet; }

private:
    rlimit mOld{};
    bool mSet = false;
    void (*mHandler)(int) = SIG_DFL;
};

// Why this process cannot mount in a namespace of its own (empty when it can).
// The namespace is made once: mounts made in it never reach the system's, and
// threads started after it (a save's writing thread) see them.
QString privateMountsRefused()
{
    static const int privateMounts = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno;
        // Mounts made here must not reach the system's namespace.
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0 : errno;
    }();
    return privateMounts == 0 ? QString()
                              : QStringLiteral("no mount namespace of its own: ")
            + QString::fromLocal8Bit(std::strerror(privateMounts));
}

// A small memory file system over a folder, in a mount namespace of this process
// (so no other process sees it); taken off when it goes. Needs the right to mount.
class SmallFileSystem {
public:
    SmallFileSystem(const QString &folder, const char *size) : mFolder(QFile::encodeName(folder))
    {
        mWhy = privateMountsRefused();
        if (!mWhy.isEmpty())
            return;
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (::mount("corvex-full", mFolder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            mWhy = QStringLiteral("cannot mount a small file system: ") + QString::fromLocal8Bit(std::strerror(errno));
        else
            mMounted = true;
    }
    ~SmallFileSystem()
    {
        if (mMounted)
            ::umount2(mFolder.constData(), MNT_DETACH);
    }
    bool isMounted() const { return mMounted; }
    QString why() const { return mWhy; }

private:
    QByteArray mFolder;
    bool mMounted = false;
    QString mWhy;
};

// A folder made read-only where it stands, with what it holds (a read-only bind
// mount of it over itself, in this process's mount namespace); writable again
// when it goes. Needs the right to mount.
class ReadOnlyFileSystem {
public:
    explicit ReadOnlyFileSystem(const QString &folder) : mFolder(QFile::encodeName(folder))
    {
        mWhy = privateMountsRefused();
        if (!mWhy.isEmpty())
            return;
        if (::mount(mFolder.constData(), mFolder.constData(), nullptr, MS_BIND, nullptr) != 0) {
            mWhy = QStringLiteral("cannot bind the folder: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mMounted = true;
        if (::mount(nullptr, mFolder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            mWhy = QStringLiteral("cannot make the folder read-only: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~ReadOnlyFileSystem()
    {
        if (mMounted)
            ::umount2(mFolder.constData(), MNT_DETACH);
    }
    bool isReadOnly() const { return mMounted && mWhy.isEmpty(); }
    QString why() const { return mWhy; }

private:
    QByteArray mFolder;
    bool mMounted = false;
    QString mWhy;
};

} // namespace

namespace {

// The process id of a process that has ended: what a killed save's lock names.
qint64 idOfAnEndedProcess()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

} // namespace

// Files of a save lock's name that are no lock of the program, whatever they
// hold and however old: a user's notes, a number on the first line, nothing, a
// lock an older copy of the program left and no longer holds, a folder, links,
// a file this user cannot read. Every writer's save leaves each as it is and
// says why it did not save, naming it, and saves once it is moved. A file named
// as the lock of an older copy's clearing is no concern of a save: it stays,
// and the save goes through.
TEST_F(DurableSaveTest, AUsersFileNamedAsTheLockIsNeverTakenForOne)
{
    const QByteArray olderCopysLock = QByteArray::number(idOfAnEndedProcess()) + '\n'
        + QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n'
        + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
    enum class Kind { File, Folder, Link, Unreadable };
    struct Case {
        const char *name;
        Kind kind;
        QByteArray text;        // the file's, or the linked file's
        qint64 ageSeconds;
        const char *ending = ".lock";
        bool refused = true;
    };
    const Case cases[] = {
        {"notes, two hours old", Kind::File, "my notes on the lock\n", 7200},
        {"7 on its first line, two hours old", Kind::File, "7\n", 7200},
        {"2024 on its first line, made now", Kind::File, "2024\nplans\n", 0},
        {"nothing, an hour old", Kind::File, "", 3600},
        {"nothing, made now", Kind::File, "", 0},
        {"the lock an older copy left, its process ended", Kind::File, olderCopysLock, 0},
        {"a folder", Kind::Folder, "", 7200},
        {"a link to the user's file holding 7", Kind::Link, "7\n", 7200},
        {"a link to nothing", Kind::Link, QByteArray(), 7200},
        {"a file this user cannot read, holding 7", Kind::Unreadable, "7\n", 7200},
        {"a file named as an older copy's clearing lock", Kind::File, "7\n", 7200, ".lock.rmlock", false},
    };
    for (const Case &c : cases) {
        for (const Writer &w : writers()) {
            SCOPED_TRACE(std::string(w.what) + ": " + c.name);
            w.write(1, Size::Small);
            const QString own = SaveTargetPath(w.target) + QLatin1String(c.ending);
            const QString linked = QFileInfo(w.target).absolutePath() + QStringLiteral("/notes.text");
            const auto age = [&c](const QString &name) {
                const QByteArray path = QFile::encodeName(name);
                const qint64 when = QDateTime::currentSecsSinceEpoch() - c.ageSeconds;
                const struct timespec times[2] = {{when, 0}, {when, 0}};
                ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
            };
            const auto writeFile = [](const QString &name, const QByteArray &text) {
                QFile file(name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(text), text.size());
            };
            switch (c.kind) {
            case Kind::File:
            case Kind::Unreadable:
                ASSERT_NO_FATAL_FAILURE(writeFile(own, c.text));
                break;
            case Kind::Folder:
                ASSERT_TRUE(QDir().mkpath(own));
                ASSERT_NO_FATAL_FAILURE(writeFile(own + QStringLiteral("/inside"), "kept"));
                break;
            case Kind::Link:
                if (!c.text.isNull()) {
                    ASSERT_NO_FATAL_FAILURE(writeFile(linked, c.text));
                }
                ASSERT_TRUE(QFile::link(linked, own));
                break;
            }
            ASSERT_NO_FATAL_FAILURE(age(own));
            const auto asItWas = [&] {
                const QFileInfo info(own);
                switch (c.kind) {
                case Kind::File:
                case Kind::Unreadable:
                    EXPECT_TRUE(info.isFile() && !info.isSymLink());
                    EXPECT_EQ(bytesOf(own), c.text);
                    break;
                case Kind::Folder:
                    EXPECT_TRUE(info.isDir());
                    EXPECT_EQ(bytesOf(own + QStringLiteral("/inside")), QByteArray("kept"));
                    break;
                case Kind::Link:
                    EXPECT_EQ(info.symLinkTarget(), linked);
                    if (!c.text.isNull())
                        EXPECT_EQ(bytesOf(linked), c.text);
                    else
                        EXPECT_FALSE(QFileInfo::exists(linked));
                    break;
                }
            };
            const QString folder = QFileInfo(w.target).absolutePath();
            const QByteArray folderName = QFile::encodeName(folder), fileName = QFile::encodeName(w.target);
            const auto restore = qScopeGuard([&] {
                ::chmod(folderName.constData(), 0755);
                ::chmod(fileName.constData(), 0644);
            });
            if (c.kind == Kind::Unreadable) {
                OrdinaryUser::LetOthersThrough(w.target);
                ASSERT_EQ(::chmod(folderName.constData(), 0777), 0);
                ASSERT_EQ(::chmod(fileName.constData(), 0666), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0600), 0);
            }
            if (c.refused) {
                // Told at once, not after the wait for another copy.
                SetSaveLockWait(std::chrono::milliseconds(3000));
                const OldFileKept kept(w);
                std::optional<AppError> error;
                {
                    std::optional<OrdinaryUser> user;
                    if (c.kind == Kind::Unreadable) {
                        user.emplace();
                        ASSERT_TRUE(user->holds()) << "root could not run as another user";
                    }
                    error = failureOf(w, 2, Size::Small);
                }
                SetSaveLockWait({});
                EXPECT_EQ(error ? error->text().toStdString() : "saved, taking the user's file for a lock",
                          "75: The file was not saved: " + QDir::toNativeSeparators(own).toStdString() +
                              " stands beside it and is not a lock of CorvexPro, and a save would take its place. Move "
                              "or rename it, then save again.");
                if (error)
                    kept.check();
                asItWas();
                if (c.kind == Kind::Folder)
                    QDir(own).removeRecursively();
                else
                    QFile::remove(own);
                QFile::remove(linked);
            }
            const std::optional<AppError> error = failureOf(w, 2, Size::Small);
            EXPECT_FALSE(error) << error->text().toStdString();
            QString why;
            EXPECT_EQ(w.reopen(&why), std::optional<int>(2)) << why.toStdString();
            EXPECT_FALSE(QFileInfo::exists(SaveTargetPath(w.target) + QStringLiteral(".lock")));
            if (!c.refused) {
                asItWas();
                QFile::remove(own);
            }
        }
    }
}

// A save that runs out of room (the process's file size limit, which needs no
// privilege) fails with the cause and the file's name; the old file is as it
// was and reopens, and the temporary file is gone.
TEST_F(DurableSaveTest, ASaveBeyondTheFileSizeLimitLeavesTheOldFileAndSaysSo)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        w.write(1, Size::Small);
        const OldFileKept kept(w);
        std::optional<AppError> error;
        {
            const FileSizeLimit limit(32 * 1024);
            ASSERT_TRUE(limit.isSet());
            error = failureOf(w, 2, Size::Large);
        }
        ASSERT_TRUE(error) << "the failure was not reported";
        EXPECT_EQ(error->text(), flushFailure(EFBIG, w.target));
        kept.check();
    }
}

// The same on a file system that fills during the save, or has no room left
// at all before it (where the first thing a save makes beside the file, its
// lock or its temporary file, cannot be written): the message says the disk is
// full, naming the file. Mounting one needs root; elsewhere the file size limit
// above stands in for it.
TEST_F(DurableSaveTest, ASaveOnAFullFileSystemLeavesTheOldFileAndSaysTheDiskIsFull)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root; the file size limit test covers a write that fails";
    for (const bool noRoomLeft : {false, true}) {
        SCOPED_TRACE(noRoomLeft ? "no room left before the save" : "the disk fills during the save");
        for (const Writer &w : writers()) {
            SCOPED_TRACE(w.what);
            const QString folder = QFileInfo(w.target).absolutePath();
            const SmallFileSystem disk(folder, "64k");
            if (!disk.isMounted())
                GTEST_SKIP() << disk.why().toStdString();
            w.write(1, Size::Small);
            const OldFileKept kept(w);
            ASSERT_FALSE(kept.before.isEmpty());
            // Whatever room is left taken by another file, gone again before the
            // old file is read back.
            const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
            if (noRoomLeft) {
                QFile fill(filler);
                ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
                const QByteArray block(4096, 'x');
                for (int k = 0; k < 64 && fill.write(block) == block.size() && fill.flush(); ++k) {
                }
            }
            const std::optional<AppError> error = failureOf(w, 2, noRoomLeft ? Size::Small : Size::Large);
            QFile::remove(filler);
            ASSERT_TRUE(error) << "the failure was not reported";
            EXPECT_EQ(error->text(), flushFailure(ENOSPC, w.target));
            kept.check();
        }
    }
}

// ---------------------------------------------------------------------------
// A file, a folder or a file system that cannot be written

namespace {

const QString kFileReadOnly = QStringLiteral("The file is read-only");
const QString kFolderNotWritable = QStringLiteral("The folder is not writable");
const QString kFileSystemReadOnly = QStringLiteral("The file system is read-only");

} // namespace

// A save that cannot write says which of the three stands in the way, naming the
// file once, and the old file is untouched and reopens. Qt said "Existing file
// <path> is not writable" for all of them (the path twice once the file was
// named after it, and the file blamed for its folder or its file system).
TEST_F(DurableSaveTest, ASaveThatCannotWriteSaysWhetherTheFileTheFolderOrTheFileSystemStandsInTheWay)
{
    enum class Block { ReadOnlyFile, ReadOnlyFolder, ReadOnlyFileSystem };
    const struct {
        const char *what;
        Block block;
        const QString &reason;
    } cases[] = {
        {"a read-only file in a writable folder", Block::ReadOnlyFile, kFileReadOnly},
        {"a writable file in a read-only folder", Block::ReadOnlyFolder, kFolderNotWritable},
        {"a file on a read-only file system", Block::ReadOnlyFileSystem, kFileSystemReadOnly},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const Writer &w : writers()) {
            SCOPED_TRACE(w.what);
            const QString folder = QFileInfo(w.target).absolutePath();
            const QByteArray folderName = QFile::encodeName(folder);
            const QByteArray fileName = QFile::encodeName(w.target);
            w.write(1, Size::Small);
            OrdinaryUser::LetOthersThrough(w.target);
            std::optional<ReadOnlyFileSystem> readOnly;
            const auto restore = qScopeGuard([&] {
                readOnly.reset();
                ::chmod(folderName.constData(), 0755);
                ::chmod(fileName.constData(), 0644);
            });
            switch (c.block) {
            case Block::ReadOnlyFile:
                ASSERT_EQ(::chmod(folderName.constData(), 0777), 0);
                ASSERT_EQ(::chmod(fileName.constData(), 0444), 0);
                break;
            case Block::ReadOnlyFolder:
                ASSERT_EQ(::chmod(folderName.constData(), 0555), 0);
                ASSERT_EQ(::chmod(fileName.constData(), 0666), 0);
                break;
            case Block::ReadOnlyFileSystem:
                ASSERT_EQ(::chmod(folderName.constData(), 0777), 0);
                ASSERT_EQ(::chmod(fileName.constData(), 0666), 0);
                readOnly.emplace(folder);
                if (!readOnly->isReadOnly())
                    GTEST_SKIP() << readOnly->why().toStdString();
                break;
            }
            const OldFileKept kept(w);
            std::optional<AppError> error;
            {
                const OrdinaryUser user;
                ASSERT_TRUE(user.holds()) << "root could not run as another user";
                error = failureOf(w, 2, Size::Small);
            }
            ASSERT_TRUE(error) << "the failure was not reported";
            EXPECT_EQ(error->text(), QStringLiteral("75: ") + c.reason + QStringLiteral(": ") + native(w.target));
            kept.check();
        }
    }
}

// A save keeps the mode of the file it replaces, and refuses a file its owner
// made read-only (no write bit at all) whoever runs the program: run as root, a
// save replaced a 0444 file and left it 0644, and a 0600 file came out 0644.
TEST_F(DurableSaveTest, ASaveKeepsTheFileModeAndRefusesAFileMadeReadOnlyWhoeverRunsIt)
{
    const struct {
        mode_t mode;
        bool refused;
    } cases[] = {
        {0444, true},
        {0400, true},
        {0600, false},
        {0640, false},
        {0664, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1").arg(c.mode, 4, 8, QLatin1Char('0')).toStdString());
        for (const Writer &w : writers()) {
            SCOPED_TRACE(w.what);
            const QByteArray fileName = QFile::encodeName(w.target);
            w.write(1, Size::Small);
            const auto restore = qScopeGuard([&] { ::chmod(fileName.constData(), 0644); });
            ASSERT_EQ(::chmod(fileName.constData(), c.mode), 0);
            const OldFileKept kept(w);
            const std::optional<AppError> error = failureOf(w, 2, Size::Small);
            struct stat status {};
            ASSERT_EQ(::stat(fileName.constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, c.mode);
            if (c.refused) {
                ASSERT_TRUE(error) << "a read-only file was saved over";
                EXPECT_EQ(error->text(), QStringLiteral("75: ") + kFileReadOnly + QStringLiteral(": ") + native(w.target));
                kept.check();
            } else {
                EXPECT_FALSE(error) << error->text().toStdString();
                QString why;
                EXPECT_EQ(w.reopen(&why), std::optional<int>(2)) << why.toStdString();
            }
        }
    }
}
