#include "DurableFile.h"

#include "basStrings.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

int systemSync(int fd, bool folder)
{
    return folder ? ::fsync(fd) : ::fdatasync(fd);
}

DiskSyncCall gSync = systemSync;

} // namespace

void SetDiskSyncCall(DiskSyncCall call)
{
    gSync = call ? call : systemSync;
}

bool SyncFileData(QFileDevice &file)
{
    if (!file.flush())
        return false;
    const int fd = file.handle();
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    int result;
    do {
        result = gSync(fd, false);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool SyncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do {
        result = gSync(fd, true);
    } while (result != 0 && errno == EINTR);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    // Some file systems cannot flush a folder; they keep the rename as they can.
    return result == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP
        || errno == ENOSYS;
}

namespace {

// The mode of the file at `name` (0 when there is none): a save gives it to the
// file that takes its place.
mode_t modeOf(const QByteArray &name)
{
    struct stat status {};
    return ::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode) ? status.st_mode : 0;
}

bool madeReadOnly(mode_t mode)
{
    return mode != 0 && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

DurableFile::DurableFile(const QString &path) : mFile(path) {}

bool DurableFile::fail(QFileDevice::FileError error, int systemError, const QString &reason)
{
    mError = error;
    mErrno = systemError;
    mReason = reason;
    return false;
}

bool DurableFile::open()
{
    const mode_t mode = modeOf(QFile::encodeName(QFileInfo(mFile.fileName()).absoluteFilePath()));
    if (madeReadOnly(mode)) {
        // Refused whoever runs the program, for the reason it would be told an
        // ordinary user (a read-only file system or folder comes first).
        const QString why = NotWritableReason(mFile.fileName());
        return fail(QFileDevice::WriteError, EACCES, why.isEmpty() ? LoadResStringEx(19094) : why);
    }
    errno = 0;
    if (!mFile.open(QIODevice::WriteOnly)) {
        const int saved = errno;
        // Qt blames the file ("Existing file ... is not writable", naming it) or
        // gives the bare system reason: the user is told which of file, folder or
        // file system stands in the way.
        const QString why = NotWritableReason(mFile.fileName());
        return fail(mFile.error(), saved, why.isEmpty() ? mFile.errorString() : why);
    }
    // The saved file keeps the mode of the one it replaces (the temporary file
    // was made with the process's own, and root's writes pass over a read-only
    // mode); a new file has the process's.
    if (mode != 0 && ::fchmod(mFile.handle(), mode & 07777) != 0) {
        const int saved = errno;
        mFile.cancelWriting();
        return fail(QFileDevice::PermissionsError, saved, qt_error_string(saved));
    }
    return true;
}

bool DurableFile::write(const char *data, qint64 size)
{
    errno = 0;
    if (mFile.write(data, size) != size)
        return fail(mFile.error() == QFileDevice::NoError ? QFileDevice::WriteError : mFile.error(), errno,
                    mFile.errorString());
    return true;
}

bool DurableFile::commit()
{
    errno = 0;
    if (!SyncFileData(mFile)) {
        // Before the rename: the target is still the old file.
        const int saved = errno;
        const QFileDevice::FileError error = mFile.error();
        const QString reason = error != QFileDevice::NoError ? mFile.errorString() : qt_error_string(saved);
        mFile.cancelWriting();
        return fail(error != QFileDevice::NoError ? error : QFileDevice::WriteError, saved, reason);
    }
    errno = 0;
    if (!mFile.commit())
        return fail(mFile.error(), errno, mFile.errorString());
    // The new file is in place: the file is saved. The rename reaches the disk
    // with the folder; a folder that cannot be flushed is told, not failed.
    errno = 0;
    mFolderFlushed = SyncFolderOf(mFile.fileName());
    mFolderErrno = mFolderFlushed ? 0 : errno;
    return true;
}

QString DurableFile::folderNotFlushedText() const
{
    return FolderNotFlushedText(mFile.fileName(), mFolderErrno);
}

void DurableFile::cancelWriting()
{
    mFile.cancelWriting();
}

AppError FileWriteError(QFileDevice::FileError error, int savedErrno, const QString &reason, const QString &fileName)
{
    const QString where = QDir::toNativeSeparators(fileName);
    // A disk (or a quota) without room: the one cause the user can remedy at once.
    // A failed write reports it as a resource error (opening uses that for too
    // many open files); a write cut short only leaves it in errno.
    const bool full = savedErrno == ENOSPC || savedErrno == EDQUOT
        || (error == QFileDevice::ResourceError && savedErrno != EMFILE && savedErrno != ENFILE);
    if (full)
        return AppError(ErrDiskFull, AppError::standardDescription(ErrDiskFull) + QStringLiteral(": ") + where);
    // A write cut short reports no error of its own: the system's word is errno.
    const bool said = error != QFileDevice::NoError && !reason.isEmpty() && reason != QLatin1String("Unknown error");
    const QString why = said || savedErrno == 0 ? reason : qt_error_string(savedErrno);
    return AppError(ErrPathFileAccess, why + QStringLiteral(": ") + where);
}

QString NotWritableReason(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // This process's effective rights (AT_EACCESS): the ones its writes get.
    const auto refused = [](const QByteArray &name, int mode) {
        return ::faccessat(AT_FDCWD, name.constData(), mode, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
    };
    struct statvfs fileSystem {};
    const bool readOnlyMount = ::statvfs(folder.constData(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0;
    if (readOnlyMount || (::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0 && errno == EROFS))
        return LoadResStringEx(19096);
    if (refused(folder, W_OK | X_OK))
        return LoadResStringEx(19095);
    if (info.exists() && (refused(file, W_OK) || madeReadOnly(modeOf(file))))
        return LoadResStringEx(19094);
    return QString();
}

bool MadeReadOnly(const QString &path)
{
    return madeReadOnly(modeOf(QFile::encodeName(QFileInfo(path).absoluteFilePath())));
}

QString FolderNotFlushedText(const QString &fileName, int savedErrno)
{
    const QString why = savedErrno != 0 ? qt_error_string(savedErrno) : QStringLiteral("Unknown error");
    // The reason first: a path may hold any character.
    return ReplaceIfPresent(ReplaceIfPresent(LoadResStringEx(19090), QStringLiteral("*"), why), QStringLiteral("^"),
                            QDir::toNativeSeparators(fileName));
}

AppError DurableFile::saveError() const
{
    return FileWriteError(mError, mErrno, mReason, mFile.fileName());
}
