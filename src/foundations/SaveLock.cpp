#include "SaveLock.h"

#include "DurableFile.h"
#include "basStrings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

QString lockName(const QString &file)
{
    return file + QStringLiteral(".lock");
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
        named = QFile::encodeName(QFileInfo(file).absoluteFilePath()) + ".probe-"
            + QByteArray::number(qint64(::getpid()));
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
    const QString locks[] = {lock, lock + QStringLiteral(".rmlock")};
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

SaveLock::SaveLock(const QString &file) : mFile(file), mLock(lockName(file)) {}

SaveLock::~SaveLock()
{
    if (mLock.isLocked())
        mLock.unlock();
}

void SaveLock::take(std::chrono::milliseconds wait)
{
    ClearEmptyLocks(mFile);
    if (mLock.tryLock(wait))
        return;
    const QString path = QDir::toNativeSeparators(mFile);
    if (mLock.error() == QLockFile::LockFailedError)
        throw AppError(ErrPathFileAccess, LoadResStringEx(19098) + QStringLiteral(": ") + path);
    // The lock file could not be made or written: say why, as a failed save does.
    if (std::optional<AppError> refused = FileBesideRefused(mFile))
        throw *refused;
    throw AppError(ErrPathFileAccess, LoadResStringEx(19099) + QStringLiteral(": ") + path);
}
