#include "SaveLock.h"

#include "DurableFile.h"
#include "OffMainThread.h"
#include "ShellServices.h"
#include "basStrings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A lock whose writer runs on another machine, or one whose process id no
// longer tells (a pid reused, a file system without the system's lock), is
// taken for left behind once it is this old, as QLockFile takes it.
constexpr qint64 kStaleLockMs = 30000;
// A file just made by the lock's name may be a writer's that has not yet taken
// the system's lock on it (where the file system makes no unnamed files): an
// empty one younger than this is looked at again before it is told of.
constexpr qint64 kEmptyFileYoungMs = 1000;
// A lock of the program holds a few short lines; a longer file is none.
constexpr qint64 kLongestLock = 4096;
// How often a save that waits for another copy's lock looks at it again.
constexpr std::chrono::milliseconds kLookAgain{50};

// Beside the file the path names, links followed: one lock whichever path a
// copy opened the file by. The name leaves room for ".rmlock" after it, as the
// lock's name was always made, so that older copies take the same lock.
QString lockName(const QString &file)
{
    return NameBeside(SaveTargetPath(file), QByteArrayLiteral(".lock"), qsizetype(sizeof ".rmlock" - 1));
}

// The system's answer to making a small file in the folder of `file` and
// writing about what a lock holds into it: 0 when both could be done, else errno.
// The file is unnamed where the file system allows, and gone at once either way.
int besideFileErrno(const QString &file)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    QByteArray named;
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        named = QFile::encodeName(
            NameBeside(QFileInfo(file).absoluteFilePath(), ".probe-" + QByteArray::number(qint64(::getpid()))));
        fd = ::open(named.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    }
    if (fd < 0)
        return errno;
    const QByteArray text(256, 'x');
    errno = 0;
    const ssize_t written = ::write(fd, text.constData(), std::size_t(text.size()));
    // A short write without errno is a disk that took only part of it.
    const int result = written == text.size() ? 0 : written < 0 ? errno : ENOSPC;
    ::close(fd);
    if (!named.isEmpty())
        ::unlink(named.constData());
    return result;
}

// The name of the program a process runs, as QLockFile writes it: the file name
// of its executable. Empty when it cannot be read (no /proc, another user's
// process); `gone` is set when the process is not there at all.
QByteArray programOf(qint64 pid, bool *gone = nullptr)
{
    char path[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t size = ::readlink(link.constData(), path, sizeof path);
    if (gone)
        *gone = size < 0 && errno == ENOENT;
    if (size <= 0)
        return QByteArray();
    QByteArray name(path, size);
    if (name.endsWith(" (deleted)"))
        name.chop(int(sizeof " (deleted)" - 1));
    return name.mid(name.lastIndexOf('/') + 1);
}

// What a line of a lock says: the text, kept to one line.
QByteArray oneLine(QByteArray text)
{
    text.replace('\n', '?');
    text.replace('\r', '?');
    return text;
}

QByteArray lockLine(const QByteArray &text)
{
    return oneLine(text) + '\n';
}

// The mark that ends a lock of the program: a hash of what the lock says and of
// its own name, so that no file but one this program wrote under that name
// bears it.
QByteArray lockMark(const QString &name, const QByteArray &said)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("save lock of the program");
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QFile::encodeName(QFileInfo(name).fileName()));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(said);
    return "save lock " + hash.result().toHex().left(20) + '\n';
}

// What a lock of this process holds: its process id, program, machine name,
// machine and boot identities, as QLockFile writes them, then the mark.
QByteArray lockText(const QString &name)
{
    const QByteArray said = lockLine(QByteArray::number(qint64(::getpid())))
        + lockLine(programOf(qint64(::getpid()))) + lockLine(QSysInfo::machineHostName().toUtf8())
        + lockLine(QSysInfo::machineUniqueId()) + lockLine(QSysInfo::bootUniqueId());
    return said + lockMark(name, said);
}

// What a lock of the program says of its writer.
struct LockWriter {
    qint64 pid = 0;
    QByteArray program, host, machine, boot;
};

// The writer `text`, read from the file `name`, names: only when it is a whole
// lock of the program, its mark checked.
std::optional<LockWriter> writerOf(const QString &name, const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() != 7 || !lines.last().isEmpty())
        return std::nullopt;
    const qsizetype markAt = text.size() - lines.at(5).size() - 1;
    if (lockMark(name, text.left(markAt)) != text.mid(markAt))
        return std::nullopt;
    LockWriter writer;
    bool ok = false;
    writer.pid = lines.at(0).toLongLong(&ok);
    if (!ok || writer.pid <= 0 || writer.pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    writer.program = lines.at(1);
    writer.host = lines.at(2);
    writer.machine = lines.at(3);
    writer.boot = lines.at(4);
    return writer;
}

// Whether the writer of a lock no one holds the system's lock on has gone: on
// this machine, since its start, a process that no longer runs that program;
// else (another machine, or a process id that still runs it) a lock older than
// half a minute.
bool writerGone(const LockWriter &writer, qint64 ageMs)
{
    const bool here = writer.host.isEmpty() || writer.host == oneLine(QSysInfo::machineHostName().toUtf8());
    if (here) {
        if (!writer.machine.isEmpty() && writer.machine == QSysInfo::machineUniqueId() && !writer.boot.isEmpty()
            && writer.boot != QSysInfo::bootUniqueId())
            return true;
        if (::kill(pid_t(writer.pid), 0) != 0 && errno == ESRCH)
            return true;
        bool gone = false;
        const QByteArray program = programOf(writer.pid, &gone);
        if (gone || (!program.isEmpty() && !writer.program.isEmpty() && program != writer.program))
            return true;
    }
    return std::abs(ageMs) > kStaleLockMs;
}

// Removes `name` only while it names the file open as `fd`.
void unlinkIfStill(const QByteArray &name, int fd)
{
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino)
        ::unlink(name.constData());
}

} // namespace

std::optional<AppError> FileBesideRefused(const QString &file)
{
    const QString path = QDir::toNativeSeparators(file);
    const QString why = NotWritableReason(file);
    if (!why.isEmpty())
        return AppError(ErrPathFileAccess, why + QStringLiteral(": ") + path);
    const int failure = besideFileErrno(file);
    if (failure != 0)
        return FileWriteError(QFileDevice::OpenError, failure, qt_error_string(failure), file);
    return std::nullopt;
}

namespace {

std::optional<std::chrono::milliseconds> gSaveLockWait;
std::function<void(const QString &)> gMadeByName;
std::atomic<int> gLocksWritten{0};

// The wait that OneWaitForOtherCopies shares, while any lives: what is left of
// it, once a save has begun waiting. Only the time spent waiting for a lock
// counts, not the time between (the user answering a question).
int gSharedWaits = 0;
std::optional<std::chrono::milliseconds> gSharedWaitLeft;

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool waitShared()
{
    return gSharedWaits > 0 && onMainThread();
}

// The wait a save may take now, of `wait`: what is left of the one shared.
std::chrono::milliseconds waitNow(std::chrono::milliseconds wait)
{
    if (!waitShared())
        return wait;
    if (!gSharedWaitLeft)
        gSharedWaitLeft = wait;
    return *gSharedWaitLeft;
}

// A save waited `spent` of the wait shared.
void waited(std::chrono::steady_clock::duration spent)
{
    if (!waitShared() || !gSharedWaitLeft)
        return;
    const auto left = *gSharedWaitLeft - std::chrono::duration_cast<std::chrono::milliseconds>(spent);
    gSharedWaitLeft = std::max(left, std::chrono::milliseconds(0));
}

// The window says that a save waits for another copy while one lives.
class WaitingNotice {
public:
    explicit WaitingNotice(const QString &file) : mShown(onMainThread() && GetShellServices())
    {
        if (mShown)
            GetShellServices()->waitingForOtherCopy(file);
    }
    ~WaitingNotice()
    {
        if (mShown && GetShellServices())
            GetShellServices()->waitingForOtherCopy(QString());
    }
    WaitingNotice(const WaitingNotice &) = delete;
    WaitingNotice &operator=(const WaitingNotice &) = delete;

private:
    bool mShown;
};

} // namespace

std::chrono::milliseconds SaveLockWait()
{
    return gSaveLockWait.value_or(kSaveLockWait);
}

void SetSaveLockWait(std::optional<std::chrono::milliseconds> wait)
{
    gSaveLockWait = wait;
}

void SetSaveLocksMadeByName(std::function<void(const QString &lock)> made)
{
    gMadeByName = std::move(made);
}

int SaveLocksWritten()
{
    return gLocksWritten.load();
}

OneWaitForOtherCopies::OneWaitForOtherCopies()
{
    if (gSharedWaits++ == 0)
        gSharedWaitLeft.reset();
}

OneWaitForOtherCopies::~OneWaitForOtherCopies()
{
    if (--gSharedWaits == 0)
        gSharedWaitLeft.reset();
}

SaveLock::SaveLock(const QString &file) : mFile(file), mName(lockName(file)) {}

SaveLock::~SaveLock()
{
    release();
}

void SaveLock::take()
{
    take(SaveLockWait());
}

bool SaveLock::make()
{
    const QByteArray name = QFile::encodeName(mName);
    const QByteArray folder = QFile::encodeName(QFileInfo(mName).absolutePath());
    // Made unnamed and written whole before it bears the lock's name, where the
    // file system allows: a writer killed at any moment leaves nothing, or a
    // whole lock. Else made by its name and written the moment after.
    static const bool namesLater = ::access("/proc/self/fd", X_OK) == 0;
    int fd = -1;
    bool named = false;
    const bool unnamed = namesLater && !gMadeByName;
    if (unnamed)
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 && (!unnamed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        fd = ::open(name.constData(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            return false;
        named = true;
    }
    if (fd < 0)
        throwNotMade();
    if (named && gMadeByName)
        gMadeByName(mName);
    // A lock is the program's only while its writer holds it. One made by its
    // name may be opened by another copy, looking at it, before this one holds
    // it: that copy then takes it for another's, so this one is not made; it is
    // removed, and looked at again. (A file system without the system's lock
    // answers otherwise: its locks are told by their writer and age alone.)
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (named)
            unlinkIfStill(name, fd);
        ::close(fd);
        return false;
    }
    // Readable by every copy that may save beside it, whatever this one's
    // umask: one it cannot read it cannot tell from a user's file.
    ::fchmod(fd, 0644);
    const QByteArray text = lockText(mName);
    const auto written = [&] {
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t step = ::write(fd, text.constData() + done, std::size_t(text.size() - done));
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                return false;
            done += step;
        }
        // On the disk before it bears the name: a lock the computer's stop left
        // behind is whole, and read for what it is.
        return ::fdatasync(fd) == 0 || errno == EINVAL;
    };
    if (!written()) {
        if (named)
            unlinkIfStill(name, fd);
        ::close(fd);
        throwNotMade();
    }
    ++gLocksWritten;
    if (!named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) != 0) {
            const int failure = errno;
            ::close(fd);
            if (failure == EEXIST)
                return false;
            throwNotMade();
        }
    }
    mFd = fd;
    return true;
}

SaveLock::Found SaveLock::look() const
{
    const QByteArray name = QFile::encodeName(mName);
    // A link is no lock of the program: it never makes one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return Found::Gone;
        // A link, a file this user may not read, a socket: none of the program's.
        if (errno == ELOOP || errno == EACCES || errno == EPERM || errno == ENXIO)
            return Found::NotOurs;
        throwNotMade();
    }
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        return Found::NotOurs;
    // A writer holds the system's lock on its lock for as long as it holds it
    // (an older copy's too): whatever it holds, it is left to it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return Found::Held;
    QByteArray text(kLongestLock + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < text.size()) {
        const ssize_t step = ::read(fd, text.data() + size, std::size_t(text.size() - size));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            throwNotMade();
        if (step == 0)
            break;
        size += step;
    }
    text.truncate(size);
    const qint64 madeMs = qint64(opened.st_mtim.tv_sec) * 1000 + opened.st_mtim.tv_nsec / 1000000;
    const qint64 ageMs = QDateTime::currentMSecsSinceEpoch() - madeMs;
    const std::optional<LockWriter> writer = writerOf(mName, text);
    if (!writer)
        return text.isEmpty() && ageMs >= 0 && ageMs < kEmptyFileYoungMs ? Found::Held : Found::NotOurs;
    if (!writerGone(*writer, ageMs))
        return Found::Held;
    // Removed only while its name still names the file looked at, whose
    // system's lock this copy now holds: no other copy can take it over meanwhile.
    struct stat now {};
    if (::lstat(name.constData(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino)
        return Found::Gone;
    if (::unlink(name.constData()) != 0)
        throwNotMade();
    return Found::Cleared;
}

bool SaveLock::tryTake()
{
    return takeIfFree(false);
}

bool SaveLock::takeIfFree(bool lookFirst)
{
    if (mFd >= 0)
        return true;
    // A lock cleared, or gone, may be taken by another copy before this one.
    for (int round = 0; round < 8; ++round) {
        if ((round > 0 || !lookFirst) && make())
            return true;
        switch (look()) {
        case Found::Held:
            return false;
        case Found::NotOurs:
            throwNotOurs();
        case Found::Gone:
        case Found::Cleared:
            break;
        }
    }
    return false;
}

bool SaveLock::waitFor(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (takeIfFree(true))
            return true;
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kLookAgain));
    }
}

void SaveLock::release()
{
    if (mFd < 0)
        return;
    // Its name is removed only while it names this lock.
    unlinkIfStill(QFile::encodeName(mName), mFd);
    ::close(mFd);
    mFd = -1;
}

void SaveLock::runHolding(const std::function<void()> &work)
{
    const auto locked = [&] {
        const auto letGo = qScopeGuard([this] { release(); });
        work();
    };
    bool taken = false;
    RunOffMainThread([&] {
        taken = tryTake();
        if (taken)
            locked();
    });
    if (!taken) {
        waitTaking(SaveLockWait());
        RunOffMainThread(locked);
    }
}

void SaveLock::take(std::chrono::milliseconds wait)
{
    // Making the lock file flushes it to the disk: off the main thread.
    if (!RunOffMainThread(std::function<bool()>([this] { return tryTake(); })))
        waitTaking(wait);
}

void SaveLock::waitTaking(std::chrono::milliseconds wait)
{
    // Another copy holds it: waited for off this thread, the windows painting
    // and saying so, for the time this save may still wait.
    if (const std::chrono::milliseconds limit = waitNow(wait); limit.count() > 0) {
        const WaitingNotice notice(mFile);
        const auto start = std::chrono::steady_clock::now();
        const bool taken = RunOffMainThread(std::function<bool()>([this, limit] { return waitFor(limit); }));
        waited(std::chrono::steady_clock::now() - start);
        if (taken)
            return;
    }
    throw AppError(ErrPathFileAccess, LoadResStringEx(19098) + QStringLiteral(": ") + QDir::toNativeSeparators(mFile));
}

void SaveLock::throwNotMade() const
{
    // The lock file could not be made or written: say why, as a failed save does.
    if (std::optional<AppError> refused = FileBesideRefused(mFile))
        throw *refused;
    throw AppError(ErrPathFileAccess, LoadResStringEx(19099) + QStringLiteral(": ") + QDir::toNativeSeparators(mFile));
}

void SaveLock::throwNotOurs() const
{
    throw AppError(ErrPathFileAccess,
                   ReplaceIfPresent(LoadResStringEx(19102), QStringLiteral("^"), QDir::toNativeSeparators(mName)));
}
