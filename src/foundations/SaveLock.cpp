#include "SaveLock.h"

#include "DurableFile.h"
#include "OffMainThread.h"
#include "ShellServices.h"
#include "basStrings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A live writer fills its lock with its process id the moment it makes it; an
// empty one older than this is what a writer killed between the two steps left.
constexpr qint64 kEmptyLockStaleMs = 1000;

// Beside the file the path names, links followed: one lock whichever path a
// copy opened the file by. Room is left for the second lock, made beside it
// while one whose owner has gone is cleared.
const QByteArray kSecondLock = QByteArrayLiteral(".rmlock");

QString lockName(const QString &file)
{
    return NameBeside(SaveTargetPath(file), QByteArrayLiteral(".lock"), kSecondLock.size());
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

// Removes a lock file unless a live writer holds it: the lock takes the file's
// own lock (flock) the moment it makes it, and keeps it while it runs, so an
// empty file another writer is just filling is left to it.
void removeUnheldLock(const QString &name)
{
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(path.constData());
    ::close(fd);
}

// A file of a lock's name that no writer holds and that does not read as a
// lock (a process id, the program, the machine) is not one a save left: taking
// the lock would take it for a stale one and remove it. Empty ones are left to
// ClearEmptyLocks: a writer killed as it made its lock leaves one so.
bool isSomeoneElsesFile(const QString &name)
{
    const QFileInfo info(name);
    if (!info.isFile() || info.size() == 0)
        return false;
    qint64 pid = 0;
    QString host, app;
    if (QLockFile(name).getLockInfo(&pid, &host, &app))
        return false;
    // A live writer holds its lock (flock) from the moment it makes it, before
    // it writes what it holds.
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return !held;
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

void ClearEmptyLocks(const QString &file)
{
    const QString lock = lockName(file);
    const QString locks[] = {lock, lock + QString::fromLatin1(kSecondLock)};
    for (int look = 0; look < 2; ++look) {
        qint64 wait = 0;
        for (const QString &name : locks) {
            const QFileInfo info(name);
            if (!info.exists() || info.size() > 0)
                continue;
            const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTimeUtc());
            if (age >= kEmptyLockStaleMs || look == 1)
                removeUnheldLock(name);
            else
                wait = std::max(wait, kEmptyLockStaleMs - std::max<qint64>(age, 0));
        }
        if (wait == 0)
            return;
        // Made a moment ago: give a live writer its moment, then look again.
        QThread::msleep(static_cast<unsigned long>(wait));
    }
}

namespace {

std::optional<std::chrono::milliseconds> gSaveLockWait;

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

SaveLock::SaveLock(const QString &file) : mFile(file), mLock(lockName(file)) {}

SaveLock::~SaveLock()
{
    release();
}

void SaveLock::take()
{
    take(SaveLockWait());
}

bool SaveLock::tryTake()
{
    ClearEmptyLocks(mFile);
    const QString lock = mLock.fileName();
    for (const QString &name : {lock, lock + QString::fromLatin1(kSecondLock)})
        if (isSomeoneElsesFile(name))
            throw AppError(ErrPathFileAccess, ReplaceIfPresent(LoadResStringEx(19102), QStringLiteral("^"),
                                                               QDir::toNativeSeparators(name)));
    if (mLock.tryLock(std::chrono::milliseconds(0)))
        return true;
    if (mLock.error() != QLockFile::LockFailedError)
        throwNotMade();
    return false;
}

void SaveLock::release()
{
    if (mLock.isLocked())
        mLock.unlock();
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
        take();
        RunOffMainThread(locked);
    }
}

void SaveLock::take(std::chrono::milliseconds wait)
{
    // Making the lock file flushes it to the disk, and clearing a lock a killed
    // writer left waits a moment: off the main thread.
    if (RunOffMainThread(std::function<bool()>([this] { return tryTake(); })))
        return;
    // Another copy holds it: waited for off this thread, the windows painting
    // and saying so, for the time this save may still wait.
    if (const std::chrono::milliseconds limit = waitNow(wait); limit.count() > 0) {
        const WaitingNotice notice(mFile);
        const auto start = std::chrono::steady_clock::now();
        const bool taken = RunOffMainThread(std::function<bool()>([this, limit] { return mLock.tryLock(limit); }));
        waited(std::chrono::steady_clock::now() - start);
        if (taken)
            return;
    }
    if (mLock.error() == QLockFile::LockFailedError)
        throw AppError(ErrPathFileAccess, LoadResStringEx(19098) + QStringLiteral(": ") + QDir::toNativeSeparators(mFile));
    throwNotMade();
}

void SaveLock::throwNotMade() const
{
    // The lock file could not be made or written: say why, as a failed save does.
    if (std::optional<AppError> refused = FileBesideRefused(mFile))
        throw *refused;
    throw AppError(ErrPathFileAccess, LoadResStringEx(19099) + QStringLiteral(": ") + QDir::toNativeSeparators(mFile));
}
