#pragma once
// The first bytes of a file being opened. Each reader tells from them whether
// the file can be of its format before it reads the file whole, so a large file
// of some other kind (a text of hundreds of megabytes) is refused at once rather
// than read whole, and parsed, by every reader in turn.
//
// What each format may begin with is decided beside its reader (clsFile's
// MayBe... functions). The head is far longer than any format needs to show
// what it is: an XML data file shows it in its first characters after a byte
// order mark and blanks; the older text formats in their first lines.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct FileHead {
    // The first kFileHeadBytes bytes of the file, or all of it when it is shorter.
    QByteArray bytes;
    // The file ends within them: a reader sees all there is.
    bool whole = false;
};

inline constexpr qsizetype kFileHeadBytes = qsizetype(256) << 10;

// Reads the head of a regular file (opened without waiting, see RegularFile.h).
// Nothing when the file cannot be opened or read: the readers then say why.
std::optional<FileHead> ReadFileHead(const QString &path);

// The bytes of the head up to its last line end (CR or LF), so that a reader
// scanning lines or items sees only whole ones; all of them when the head is the
// whole file. Empty when a partial head holds no line end at all.
QByteArray WholeLinesOf(const FileHead &head);
