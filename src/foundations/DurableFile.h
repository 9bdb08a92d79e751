#pragma once
// The one way the program writes a file the user keeps (data files, the
// protector database, the settings): the text goes into a temporary file beside
// the target, is flushed to the disk (fdatasync) before it takes the target's
// place by a rename, and the folder is flushed after, so that the rename itself
// is on the disk. A power loss at any moment leaves the old file or the new one,
// never an empty or half-written one. A failure before the rename leaves the old
// file as it was. Once the rename is done the file is saved: a folder that cannot
// be flushed after it is told as such (folderFlushed), not as a failed save.
//
// The temporary file has no name while it is written (where the file system
// allows), so a save killed then leaves nothing. It is named only for the
// rename, beside the file: "<file>.saving-", six random letters or digits and
// the writer's mark (a hash of the file's name and those six), the file's name
// cut short where the whole would not fit a name. Its writer holds the
// system's lock on it (flock) from before it has that name until it has taken
// the file's place: a save killed between the two leaves a whole copy under
// that name, which the next save of the file removes, once no writer holds it;
// a file beside it without the mark is no save's, and stays.

#include "AppError.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class DurableFile {
public:
    explicit DurableFile(const QString &path);
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;
    // Abandons a write not committed.
    ~DurableFile();

    // Makes the temporary file (write only), after removing what killed saves of
    // the same file left beside it.
    bool open();
    // False when not all was written.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes the data to the disk, puts the file in the target's place and
    // flushes the folder. False when the file could not be put in place: the
    // temporary file is removed and the target left as it was. True once it is
    // in place, whether or not the folder could be flushed after (folderFlushed).
    bool commit();
    // False after a commit whose folder could not be flushed: the new file is in
    // place, but a power loss before the system writes the folder out may bring
    // the old one back.
    bool folderFlushed() const { return mFolderFlushed; }
    // What the user is told of such a save, naming the file (as
    // FolderNotFlushedText below).
    QString folderNotFlushedText() const;
    // Abandons the write: the temporary file goes, the target stays.
    void cancelWriting();

    // Why the last step failed: Qt's error, the system's errno taken at once
    // (0 when it said nothing) and a readable reason.
    QFileDevice::FileError error() const { return mError; }
    int systemError() const { return mErrno; }
    QString errorString() const { return mReason; }
    // The error the user sees for the failed save, naming the target file (as
    // FileWriteError below).
    AppError saveError() const;

private:
    bool fail(QFileDevice::FileError error, int systemError, const QString &reason);
    bool writeHere(const char *data, qint64 size);
    bool nameTemporaryFile();
    void closeFile();

    QString mPath;       // as the caller named it: what messages name
    QString mTarget;     // the file replaced (SaveTargetPath)
    QByteArray mTemporary;  // the temporary file's path, once it has a name
    int mFd = -1;
    QFileDevice::FileError mError = QFileDevice::NoError;
    int mErrno = 0;
    QString mReason;
    bool mFolderFlushed = true;
    int mFolderErrno = 0;
};

// The error of a save that failed: "61: Disk full" and the path when the disk has
// no room (savedErrno is errno taken right after the failing call), otherwise
// "75:" with the reason and the path ("75: The folder is not writable: <path>").
AppError FileWriteError(QFileDevice::FileError error, int savedErrno, const QString &reason, const QString &fileName);

// The file a save of `path` replaces: a link is followed to the file it names
// (as far as links lead), so that the save replaces that file and the link
// stays; the path otherwise, made absolute. Every save of one file takes its
// lock (SaveLock) and makes its temporary file beside this one, whichever path
// it was named by.
QString SaveTargetPath(const QString &path);

// The path of a file of the program's own beside `target` (a lock):
// "<target><ending>" where that and `more` bytes after it fit a name the folder
// takes; else the file's name cut, at the start of a character, and a hash of
// it whole before the ending, so that each file's stays its own.
QString NameBeside(const QString &target, const QByteArray &ending, qsizetype more = 0);

// Removes what saves of the file at `target` (a SaveTargetPath) killed between
// naming their temporary file and putting it in place left beside it: each file
// named as a save of it names its temporary file, the writer's mark checked,
// whose writer no longer holds its lock. One a live writer holds is left to it.
void RemoveLeftSaves(const QString &target);

// Why a file cannot be saved at its path as the file system stands now, for the
// user: the file system is read-only, the folder takes no new file (a save makes
// its temporary file there), or the file itself is read-only (a save does not
// replace a file its owner has made read-only, MadeReadOnly, whoever runs the
// program). Looked at in that order, with this process's own rights; empty when none of them holds (the folder missing,
// say, which the system's own reason tells).
QString NotWritableReason(const QString &path);

// Whether the file at `path` is one its owner made read-only: no write bit for
// its owner, its group or others. A save refuses it whoever runs the program
// (root's rights pass over the mode); false when there is no such file.
bool MadeReadOnly(const QString &path);

// The notice of a file saved whose folder could not be flushed after (savedErrno:
// errno of the folder's flush): the file and the system's reason.
QString FolderNotFlushedText(const QString &fileName, int savedErrno);

// Flushes what a file holds to the disk (its data; fdatasync): for a file whose
// writing and renaming another part does (the settings). False, with errno set,
// when the system could not.
bool SyncFileData(QFileDevice &file);
// Flushes the folder holding `path`, so that a rename into it is on the disk.
// A file system that cannot flush folders (it answers EINVAL, ENOTSUP, EOPNOTSUPP
// or ENOSYS, or it is read-only) counts as done. False, with errno set, when the
// system failed.
bool SyncFolderOf(const QString &path);

// The flushes go through one call, which a test may replace to see them made or
// make them fail (nullptr: the system's own). `folder` tells a folder's flush.
using DiskSyncCall = int (*)(int fd, bool folder);
void SetDiskSyncCall(DiskSyncCall call);
