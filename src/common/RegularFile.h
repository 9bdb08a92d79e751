#pragma once
// Files named from outside (a path on the command line, a dropped or recent
// file, a data file's readers, the protector database) are read only when they
// are regular files. Opening a FIFO blocks until something writes to it, and a
// device such as /dev/zero never ends: either would hang the program or fill its
// memory. The path is checked by stat before anything opens it, and the file is
// opened without waiting and checked again once open, so one put in its place
// meanwhile cannot block the open either.

#include <QFile>
#include <QString>

enum class FileKind {
    Regular,   // a regular file (a symbolic link to one included)
    Missing,   // nothing there, or stat itself failed
    Other,     // a folder, FIFO, socket or device
};

// What the path names, by stat alone: nothing is opened.
FileKind KindOfFile(const QString &path);

// Opens the file named by `file` for reading when it is a regular file. False,
// with the reason in `reason`, when it is not one or cannot be opened; the file
// is then left closed.
bool OpenRegularFile(QFile &file, QString *reason = nullptr);

// Whether two paths name the same file. File names on this system are
// case-sensitive: paths are compared exactly, after resolving ".", "..", links and
// relative parts. A name without a folder (a download never saved) names no file
// on disk and equals no other name.
bool SameFilePath(const QString &a, const QString &b);
