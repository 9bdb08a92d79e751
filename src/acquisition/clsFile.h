#pragma once
// One data file: its path, its id among the open files and its instrument data
// sets. Chooses and runs the reader for the file's format, writes the XML data
// file, tells whether the file changed since it was opened or saved, renames it
// and takes pasted data sets.

#include "AppError.h"
#include "DurableFile.h"
#include "FileFingerprint.h"
#include "KeyedCollection.h"
#include "clsInsData.h"

#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using DataSets = std::vector<std::shared_ptr<clsInsData>>;
struct FileHead;

class clsFile {
public:
    qint16 FileId = 0;       // 0 until numbered; key "<id>~" in gColFiles
    bool Expanded = false;
    QString FileName;        // full path; a name without a folder ("Untitled") was never saved
    KeyedCollection<std::shared_ptr<clsInsData>> InstrumentDatas;
    bool ToBeSaved = false;

    bool JustAcquired() const;
    // Whether the user changed the file since it was opened or saved: a command
    // that edited it or one of its logs (a file never opened or saved is one to
    // save). A load, the open's recalculation and what they derive change
    // nothing.
    bool IsChanged() const;
    // A command changed the file itself: its data sets (renamed, pasted, cut,
    // deleted) or the logs it holds (pasted, cut, deleted).
    void MarkChanged() { mBlnChanged = true; }
    bool IsInCollection() const;
    bool IsOldStyle() const { return mBlnOldStyle; }
    // Read from a format older than the data file's (the old sound files, a
    // machine log, the tag text of an old project file): a save writes a data
    // file, which goes over the file read only when the user names it.
    bool IsOlderFormat() const { return mBlnOlderFormat; }
    QString ShortenedFileName() const;
    // Why no save of the file can be made, whatever its name: a log whose
    // intervals could not all be loaded would be written without them. Empty when
    // it can be saved.
    QString UnsavableText() const;

    // Which recalculations count: a save waits for every one (the recalculation
    // on open of a log whose intervals are still to come never runs before the
    // load, which a save waits for first); a close or quit lets the recalculation
    // on open go with the rest of the open, running or not.
    enum class OpenRecalculations { Counted, LetGo };
    // Whether a log of the file is being recalculated (or waits for its intervals
    // to be recalculated once they are in): its values may still change.
    bool LogsRecalculating(OpenRecalculations open = OpenRecalculations::Counted) const;
    // Lets events run, the user's input held back, until no log of the file is
    // being recalculated or timeoutMs have passed; answers whether none is.
    bool WaitForRecalculations(int timeoutMs = kRecalculationWaitMs,
                               OpenRecalculations open = OpenRecalculations::Counted);
    // How long a save, or a close that asks about saving, waits at most for the
    // recalculations of the file's logs.
    static constexpr int kRecalculationWaitMs = 10 * 60 * 1000;

    // Renames the file on disk to a bare name in its own folder; never overwrites
    // an existing file. A file never saved only takes the new name.
    void RenameFile(const QString &strNewFileName);
    // Reads the file with the readers its extension suggests, first one first,
    // passing over those whose format the file's first bytes rule out. False,
    // after telling the user why, when none can read it.
    bool FileOpen();
    // What a save does with a file that changed on disk since this copy read or
    // last wrote it (another copy of the program saved it, say), or that had
    // another name when this copy read it that no longer leads to it (another
    // copy saved it through that name, or the name was removed).
    enum class ChangedOnDisk {
        // Writes nothing and raises ErrChangedOnDisk, naming the file; the change
        // found is kept for the user's choice.
        Refuse,
        // The user chose to save over the change the refused save found. A file
        // changed again since is refused again.
        SaveOver,
    };
    // Writes the XML data file (through a temporary file and a rename, so a failed
    // save leaves the old file as it was). Waits for its logs' recalculations
    // first, so what it writes is what they give. Refuses a file whose intervals
    // are not all loaded. A file whose bytes on disk are no longer those this copy
    // read or last wrote there is saved over only as `changed` allows; one deleted
    // meanwhile is made again, and a name the file did not have (Save As, whose
    // dialog asked about a file there) is written over. The look at the file, the
    // write and the rename happen under the file's lock (SaveLock), so two copies
    // saving at once take turns and the later one finds the earlier one's change.
    // Once the new file is in place the file counts as saved: a folder that could
    // not be flushed after is told to the user, not raised.
    void FileSave(ChangedOnDisk changed = ChangedOnDisk::Refuse);
    // Whether the change the last refused save found is a name of the file that
    // no longer leads to it (its bytes here as this copy knows them).
    bool ChangeFoundIsAnotherName() const { return mChangeFound && mChangeFound->nameLost; }
    void append(const std::shared_ptr<clsInsData> &objPrevInsData, bool blnCut, qint16 intAfter);
    // The first data set of the file whose instrument serial is `serial` (exactly)
    // and, when a name is given, whose name is that name: the data set logs of that
    // instrument join. None when the file has no such data set.
    std::shared_ptr<clsInsData> DataSetOfSerial(const QString &serial, const QString *name = nullptr) const;
    // Abandons the background work of every log of the file (what closing the file
    // does first): queued and running load and recalculation jobs stop at their
    // next record and none of their results arrives.
    void CancelBackgroundWork();
    void CopyDoseLogSamples();

    // The whole XML data file as text (with or without the intervals).
    QString BuildXmlText(bool blnIncludeIntervals);

    // Reads machine-log text (a logger's download reply) into a new data set with
    // one log, appended to InstrumentDatas. False, with the reason in strMsg, when
    // the text is not machine-log text.
    bool FileOpenLog(QString &strMsg, const QString &strDataStream);
    // The same for the machine-log file named by FileName.
    bool FileOpenLogFile(QString &strMsg);

private:
    struct ReaderResult {
        bool ok = false;
        bool oldStyle = false;
        DataSets dataSets;
        QString error;
        // The file did not fit in memory: no other reader is tried.
        bool outOfMemory = false;
        // The reader reached a NUL character, which no text of any format holds
        // (the file turns to zeros there, say): no other reader is tried, and the
        // error says where it lies.
        bool damaged = false;
        // The open was asked to stop (the program is quitting): nothing else is
        // tried and nothing is said.
        bool stopped = false;
        // The bytes of the file the reader read (Missing when it read none).
        FileFingerprint read;
    };
    ReaderResult runReader(int reader);
    // Whether the file can be of a reader's format, told from its first bytes
    // before the reader reads it whole: false passes the reader over. Each
    // format's answer is given beside its reader.
    static bool mayBeRead(int reader, const FileHead &head);
    static bool MayBeXmlFile(const FileHead &head);
    static bool MayBeProjectFileOld(const FileHead &head);
    static bool MayBeOldSoundFile(const FileHead &head);
    static bool MayBeSoundFile(const FileHead &head);
    static bool MayBeMachineLogFile(const FileHead &head);
    // Runs a reader's body, which fills the result and answers whether it read the
    // file (false: not this format, or the result's error says why). An error it
    // raises, running out of memory included, becomes the result's text, and
    // nothing it read is kept.
    static ReaderResult readTrapped(bool oldStyle, const std::function<bool(ReaderResult &)> &body);
    // The bytes of the file named by FileName, noted in the result as read;
    // false, with the reader's text, when it cannot be read.
    bool readFileBytes(ReaderResult &r, QByteArray &bytes) const;
    ReaderResult OpenXmlFile();
    ReaderResult OpenProjectFileOld();
    ReaderResult OpenOldSoundFile();
    ReaderResult OpenSoundFile();
    ReaderResult OpenMachineLogFile();
    // Machine-log text into a data set (shared by the file and the download).
    ReaderResult readMachineLog(const QString &text);
    // Keeps what a machine-log read gave, or hands its message to the caller.
    bool acceptMachineLog(ReaderResult result, QString &strMsg);
    void RecalcValues();
    // The file is as written or read: no change of it is left to save.
    void markSaved();

    bool mBlnOldStyle = false;
    bool mBlnOlderFormat = false;
    // A file never opened or saved is one to save.
    bool mBlnChanged = true;
    // The file's bytes as this copy last read or wrote them, and the path they
    // are at (empty: never read or written here).
    FileFingerprint mOnDisk;
    QString mOnDiskPath;
    // The names the file had when this copy last read or wrote it.
    FileNames mNamesRead;
    // What the last refused save found there instead, for the user's choice.
    struct ChangeFound {
        FileFingerprint bytes;
        FileNames names;
        bool nameLost = false;
    };
    std::optional<ChangeFound> mChangeFound;
};

// The open files, keyed by "<FileId>~".
extern KeyedCollection<std::shared_ptr<clsFile>> gColFiles;

// The message for a file that failed: its path on the first line, the reason
// after an empty line. A reason that names the path already ("Unable to open
// <path>") is the whole message: the path shows once.
QString FileFailureText(const QString &fileName, const QString &reason);

// The error text of a reader for a failure.
QString ReaderErrorText(const AppError &error);
QString UnableToOpenText(const QString &fileName);
// The reason given for a data file that holds a NUL character at a line and
// column: it is damaged there.
QString NulReachedText(qint64 line, qint64 column);
