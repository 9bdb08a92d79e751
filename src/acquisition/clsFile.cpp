#include "clsFile.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "DurableFile.h"
#include "FileFingerprint.h"
#include "FileHead.h"
#include "MarkedText.h"
#include "OffMainThread.h"
#include "RegularFile.h"
#include "SaveLock.h"
#include "TextFile.h"
#include "ShellServices.h"
#include "basOldFormats.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "basXML.h"
#include "clsStringBuffer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

KeyedCollection<std::shared_ptr<clsFile>> gColFiles;

namespace {

// How far into the file a NUL rules every format out.
constexpr qsizetype kNoTextBytes = 4096;

// Whether the first bytes of the file rule out every format read here. They are
// all text: a NUL byte among the first bytes is in none of them, unless the text
// is UTF-16 or UTF-32 (which a data file may be, recognised by its byte order
// mark or its leading markup). A NUL put before an 8-bit data file is no wide
// text: the file is none of the formats as it stands.
bool StartsAsNoFormat(const FileHead &head)
{
    return head.bytes.left(kNoTextBytes).contains('\0') && !WideXmlEncoding(head.bytes);
}

} // namespace

QString UnableToOpenText(const QString &fileName)
{
    return ReplaceIfPresent(LoadResStringEx(19001), QStringLiteral("^"), fileName);
}

QString FileFailureText(const QString &fileName, const QString &reason)
{
    const QString path = QDir::toNativeSeparators(fileName);
    if (!path.isEmpty() && (reason.contains(path) || reason.contains(fileName)))
        return reason;
    return path + QStringLiteral("\r\n\r\n") + reason;
}

QString clsFile::UnsavableText() const
{
    bool incomplete = false;
    for (const auto &d : InstrumentDatas)
        d.item->forEachLog([&incomplete](const clsLog &log) { incomplete = incomplete || log.IntervalsIncomplete; });
    return incomplete ? ReplaceIfPresent(LoadResStringEx(19003), QStringLiteral("^"), ShortenedFileName()) : QString();
}

QString ReaderErrorText(const AppError &error)
{
    if (error.number() == ErrInvalidMode)
        return LoadResStringEx(19002);
    return error.text();
}

clsFile::ReaderResult clsFile::readTrapped(bool oldStyle, const std::function<bool(ReaderResult &)> &body)
{
    ReaderResult r;
    try {
        if (!body(r)) {
            r.dataSets.clear();
            return r;
        }
    } catch (const AppError &e) {
        r.dataSets.clear();
        r.error = ReaderErrorText(e);
        r.outOfMemory = e.number() == ErrOutOfMemory;
        return r;
    } catch (const std::bad_alloc &) {
        r.dataSets.clear();
        r.error = OutOfMemoryText();
        r.outOfMemory = true;
        return r;
    }
    r.ok = true;
    r.oldStyle = oldStyle;
    return r;
}

QString NulReachedText(qint64 line, qint64 column)
{
    return FillMarks(LoadResStringEx(19080), QString::number(line), QString::number(column));
}

bool clsFile::readFileBytes(ReaderResult &r, QByteArray &bytes) const
{
    qint64 nulAt = -1;
    if (!ReadWholeFile(FileName, bytes, &nulAt)) {
        r.error = UnableToOpenText(FileName);
        return false;
    }
    if (nulAt < 0) {
        r.read = FileFingerprint::OfBytes(bytes);
        return true;
    }
    // The older formats are 8-bit text, none of which holds a NUL: the read
    // stopped at it, and the rest of the file is never read.
    // A byte order mark in front is no character of the first line.
    TextForm form;
    form.utf8 = StartsWithUtf8Mark(bytes);
    const TextPlace place = PlaceInText(bytes, nulAt, form);
    bytes = QByteArray();
    r.error = NulReachedText(place.line, place.column);
    r.damaged = true;
    return false;
}

bool clsFile::JustAcquired() const
{
    return !FileName.contains(QLatin1Char('/'));
}

QString clsFile::ShortenedFileName() const
{
    return FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
}

bool clsFile::IsInCollection() const
{
    return FileId > 0 && gColFiles.contains(QString::number(FileId) + QLatin1Char('~'));
}

bool clsFile::IsChanged() const
{
    if (mBlnChanged)
        return true;
    bool edited = false;
    for (const auto &entry : InstrumentDatas)
        entry.item->forEachLog([&edited](const clsLog &log) { edited = edited || log.IsEdited(); });
    // A recalculation the user asked for (Force Recalc) marks its log once it
    // answers; until then the file counts as changed, so a close that gives up
    // waiting for a long pass still asks. One that fails changed nothing.
    return edited || LogsRecalculating(OpenRecalculations::LetGo);
}

void clsFile::markSaved()
{
    mBlnChanged = false;
    for (const auto &entry : InstrumentDatas)
        for (const LogCollection *c : {&entry.item->Locations, &entry.item->Octaves, &entry.item->ThirdOctaves})
            for (const auto &log : *c)
                log.item->MarkSaved();
}

void clsFile::RenameFile(const QString &strNewFileName)
{
    // Only a bare name: the file stays in its folder.
    const QString name = strNewFileName;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        throw AppError(ErrBadFileName, ReplaceIfPresent(LoadResStringEx(19005), QStringLiteral("^"), name));
    if (JustAcquired()) {
        FileName = name;
        return;
    }
    const QString target = QFileInfo(FileName).dir().filePath(name);
    // Its own name again (an edit confirmed unchanged) is no rename.
    if (target == FileName)
        return;
    if (QFileInfo::exists(target))
        throw AppError(ErrFileExists, QStringLiteral("File already exists: ") + target);
    QFile file(FileName);
    if (!file.rename(target))
        throw AppError(ErrPathFileAccess, file.errorString());
    // The bytes this copy knows moved with the file.
    if (!mOnDiskPath.isEmpty() && SameFilePath(mOnDiskPath, FileName))
        mOnDiskPath = target;
    FileName = target;
}

bool clsFile::mayBeRead(int reader, const FileHead &head)
{
    switch (reader) {
    case 1: return MayBeOldSoundFile(head);
    case 2: return MayBeSoundFile(head);
    case 3: return MayBeMachineLogFile(head);
    case 4: return MayBeProjectFileOld(head);
    default: return MayBeXmlFile(head);
    }
}

clsFile::ReaderResult clsFile::runReader(int reader)
{
    switch (reader) {
    case 1: return OpenOldSoundFile();
    case 2: return OpenSoundFile();
    case 3: return OpenMachineLogFile();
    case 4: return OpenProjectFileOld();
    default: return OpenXmlFile();
    }
}

bool clsFile::FileOpen()
{
    if (FileId >= 1)
        return true;
    // Opening waits for its logs while events run: no second open or download
    // may start on top of it, nor it on top of them.
    if (RefuseWhileBusy())
        return false;
    AcquisitionBusyScope busy(AcquisitionTask::FileOpen);
    ClearFileOpenStop();
    // Checked before anything opens the file: a FIFO would block the open for
    // good and a device would never end. A missing file is left to the readers.
    if (KindOfFile(FileName) == FileKind::Other) {
        ShowMessage(FileFailureText(FileName, LoadResStringEx(19071)), MsgCritical, gStrAppTitle);
        return false;
    }
    // The first bytes, read once: a file no format can begin as is refused from
    // them, and a reader whose format they rule out is passed over, so that no
    // reader reads a large file of another kind whole. A file that cannot be read
    // here is left to the readers, which say why.
    const std::optional<FileHead> head = ReadFileHead(FileName);
    if (head && StartsAsNoFormat(*head)) {
        ShowMessage(FileFailureText(FileName, LoadResStringEx(19002)), MsgCritical, gStrAppTitle);
        return false;
    }
    // A NUL in a wide text is a byte of its characters: only the XML reader, which
    // reads such text, can tell one that is damage.
    const bool wideText = head && WideXmlEncoding(head->bytes);
    const QString ext = FileName.right(4).toLower();
    std::vector<int> order = {5, 4, 3, 2, 1};
    if (ext == QLatin1String(".csv") || ext == QLatin1String(".hwf") || ext == QLatin1String(".hwo"))
        order = {1, 5, 4, 2, 3};
    else if (ext == QLatin1String(".hw2") || ext == QLatin1String(".hw4"))
        order = {2, 5, 4, 1, 3};
    else if (ext == QLatin1String(".log"))
        order = {3, 5, 4, 2, 1};
    else if (ext == QLatin1String(".hwp"))
        order = {4, 5, 3, 2, 1};

    // Taken before the file is read: a save through another of its names
    // meanwhile is then seen at this copy's save.
    const FileNames names = FileNames::Of(FileName);
    QString firstError;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (head && !mayBeRead(order[position], *head))
            continue;
        // Each reader fills its own list: what a failing reader read is dropped.
        ReaderResult result = runReader(order[position]);
        if (result.stopped)
            return false;
        const bool accepted = result.ok && (position == 0 || !result.dataSets.empty() || !InstrumentDatas.isEmpty());
        if (accepted) {
            const int before = InstrumentDatas.count();
            for (const auto &dataSet : result.dataSets)
                InstrumentDatas.add(dataSet);
            mBlnOldStyle = result.oldStyle;
            mBlnOlderFormat = order[position] != 5;   // every reader but the data file's
            try {
                CopyDoseLogSamples();
                RecalcValues();
                // The file as read: what the open worked out changes nothing.
                markSaved();
                // The bytes the reader read, which its data sets hold: a save
                // goes over no others without asking.
                mOnDisk = result.read;
                mOnDiskPath = FileName;
                mNamesRead = names;
                mChangeFound.reset();
            } catch (const AppError &e) {
                // Values read that cannot be worked with: open nothing rather than half a file.
                while (InstrumentDatas.count() > before)
                    InstrumentDatas.remove(InstrumentDatas.count());
                ShowMessage(FileFailureText(FileName, e.text()), MsgCritical, gStrAppTitle);
                return false;
            }
            return true;
        }
        if (result.damaged && wideText && order[position] != 5) {
            result.damaged = false;
            result.error = LoadResStringEx(19002);
        }
        // A file whose first bytes show an XML data file is one whatever its
        // name: what its reader found wrong is what the user is told, where it
        // is, rather than that the file is of no format the name suggests.
        if (position == 0 || result.outOfMemory || result.damaged
            || (order[position] == 5 && head && !result.error.isEmpty()))
            firstError = result.error;
        // Another reader would read the whole file again, only to run out too; or
        // reach the same NUL, which no format holds.
        if (result.outOfMemory || result.damaged)
            break;
    }
    if (firstError.isEmpty())
        firstError = LoadResStringEx(19002);
    // Several files may be opening (dropped together, or named on the command
    // line): the message says which one failed.
    ShowMessage(FileFailureText(FileName, firstError), MsgCritical, gStrAppTitle);
    return false;
}

namespace {

// The error of a save whose file on disk can no longer be read (its permissions
// changed, say): what it holds now cannot be told, so it is not saved over.
AppError noLongerReadable(const QString &fileName)
{
    QFile file(fileName);
    QString why;
    OpenRegularFile(file, &why);
    return AppError(ErrPathFileAccess, ReplaceIfPresent(LoadResStringEx(19055), QStringLiteral("*"), why)
                                           + QStringLiteral(": ") + QDir::toNativeSeparators(fileName));
}

bool recalculating(const clsLog &log, clsFile::OpenRecalculations open)
{
    return log.IsRecalculating()
        && !(open == clsFile::OpenRecalculations::LetGo ? log.OnlyTheOpensRecalculation()
                                                         : log.WaitsOnlyForTheOpensRecalculation());
}

} // namespace

bool clsFile::LogsRecalculating(OpenRecalculations open) const
{
    bool any = false;
    for (const auto &entry : InstrumentDatas)
        entry.item->forEachLog([&any, open](const clsLog &log) { any = any || recalculating(log, open); });
    return any;
}

bool clsFile::WaitForRecalculations(int timeoutMs, OpenRecalculations open)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (LogsRecalculating(open) && !deadline.hasExpired()) {
        // Held here: a log the file lets go of meanwhile is not freed under the
        // wait. A log whose recalculation is its open's, let go, is not waited for.
        std::vector<std::shared_ptr<clsLog>> logs;
        for (const auto &entry : InstrumentDatas)
            for (const LogCollection *c : {&entry.item->Locations, &entry.item->Octaves, &entry.item->ThirdOctaves})
                for (const auto &log : *c)
                    if (recalculating(*log.item, open))
                        logs.push_back(log.item);
        ::WaitForRecalculations(logs, int(std::max<qint64>(deadline.remainingTime(), 0)));
    }
    return !LogsRecalculating(open);
}

QString clsFile::BuildXmlText(bool blnIncludeIntervals)
{
    clsStringBuffer buffer;
    buffer.append(QStringLiteral("<?xml version=\"1.0\"?><instruments>"));
    for (const auto &entry : InstrumentDatas)
        buffer.append(entry.item->SetTagData(blnIncludeIntervals));
    buffer.append(QStringLiteral("</instruments>"));
    return buffer.getString();
}

void clsFile::FileSave(ChangedOnDisk changed)
{
    const auto refuseIfIncomplete = [this] {
        // Saving a log whose intervals are missing would write it without them.
        if (const QString why = UnsavableText(); !why.isEmpty())
            throw AppError(ErrPathFileAccess, why);
        for (const auto &entry : InstrumentDatas) {
            entry.item->forEachLog([this](const clsLog &log) {
                if (log.IntervalsToCome())
                    throw AppError(ErrPathFileAccess,
                                   ReplaceIfPresent(LoadResStringEx(19004), QStringLiteral("^"), ShortenedFileName()));
            });
        }
    };
    refuseIfIncomplete();
    // A log being recalculated holds its new criterion, exchange rate or exposure
    // time beside values worked out for the old ones until the answer comes: the
    // save waits for it, the windows painting meanwhile.
    if (!WaitForRecalculations())
        throw AppError(ErrPathFileAccess,
                       ReplaceIfPresent(LoadResStringEx(19007), QStringLiteral("^"), ShortenedFileName()));
    refuseIfIncomplete();
    // The same text as BuildXmlText(true). Only the logs' intervals touch every
    // record: they are written from snapshots of the records, with the rest of the
    // text, on a thread of their own, streamed to the file a megabyte at a time,
    // so a large file is never held whole (as UTF-16 or as UTF-8).
    clsStringBuffer text;
    text.setDeferring(true);
    text.append(QStringLiteral("<?xml version=\"1.0\"?><instruments>"));
    for (const auto &entry : InstrumentDatas)
        entry.item->WriteTagData(true, text);
    text.append(QStringLiteral("</instruments>\r\n"));
    // What the save may go over at its path: nothing there (a file deleted since
    // is made again), the bytes this copy read or last wrote there, and those the
    // user chose to save over. A path this copy never read or wrote (Save As) is
    // written over whatever it holds: the Save dialog asked about that file.
    const bool ownPath = !mOnDiskPath.isEmpty() && SameFilePath(mOnDiskPath, FileName);
    const FileFingerprint known = mOnDisk;
    const FileNames namesKnown = mNamesRead;
    const std::optional<ChangeFound> chosen =
        changed == ChangedOnDisk::SaveOver ? mChangeFound : std::optional<ChangeFound>();
    // A file with other names (hard links) that lost one since is changed too:
    // the save made through that name is not in this one.
    const auto changedOnDisk = [ownPath, known, namesKnown, chosen](const QString &fileName) -> std::optional<ChangeFound> {
        if (!ownPath)
            return std::nullopt;
        ChangeFound now{FileFingerprint::OfFile(fileName), FileNames::Of(fileName)};
        if (now.bytes.exists() && !now.bytes.read())
            throw noLongerReadable(fileName);
        if (now.bytes.exists() && now.bytes != known && !(chosen && now.bytes == chosen->bytes))
            return now;
        now.nameLost = namesKnown.lostANameIn(now.names) && !(chosen && !chosen->names.lostANameIn(now.names));
        return now.nameLost ? std::optional<ChangeFound>(now) : std::nullopt;
    };
    // Told once the file is in place: only its folder may not have reached the disk.
    QString folderNotFlushed;
    std::optional<ChangeFound> changeFound;
    FileFingerprint written;
    FileNames namesWritten;
    // Another copy saving the file meanwhile finishes first; the file is then
    // looked at as that save left it. The lock is taken, and let go, off the
    // main thread with the rest of the save (making its file waits on the
    // disk); only when another copy holds it does the save wait as the
    // program's other saves do: the window says that it waits, and the saves
    // of one quit wait once.
    {
        SaveLock lock(FileName);
        lock.runHolding([&, fileName = FileName] {
            changeFound = changedOnDisk(fileName);
            if (changeFound)
                return;
            DurableFile file(fileName);
            if (!file.open())
                throw FileWriteError(file.error(), file.systemError(), file.errorString(), fileName);
            FileFingerprint::Builder writing;
            // The cause of a failed write is taken at once: the file forgets it when the
            // save is abandoned.
            std::optional<AppError> failure;
            QStringEncoder utf8(QStringEncoder::Utf8);
            QByteArray bytes;
            clsStringBuffer buffer;
            buffer.setSink(
                [&](QStringView part) {
                    if (failure)
                        return;
                    bytes.resize(utf8.requiredSpace(part.size()));
                    const char *end = utf8.appendToBuffer(bytes.data(), part);
                    const qint64 size = end - bytes.constData();
                    if (!file.write(bytes.constData(), size))
                        failure = FileWriteError(file.error(), file.systemError(), file.errorString(), fileName);
                    writing.add(bytes.constData(), size);
                },
                qsizetype(1) << 20);
            text.replayInto(buffer);
            buffer.flush();
            if (failure) {
                file.cancelWriting();
                throw *failure;
            }
            // Looked at again just before the rename: a program that takes no lock
            // (or a copy that took this lock for stale during a very long write) may
            // have changed the file while this one wrote.
            changeFound = changedOnDisk(fileName);
            if (changeFound) {
                file.cancelWriting();
                return;
            }
            // The data reaches the disk before the file takes the old one's place.
            if (!file.commit())
                throw FileWriteError(file.error(), file.systemError(), file.errorString(), fileName);
            written = writing.result();
            namesWritten = FileNames::Of(fileName);
            if (!file.folderFlushed())
                folderNotFlushed = file.folderNotFlushedText();
        });
    }
    if (changeFound) {
        // Nothing was written: the file keeps the other hand's change, and this
        // copy its own, until the user chooses.
        mChangeFound = changeFound;
        const QString path = QDir::toNativeSeparators(FileName);
        throw AppError(ErrChangedOnDisk, ReplaceIfPresent(LoadResStringEx(changeFound->nameLost ? 19058 : 19049),
                                                          QStringLiteral("^"), path));
    }
    mOnDisk = written;
    mOnDiskPath = FileName;
    mNamesRead = namesWritten;
    mChangeFound.reset();
    markSaved();
    mBlnOldStyle = false;
    mBlnOlderFormat = false;
    if (!folderNotFlushed.isEmpty())
        ShowMessage(folderNotFlushed, MsgExclamation, gStrAppTitle);
}

std::shared_ptr<clsInsData> clsFile::DataSetOfSerial(const QString &serial, const QString *name) const
{
    for (const auto &entry : InstrumentDatas)
        if (entry.item->InsSerial == serial && (!name || entry.item->NameX == *name))
            return entry.item;
    return nullptr;
}

void clsFile::append(const std::shared_ptr<clsInsData> &objPrevInsData, bool blnCut, qint16 intAfter)
{
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->Copy(*objPrevInsData, true);
    dataSet->InsDataId = 0;
    for (LogCollection *c : {&dataSet->Locations, &dataSet->Octaves, &dataSet->ThirdOctaves})
        for (const auto &entry : *c) {
            entry.item->LogId = 0;
            if (!blnCut)
                entry.item->Selected = false;
        }
    if (InstrumentDatas.isEmpty()) {
        InstrumentDatas.add(dataSet);
        return;
    }
    if (intAfter == 0) {
        InstrumentDatas.add(dataSet, QString(), CollectionRef(1));
        return;
    }
    int position = 0;
    for (int i = 1; i <= InstrumentDatas.count(); ++i) {
        const qint16 id = InstrumentDatas.item(i)->InsDataId;
        if (position == 0) {
            if (id == intAfter)
                position = i;
        } else if (id == 0) {
            position = i;
        } else {
            break;
        }
    }
    if (position == 0 || position == InstrumentDatas.count())
        InstrumentDatas.add(dataSet);
    else
        InstrumentDatas.add(dataSet, QString(), std::nullopt, CollectionRef(position));
}

void clsFile::CancelBackgroundWork()
{
    for (const auto &entry : InstrumentDatas)
        for (LogCollection *c : {&entry.item->Locations, &entry.item->Octaves, &entry.item->ThirdOctaves})
            for (const auto &log : *c)
                log.item->CancelBackgroundWork();
}

void clsFile::CopyDoseLogSamples()
{
    for (const auto &entry : InstrumentDatas)
        for (LogCollection *c : {&entry.item->Locations, &entry.item->Octaves, &entry.item->ThirdOctaves})
            for (const auto &log : *c)
                log.item->CopyDoseLogSamples(false);
}

void clsFile::RecalcValues()
{
    for (const auto &entry : InstrumentDatas)
        entry.item->RecalcValues(false);
}
