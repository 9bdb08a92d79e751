/*
 * A path is classified by stat alone, and is opened only as a regular file: opened without
 * waiting, checked again on the descriptor, then handed to QFile. Paths are compared after
 * resolving them to canonical form.
 */
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString notRegularReason()
{
    return QStringLiteral("not a regular file (a folder, a device, a pipe or a socket)");
}

} // namespace

FileKind KindOfFile(const QString &path)
{
    struct stat info {};
    // stat follows symbolic links; an empty path counts as missing.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileKind::Missing;
    return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

bool OpenRegularFile(QFile &file, QString *reason)
{
    const QString path = file.fileName();
    // A missing path goes on to the open, so the reason given is the open's own error.
    if (KindOfFile(path) == FileKind::Other) {
        if (reason)
            *reason = notRegularReason();
        return false;
    }
    // Without waiting: whatever has come into the path's place since the check,
    // the open returns at once.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (reason)
            *reason = qt_error_string(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is kept before close can change it.
        const int error = errno;
        ::close(fd);
        if (reason)
            *reason = qt_error_string(error);
        return false;
    }
    // Checked on the descriptor itself, so whatever replaced the path after the stat is caught
    // here.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (reason)
            *reason = notRegularReason();
        return false;
    }
    // A regular file never waits; reads of it behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds; on failure it is
    // closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

namespace {

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    // The canonical path is empty when nothing exists there; the cleaned absolute path then stands
    // in, so two names of a file not yet made still compare.
    return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
}

} // namespace

bool SameFilePath(const QString &a, const QString &b)
{
    // A name without a slash equals nothing, even an identical name.
    if (!a.contains(QLatin1Char('/')) || !b.contains(QLatin1Char('/')))
        return false;
    return a == b || canonical(a) == canonical(b);
}
