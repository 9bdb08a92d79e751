// The file commands of the main window: open, download and merge, close, save.

#include "mdiMain.h"

#include "AcquisitionBusy.h"
#include "AppError.h"
#include "ExplorerAccess.h"
#include "OffMainThread.h"
#include "basDialogs.h"
#include "basOpenFiles.h"
#include "basRecentFiles.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsInsData.h"
#include "clsOptions.h"
#include "frmExplorer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <new>
#include <utility>

// Marks a file command as running for as long as it lasts (also when it ends
// by an error), so that no other may start inside it. When the last one ends the
// commands are refreshed, whatever came of it: a refresh made while it ran shows
// the commands it holds back as unavailable, and a failure may leave nothing else
// to refresh them. (An error on its way out is refreshed after by the handler
// that reports it.)
class mdiMain::FileCommandScope {
public:
    explicit FileCommandScope(mdiMain *main) : mMain(main), mUnwinding(std::uncaught_exceptions())
    {
        ++mMain->mFileCommandDepth;
    }
    ~FileCommandScope() noexcept(false)
    {
        if (--mMain->mFileCommandDepth != 0)
            return;
        // Files asked for meanwhile open next, once this command has returned.
        if (!mMain->mWaitingOpens.isEmpty())
            QTimer::singleShot(0, mMain, [main = mMain] { main->openWaitingFiles(); });
        if (std::uncaught_exceptions() == mUnwinding)
            mMain->EnableMenusAndButtons(-1);
    }
    FileCommandScope(const FileCommandScope &) = delete;
    FileCommandScope &operator=(const FileCommandScope &) = delete;

private:
    mdiMain *mMain;
    int mUnwinding;
};

// While a file opens (its parse runs off the main thread and takes seconds for a
// long log) the windows paint but take no input, as for one step of the user:
// clicks and keys are dropped, but for a request to quit, which stops the open,
// and the answers to the questions that quitting asks.
class mdiMain::OpenInputGate : public QObject {
public:
    explicit OpenInputGate(mdiMain *main) : mMain(main)
    {
        ++mMain->mQuittableOpens;
        qApp->installEventFilter(this);
    }
    ~OpenInputGate() override
    {
        qApp->removeEventFilter(this);
        --mMain->mQuittableOpens;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
            break;
        default:
            // A file dropped from outside meanwhile is kept and opens once this
            // open has ended (no drag starts inside, the presses being held back).
            return false;
        }
        // A question box shown meanwhile takes its answer, and so do the popups it
        // opens (a combo's list, a file name's completions: windows of their own).
        if (const QWidget *modal = QApplication::activeModalWidget()) {
            if (watched == modal->windowHandle() || within(qobject_cast<QWidget *>(watched), modal))
                return false;
            if (QWidget *popup = QApplication::activePopupWidget(); popup && within(popup, modal)) {
                if (watched == popup->windowHandle() || within(qobject_cast<QWidget *>(watched), popup))
                    return false;
            }
        }
        return true;
    }

private:
    // Whether the widget is the other or lies inside it, across windows too.
    static bool within(const QWidget *widget, const QWidget *other)
    {
        for (; widget; widget = widget->parentWidget())
            if (widget == other)
                return true;
        return false;
    }

    mdiMain *mMain;
    // The waits of the open let events run, the input included (held back here).
    OffMainThreadInputGate mGate;
};

namespace {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The collection key of the file a node key names: the text after its first "F"
// (the whole key when it has none), followed by "~".
QString fileKeyOfNode(const QString &nodeKey)
{
    return nodeKey.mid(nodeKey.indexOf(QLatin1Char('F')) + 1) + QLatin1Char('~');
}

// The name Save proposes for a file read from an older format: the same name
// with ".xml", beside it, so that the instrument's own file is written over by
// a data file only when the user picks that very name.
QString DataFileNameBeside(const QString &oldFormatName)
{
    const QFileInfo old(oldFormatName);
    if (!old.isAbsolute())
        return oldFormatName;   // never saved anywhere: its name alone
    QString name = old.dir().filePath(old.completeBaseName() + QStringLiteral(".xml"));
    if (name == oldFormatName)
        name = oldFormatName + QStringLiteral(".xml");
    return name;
}

} // namespace

bool mdiMain::OpenFileByDialog(bool blnLastFile)
{
    if (FileCommandRunning())
        return false;
    FileDialogRequest request;
    request.title = LoadResStringEx(6528);
    request.initialDir = Options().DefaultDataDirectory;
    request.filter = LoadResStringEx(6541);
    const QString name = RunFileDialog(request, boxParent());
    if (name.isEmpty()) {
        EnableMenusAndButtons(-1);
        return false;
    }
    auto file = std::make_shared<clsFile>();
    file->FileName = name;
    return openFileObject(file, false, blnLastFile);
}

bool mdiMain::OpenRecentFile(int n, bool blnLastFile)
{
    if (n < 1 || n > gColRecentFiles.size())
        return false;
    auto file = std::make_shared<clsFile>();
    file->FileName = gColRecentFiles.at(n - 1).Path();
    return openFileObject(file, false, blnLastFile);
}

bool mdiMain::OpenFile(const QString &path, bool blnLastFile)
{
    if (path.isEmpty())
        return OpenFileByDialog(blnLastFile);
    // A relative path is relative to the folder the program was started in; the
    // file keeps its full path, so that saving it goes back to the same place.
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // A file dropped while another opens (or a download runs) is not lost: it
    // opens after it.
    if (FileCommandRunning()) {
        mWaitingOpens.append(fullPath);
        return false;
    }
    auto file = std::make_shared<clsFile>();
    file->FileName = fullPath;
    return openFileObject(file, true, blnLastFile);
}

void mdiMain::openWaitingFiles()
{
    // Another command that began first keeps them waiting until it ends.
    if (FileCommandRunning())
        return;
    const QStringList paths = std::exchange(mWaitingOpens, QStringList());
    for (qsizetype i = 0; i < paths.size(); ++i)
        OpenFile(paths.at(i), i == paths.size() - 1);
}

bool mdiMain::openFileObject(std::shared_ptr<clsFile> file, bool byPath, bool blnLastFile)
{
    // The program is ending: no further file opens (of several dropped, say).
    if (FileCommandRunning() || mQuitWhenOpenEnds)
        return false;
    const FileCommandScope running(this);
    for (const auto &open : gColFiles) {
        if (SameFilePath(open.item->FileName, file->FileName)) {
            file = open.item;
            break;
        }
    }
    bool opened = false;
    {
        const WaitCursor wait;
        const OpenInputGate gate(this);
        opened = file->FileOpen();
    }
    // Quitting was asked for while the file opened (and the open stopped): the
    // program ends now that the open has returned.
    if (mQuitWhenOpenEnds)
        QTimer::singleShot(0, this, [this] {
            // Still ending while it closes: nothing waiting opens after it.
            if (!close())
                mQuitWhenOpenEnds = false;
        });
    bool joined = false;
    if (opened && !file->IsInCollection()) {
        file->FileId = 0;
        gColFiles.add(file);
        joined = opened = numberNewFile(file->FileName);
    }
    if (opened && !byPath) {
        PutFirstInRecentFiles(file);
        UpdateRecentFileMenu();
    }
    // The commands are refreshed as the open ends (FileCommandScope).
    if (blnLastFile || joined)
        RebuildExplorerTrees();
    mTimer.start(1);
    return opened;
}

bool mdiMain::numberNewFile(const QString &fileName)
{
    try {
        ::AssignUniqueIDs(true, 0);
        return true;
    } catch (const AppError &e) {
        gColFiles.remove(gColFiles.count());
        ShowMessage(FileFailureText(fileName, e.text()), MsgCritical);
        return false;
    }
}

void mdiMain::DownloadData(const std::shared_ptr<clsFile> &objThisFile)
{
    if (FileCommandRunning())
        return;
    const FileCommandScope running(this);
    std::shared_ptr<clsFile> file = objThisFile;
    if (!file) {
        file = std::make_shared<clsFile>();
        file->FileName = QStringLiteral("Untitled");
    }
    const auto data = std::make_shared<clsInsData>();
    if (!data->DownloadData())
        return;

    // The logs join a data set of the file that has the same name and serial, as
    // a pasted data set joins its meter's; a meter of the same model with another
    // serial makes its own.
    const std::shared_ptr<clsInsData> same =
        data->NameX.isEmpty() ? nullptr : file->DataSetOfSerial(data->InsSerial, &data->NameX);
    std::array<int, 3> added = {0, 0, 0};
    if (same) {
        const std::array<LogCollection *, 3> from = {&data->Locations, &data->Octaves, &data->ThirdOctaves};
        const std::array<LogCollection *, 3> into = {&same->Locations, &same->Octaves, &same->ThirdOctaves};
        for (std::size_t k = 0; k < from.size(); ++k) {
            for (const auto &l : *from[k])
                into[k]->add(l.item);
            added[k] = from[k]->count();
        }
    } else {
        file->InstrumentDatas.add(data);
    }

    try {
        if (!objThisFile) {
            file->FileId = 0;
            gColFiles.add(file);
            ::AssignUniqueIDs(true, 0);
        } else {
            ::AssignUniqueIDs(false, objThisFile->FileId);
        }
    } catch (const AppError &e) {
        // The numbering changed nothing: take back what the download added.
        if (!objThisFile) {
            gColFiles.remove(gColFiles.count());
        } else if (same) {
            const std::array<LogCollection *, 3> into = {&same->Locations, &same->Octaves, &same->ThirdOctaves};
            for (std::size_t k = 0; k < into.size(); ++k)
                for (int n = 0; n < added[k]; ++n)
                    into[k]->remove(into[k]->count());
        } else {
            file->InstrumentDatas.remove(file->InstrumentDatas.count());
        }
        ShowMessage(e.text(), MsgCritical);
        return;
    }
    // A file downloaded into holds more now.
    file->MarkChanged();
    // The commands are refreshed as the download ends (FileCommandScope).
    RebuildExplorerTrees();
}

void mdiMain::CloseFile(const std::shared_ptr<clsFile> &objFile)
{
    if (FileCommandRunning())
        return;
    if (!SaveAndCloseFiles(objFile))
        return;
    QList<qint16> closed;
    if (objFile)
        closed.append(objFile->FileId);
    forgetClosedFiles(closed, !objFile);
    EnableMenusAndButtons(-1);
}

void mdiMain::forgetClosedFiles(const QList<qint16> &fileIds, bool allFiles)
{
    const auto closedFile = [&](const QString &nodeKey) {
        return allFiles || (nodeKey.contains(QLatin1Char('F')) && fileIds.contains(NodeKeyFileNumber(nodeKey)));
    };
    // A node waiting to be pasted goes with its file.
    const QString copiedFile = fileKeyOfNode(mStrCopiedNodeKey);
    for (qint16 id : fileIds)
        if (IdKey(id) == copiedFile)
            mStrCopiedNodeKey.clear();
    if (allFiles)
        mStrCopiedNodeKey.clear();
    for (frmExplorer *explorer : ExplorerWindows()) {
        if (closedFile(OpenedLogKey(explorer)))
            explorer->ReleaseClosedLog();
        if (closedFile(SelectedNodeKey(explorer)))
            SetSelectedNodeKey(explorer, QString());
        explorer->RebuildTree();
    }
}

bool mdiMain::SaveAndCloseFiles(const std::shared_ptr<clsFile> &objFile)
{
    // An entry being typed changes its file before the question is asked.
    if (!StoreEntriesBeingTyped())
        return false;
    std::vector<std::shared_ptr<clsFile>> round;
    if (objFile) {
        round.push_back(objFile);
    } else {
        for (const auto &f : gColFiles)
            round.push_back(f.item);
    }

    // A recalculation the user asked for changes the file once it answers: the
    // question waits for its answer and asks as it would after it, and a file
    // closed without a question loses nothing. The recalculation on open is
    // part of the open, which the close lets go: it changes nothing the user
    // made, and a long log's would hold the close up for seconds (a save the
    // user asks for waits for it).
    waitForRecalculations(round);

    // Only this round's answers count: an answer left from a round the user
    // cancelled must not save a file without asking.
    for (const auto &file : round)
        file->ToBeSaved = false;
    for (const auto &file : round) {
        if (!file->IsChanged())
            continue;
        const QString question =
            ReplaceIfPresent(LoadResStringEx(6529), QStringLiteral("^"), file->ShortenedFileName());
        const qint16 answer = ShowMessage(question, MsgYesNoCancel + MsgQuestion, gStrAppTitle);
        if (answer == AnswerYes)
            file->ToBeSaved = true;
        else if (answer == AnswerNo)
            file->ToBeSaved = false;
        else
            return false;
    }

    QList<qint16> closed;
    for (const auto &file : round) {
        if (file->ToBeSaved) {
            if (!SaveFile(file, false)) {
                // The file keeps its changes and stays open, with those after it;
                // the trees let go of the files already closed.
                if (!closed.isEmpty()) {
                    forgetClosedFiles(closed, false);
                    EnableMenusAndButtons(-1);
                }
                return false;
            }
            PutFirstInRecentFiles(file);
            UpdateRecentFileMenu();
        }
        const QString key = IdKey(file->FileId);
        if (gColFiles.contains(key))
            gColFiles.remove(key);
        // The recent files keep its path, not the file.
        KeepRecentFilePath(*file);
        // Its logs' loading and recalculation jobs have no one to report to now.
        file->CancelBackgroundWork();
        closed.append(file->FileId);
    }
    return true;
}

void mdiMain::waitForRecalculations(const std::vector<std::shared_ptr<clsFile>> &files)
{
    const auto recalculating = [&files] {
        return std::any_of(files.begin(), files.end(),
                           [](const std::shared_ptr<clsFile> &file) {
                               return file->LogsRecalculating(clsFile::OpenRecalculations::LetGo);
                           });
    };
    if (!recalculating())
        return;
    // Events run meanwhile (the windows paint, the user's input waits): no open,
    // download or close starts inside the wait.
    const FileCommandScope running(this);
    const WaitCursor wait;
    const QDeadlineTimer deadline(clsFile::kRecalculationWaitMs);
    for (const auto &file : files)
        file->WaitForRecalculations(int(std::max<qint64>(deadline.remainingTime(), 0)),
                                    clsFile::OpenRecalculations::LetGo);
}

bool mdiMain::SaveFile(const std::shared_ptr<clsFile> &objFile, bool bSaveAs)
{
    // A save lets events run while it waits for a recalculation and writes the
    // file: no open, download or close starts inside it, nor does the program quit.
    const FileCommandScope running(this);
    // What is being typed is the file's before it is written (a name typed
    // into a tree, an entry into a calculator).
    EndLabelEdits();
    if (!StoreEntriesBeingTyped())
        return false;
    if (Options().PreventEmptySaving) {
        for (const auto &d : objFile->InstrumentDatas) {
            if (d.item->LogCount() == 0) {
                ShowMessage(LoadResStringEx(6539), MsgInformation, gStrAppTitle);
                return false;
            }
        }
    }
    // A log whose intervals could not all be loaded would be written with zeros in
    // their place, under any name: the user learns why, and what to do, before a
    // name is asked for.
    if (const QString why = objFile->UnsavableText(); !why.isEmpty()) {
        ShowMessage(why, MsgExclamation, gStrAppTitle);
        EnableMenusAndButtons(-1);
        return false;
    }
    const bool dialog =
        objFile->FileName.isEmpty() || objFile->JustAcquired() || objFile->IsOlderFormat() || bSaveAs;
    // The file takes a new name only once it is saved under it: a save that fails
    // leaves it as it was, name and all (and still to be saved).
    const QString oldName = objFile->FileName;
    QString target = oldName;
    if (!dialog) {
        if (!objFile->IsChanged())
            return true;
    } else {
        if (objFile->IsOlderFormat())
            ShowMessage(LoadResStringEx(6537), MsgInformation, gStrAppTitle);
        FileDialogRequest request;
        request.save = true;
        request.title = LoadResStringEx(1036).remove(QLatin1Char('&'));
        request.initialDir = Options().DefaultDataDirectory;
        request.fileName = objFile->IsOlderFormat() ? DataFileNameBeside(objFile->FileName) : objFile->FileName;
        request.filter = LoadResStringEx(6540);
        const QString name = RunFileDialog(request, boxParent());
        if (name.isEmpty()) {
            EnableMenusAndButtons(-1);
            return false;
        }
        // Not over the file of another open file: that one would still count
        // itself as saved, and closed without a question its data would be gone.
        for (const auto &open : gColFiles) {
            if (open.item != objFile && SameFilePath(open.item->FileName, name)) {
                ShowMessage(ReplaceIfPresent(LoadResStringEx(19044), QStringLiteral("^"), name), MsgExclamation,
                            gStrAppTitle);
                EnableMenusAndButtons(-1);
                return false;
            }
        }
        target = name;
    }

    bool saved = false;
    const auto report = [&target](qint64 number, QString description) {
        // The first line names the file: the reason need not name it again.
        const QString named = QStringLiteral(": ") + QDir::toNativeSeparators(target);
        if (description.endsWith(named) && description.size() > named.size())
            description.chop(named.size());
        ShowMessage(ReplaceIfPresent(LoadResStringEx(6530), QStringLiteral("^"), target)
                        + QStringLiteral("\r\n\r\n") + QString::number(number) + QStringLiteral(": ") + description,
                    MsgExclamation, gStrAppTitle);
    };
    // A file another copy of the program (or another program) changed on disk
    // since this copy read or last wrote it is saved over only when the user
    // chooses so; asked again if it changes once more before that save.
    clsFile::ChangedOnDisk changedOnDisk = clsFile::ChangedOnDisk::Refuse;
    bool saveAs = false;
    objFile->FileName = target;
    try {
        for (;;) {
            try {
                // A long file takes seconds to write, and the windows take no input
                // meanwhile: the pointer and the status bar say that the program is busy.
                const WaitCursor wait;
                showBusyText(
                    ReplaceIfPresent(LoadResStringEx(19097), QStringLiteral("^"), objFile->ShortenedFileName()));
                const auto done = qScopeGuard([this] { showBusyText(QString()); });
                objFile->FileSave(changedOnDisk);
                saved = true;
                break;
            } catch (const AppError &e) {
                if (e.number() != ErrChangedOnDisk)
                    throw;
            }
            const qint16 answer = askSavingOverChangedFile(target, objFile->ChangeFoundIsAnotherName());
            if (answer == AnswerYes) {
                changedOnDisk = clsFile::ChangedOnDisk::SaveOver;
                continue;
            }
            objFile->FileName = oldName;
            saveAs = answer == AnswerNo;
            break;
        }
    } catch (const AppError &e) {
        objFile->FileName = oldName;
        report(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        objFile->FileName = oldName;
        report(7, AppError::standardDescription(7));
    } catch (...) {
        objFile->FileName = oldName;
        throw;
    }
    if (objFile->FileName != oldName)
        RebuildExplorerTrees();
    EnableMenusAndButtons(-1);
    // Saved under another name: the Save dialog, as File > Save As.
    if (saveAs)
        return SaveFile(objFile, true);
    return saved;
}

qint16 mdiMain::askSavingOverChangedFile(const QString &fileName, bool anotherName)
{
    const QString question = ReplaceIfPresent(LoadResStringEx(anotherName ? 19057 : 19046), QStringLiteral("^"),
                                              QDir::toNativeSeparators(fileName));
    // Cancel is the default: Enter keeps the other hand's change.
    return RunMessageBox(question, MsgYesNoCancel + MsgExclamation + 512, gStrAppTitle,
                         {LoadResStringEx(19047), LoadResStringEx(19048), LoadResStringEx(9002)}, boxParent());
}
