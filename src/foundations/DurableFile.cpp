#include "DurableFile.h"

#include "MarkedText.h"
#include "basStrings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// A temporary file of a save is named "<file>.saving-", six letters or digits
// drawn at random, and the writer's mark: ten hexadecimal digits of a hash of
// the file's whole name and those six. So the cleanup of a killed save's
// leftover tells a file a save of the program made from any other, a user's
// "<file>.saving-backup" included. Where the whole would not fit a name the
// folder takes, <file> is cut and hashed as NameBeside does.
const QByteArray kSavingMark = QByteArrayLiteral(".saving-");
constexpr int kSavingTagLength = 6;
constexpr int kWriterMarkLength = 10;

// The longest name a file in `folder` may have, in bytes.
qsizetype longestName(const QByteArray &folder)
{
    const long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return longest > 0 ? qsizetype(longest) : qsizetype(NAME_MAX);
}

// `name` cut to at most `size` bytes, at the start of a character.
QByteArray cutAtCharacter(const QByteArray &name, qsizetype size)
{
    if (name.size() <= size)
        return name;
    while (size > 0 && (uchar(name.at(size)) & 0xC0) == 0x80)
        --size;
    return name.left(size);
}

QByteArray writerMark(const QByteArray &fileName, QByteArrayView tag)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData("temporary file of a save");
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(fileName);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(tag);
    return hash.result().toHex().left(kWriterMarkLength);
}

// What every temporary file of a save of `target` begins with.
QByteArray temporaryPrefix(const QString &target)
{
    return QFile::encodeName(QFileInfo(NameBeside(target, kSavingMark, kSavingTagLength + kWriterMarkLength)).fileName());
}

QByteArray temporaryName(const QString &target)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tag;
    for (int i = 0; i < kSavingTagLength; ++i)
        tag += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    const QFileInfo info(target);
    return QFile::encodeName(info.absolutePath()) + '/' + temporaryPrefix(target) + tag
        + writerMark(QFile::encodeName(info.fileName()), tag);
}

// Whether a name in the folder is one a save of the file named `fileName` gave
// its temporary file: its prefix, a tag, and the writer's mark of both.
bool isTemporaryName(const char *entry, const QByteArray &prefix, const QByteArray &fileName)
{
    const QByteArrayView name(entry);
    if (name.size() != prefix.size() + kSavingTagLength + kWriterMarkLength || !name.startsWith(prefix))
        return false;
    const QByteArrayView tag = name.sliced(prefix.size(), kSavingTagLength);
    for (const char c : tag)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return name.sliced(prefix.size() + kSavingTagLength) == writerMark(fileName, tag);
}

// Whether a temporary file may be made without a name (O_TMPFILE) and named
// later: naming it takes reaching this process's open files by name
// (/proc/self/fd). Whether the file system makes unnamed files is told when
// one is made.
bool namesLater()
{
    static const bool procFiles = ::access("/proc/self/fd", X_OK) == 0;
    return procFiles;
}

// Calls the system until it is not interrupted.
template <typename Call>
auto unInterrupted(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace

QString SaveTargetPath(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // As far as links lead: a loop of links is saved over by its own name.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path).absoluteFilePath() : info.absoluteFilePath();
}

QString NameBeside(const QString &target, const QByteArray &ending, qsizetype more)
{
    const QFileInfo info(target);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    const qsizetype longest = longestName(QFile::encodeName(info.absolutePath()));
    if (fileName.size() + ending.size() + more <= longest)
        return target + QString::fromLatin1(ending);
    const QByteArray hash =
        '.' + QCryptographicHash::hash(fileName, QCryptographicHash::Sha256).toHex().left(16);
    const QByteArray name = cutAtCharacter(fileName, longest - more - ending.size() - hash.size()) + hash + ending;
    return QDir(info.absolutePath()).filePath(QFile::decodeName(name));
}

void RemoveLeftSaves(const QString &target)
{
    const QFileInfo info(target);
    const QByteArray fileName = QFile::encodeName(info.fileName());
    const QByteArray prefix = temporaryPrefix(target);
    DIR *folder = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!folder)
        return;
    const int folderFd = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (!isTemporaryName(entry->d_name, prefix, fileName))
            continue;
        const int fd = unInterrupted(
            [&] { return ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
        if (fd < 0)
            continue;
        // Its writer holds the file's lock from before it had this name until
        // the file has taken the target's place: one whose lock can be taken has
        // no writer left. The name is removed only while it still names the file
        // looked at.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
            && named.st_ino == opened.st_ino)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(folder);
}

DurableFile::DurableFile(const QString &path) : mPath(path) {}

DurableFile::~DurableFile()
{
    closeFile();
}

bool DurableFile::fail(QFileDevice::FileError error, int systemError, const QString &reason)
{
    mError = error;
    mErrno = systemError;
    mReason = reason;
    return false;
}

void DurableFile::closeFile()
{
    if (mFd < 0)
        return;
    if (!mTemporary.isEmpty())
        ::unlink(mTemporary.constData());
    ::close(mFd);
    mFd = -1;
    mTemporary.clear();
}

bool DurableFile::open()
{
    closeFile();
    mTarget = SaveTargetPath(mPath);
    const QByteArray target = QFile::encodeName(mTarget);
    const mode_t mode = modeOf(target);
    if (madeReadOnly(mode)) {
        // Refused whoever runs the program, for the reason it would be told an
        // ordinary user (a read-only file system or folder comes first).
        const QString why = NotWritableReason(mTarget);
        return fail(QFileDevice::WriteError, EACCES, why.isEmpty() ? LoadResStringEx(19094) : why);
    }
    if (QFileInfo(mTarget).isDir())
        return fail(QFileDevice::OpenError, EISDIR, qt_error_string(EISDIR));
    RemoveLeftSaves(mTarget);
    // Made unnamed where the file system can (a save killed while it writes
    // leaves nothing, and the writer's lock is on the file before it bears a
    // name), else named at once and locked the moment after.
    const QByteArray folder = QFile::encodeName(QFileInfo(mTarget).absolutePath());
    int fd = -1;
    if (namesLater())
        fd = unInterrupted([&] { return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); });
    if (fd < 0 && (!namesLater() || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName(mTarget);
            fd = unInterrupted([&] { return ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666); });
            if (fd >= 0) {
                mTemporary = name;
                break;
            }
            if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        const int saved = errno;
        // The user is told which of file, folder or file system stands in the
        // way, else the system's own reason.
        const QString why = NotWritableReason(mTarget);
        return fail(QFileDevice::OpenError, saved, why.isEmpty() ? qt_error_string(saved) : why);
    }
    mFd = fd;
    ::flock(mFd, LOCK_EX | LOCK_NB);
    // The saved file keeps the mode of the one it replaces (the temporary file
    // was made with the process's own, and root's writes pass over a read-only
    // mode); a new file has the process's.
    if (mode != 0 && ::fchmod(mFd, mode & 07777) != 0) {
        const int saved = errno;
        closeFile();
        return fail(QFileDevice::PermissionsError, saved, qt_error_string(saved));
    }
    return true;
}

bool DurableFile::write(const char *data, qint64 size)
{
    if (mFd < 0)
        return fail(QFileDevice::WriteError, EBADF, qt_error_string(EBADF));
    return writeHere(data, size);
}

bool DurableFile::writeHere(const char *data, qint64 size)
{
    while (size > 0) {
        errno = 0;
        const ssize_t written = unInterrupted([&] { return ::write(mFd, data, std::size_t(size)); });
        if (written <= 0) {
            // A write that takes nothing without a reason is a disk without room.
            const int saved = written < 0 ? errno : ENOSPC;
            return fail(QFileDevice::WriteError, saved, qt_error_string(saved));
        }
        data += written;
        size -= written;
    }
    return true;
}

bool DurableFile::nameTemporaryFile()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(mFd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName(mTarget);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            mTemporary = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool DurableFile::commit()
{
    if (mFd < 0)
        return fail(QFileDevice::WriteError, EBADF, qt_error_string(EBADF));
    // Before the rename: the target is still the old file.
    int result;
    do {
        result = gSync(mFd, false);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int saved = errno;
        closeFile();
        return fail(QFileDevice::WriteError, saved, qt_error_string(saved));
    }
    if (mTemporary.isEmpty() && !nameTemporaryFile()) {
        const int saved = errno;
        closeFile();
        return fail(QFileDevice::RenameError, saved, qt_error_string(saved));
    }
    if (::rename(mTemporary.constData(), QFile::encodeName(mTarget).constData()) != 0) {
        const int saved = errno;
        closeFile();
        return fail(QFileDevice::RenameError, saved, qt_error_string(saved));
    }
    // In place: the name is the target's now, and the writer's lock goes with
    // the file's closing.
    mTemporary.clear();
    ::close(mFd);
    mFd = -1;
    // The new file is in place: the file is saved. The rename reaches the disk
    // with the folder; a folder that cannot be flushed is told, not failed.
    errno = 0;
    mFolderFlushed = SyncFolderOf(mTarget);
    mFolderErrno = mFolderFlushed ? 0 : errno;
    return true;
}

QString DurableFile::folderNotFlushedText() const
{
    return FolderNotFlushedText(mPath, mFolderErrno);
}

void DurableFile::cancelWriting()
{
    closeFile();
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
    return FillMarks(LoadResStringEx(19090), QDir::toNativeSeparators(fileName), why);
}

AppError DurableFile::saveError() const
{
    return FileWriteError(mError, mErrno, mReason, mPath);
}
