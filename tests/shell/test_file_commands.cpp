// The file commands as the user runs them from the main window: open (by path,
// the Open dialog and the recent files), close and close all with their
// questions, save and save as, and the recent-files list they keep.

#include "LogTestAccess.h"
#include "ShellTesting.h"

#include "AcquisitionBusy.h"
#include "DropTesting.h"
#include "DurableFile.h"
#include "DuringWait.h"
#include "OffMainThread.h"
#include "OrdinaryUser.h"
#include "ProcessMemory.h"

#include "NodeDrag.h"
#include "NodeKeys.h"
#include "TabSet.h"
#include "TextInstruments.h"
#include "basHelp.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QScopeGuard>
#include <QSemaphore>
#include <QUrl>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace shelltest;

namespace {

QStringList recentNames()
{
    QStringList names;
    for (const RecentFile &f : gColRecentFiles)
        names.append(QFileInfo(f.Path()).fileName());
    return names;
}

QStringList openNames()
{
    QStringList names;
    for (const auto &f : gColFiles)
        names.append(f.item->ShortenedFileName());
    return names;
}

// The captions of the File menu's visible recent-files items.
QStringList recentItems(mdiMain &main)
{
    QStringList captions;
    for (int i = 11; i <= 14; ++i)
        if (main.mnuFile(i)->isVisible())
            captions.append(main.mnuFile(i)->text());
    return captions;
}

} // namespace

TEST_F(ShellTest, OpeningByPathAddsTheFileButNotToTheRecentFiles)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    EXPECT_TRUE(main.OpenFile(path, true));
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(openFile(1)->FileName, path);
    EXPECT_EQ(openFile(1)->FileId, 1);
    EXPECT_EQ(gColFiles.keyAt(1), "1~");
    EXPECT_TRUE(gColRecentFiles.isEmpty());
    EXPECT_TRUE(main.tmrTimer().isActive()) << "the loading starts once the command has returned";
    EXPECT_TRUE(script.messages.isEmpty());

    // A relative path is taken from the current folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    writeDataFile(QStringLiteral("other.xml"));
    EXPECT_TRUE(main.OpenFile(QStringLiteral("other.xml"), true));
    QDir::setCurrent(before);
    EXPECT_EQ(openFile(2)->FileName, dir.filePath("other.xml"));
}

TEST_F(ShellTest, OpeningThroughTheDialogPutsTheFileFirstInTheRecentFiles)
{
    mdiMain &main = shownMain();
    Options().DefaultDataDirectory = dir.path();
    const QString a = writeDataFile(QStringLiteral("a.xml"));
    const QString b = writeDataFile(QStringLiteral("b.xml"));

    script.fileNames = {a, b};
    clickToolbar(main, QStringLiteral("OPEN"));
    main.mnuFile(1)->trigger();
    EXPECT_EQ(openNames(), QStringList({"a.xml", "b.xml"}));
    EXPECT_EQ(recentNames(), QStringList({"b.xml", "a.xml"}));
    EXPECT_EQ(recentItems(main), QStringList({"&1 b.xml", "&2 a.xml"}));
    ASSERT_EQ(script.fileDialogs.size(), 2);
    const FileDialogRequest &r = script.fileDialogs[0];
    EXPECT_FALSE(r.save);
    EXPECT_EQ(r.title, "Open Data File");
    EXPECT_EQ(r.initialDir, dir.path());
    EXPECT_EQ(r.fileName, "");
    EXPECT_EQ(r.filter, LoadResStringEx(6541));

    // Cancelled: nothing happens, the timer is not armed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.tmrTimer().isActive(); }));
    main.mnuFile(1)->trigger();
    EXPECT_EQ(gColFiles.count(), 2);
    EXPECT_FALSE(main.tmrTimer().isActive());
}

TEST_F(ShellTest, ARecentFileOpensByItsNumberAndMovesToTheTop)
{
    mdiMain &main = shownMain();
    for (const char *name : {"a.xml", "b.xml", "c.xml"})
        gColRecentFiles.append(RecentFile{writeDataFile(QLatin1String(name)), {}});
    main.UpdateRecentFileMenu();
    main.mnuFile(13)->trigger();
    EXPECT_EQ(openNames(), QStringList({"c.xml"}));
    EXPECT_EQ(recentNames(), QStringList({"c.xml", "a.xml", "b.xml"}));
    EXPECT_EQ(recentItems(main), QStringList({"&1 c.xml", "&2 a.xml", "&3 b.xml"}));
}

TEST_F(ShellTest, OpeningAnOpenFileAgainAddsNothing)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    const auto first = openFile(1);
    change(*first);
    // Another spelling of the same path; the file on disk is not read again.
    writeDataFile(QStringLiteral("site.xml"), QStringLiteral("Rewritten"));
    EXPECT_TRUE(main.OpenFile(dir.path() + QStringLiteral("/./sub/../site.xml"), true));
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(openFile(1), first);
    EXPECT_EQ(first->InstrumentDatas.item(1)->Locations.item(1)->Name, "Log 1 (edited)")
        << "the open file kept its changes";

    // Through the dialog the open file moves to the top of the recent files.
    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    EXPECT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(recentNames(), QStringList({"site.xml"}));
}

TEST_F(ShellTest, PathsThatDifferOnlyInLetterCaseAreTwoFiles)
{
    mdiMain &main = shownMain();
    const QString lower = writeDataFile(QStringLiteral("site.xml"), QStringLiteral("lower"));
    const QString upper = writeDataFile(QStringLiteral("SITE.xml"), QStringLiteral("upper"));
    script.fileNames = {lower, upper};
    main.mnuFile(1)->trigger();
    main.mnuFile(1)->trigger();
    ASSERT_EQ(openNames(), QStringList({"site.xml", "SITE.xml"}));
    EXPECT_EQ(openFile(2)->InstrumentDatas.item(1)->Locations.item(1)->Name, "upper");
    EXPECT_EQ(recentNames(), QStringList({"SITE.xml", "site.xml"}));
}

TEST_F(ShellTest, AFileNoReaderCanReadJoinsNothing)
{
    mdiMain &main = shownMain();
    const QString path = dir.filePath(QStringLiteral("broken.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?><instruments><instrument-data");
    f.close();
    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_TRUE(gColRecentFiles.isEmpty());
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].style, MsgCritical);
    EXPECT_TRUE(main.tmrTimer().isActive());
}

// ---------------------------------------------------------------------------
// Files that no reader can read, told from their first bytes

namespace {

// Lines repeated to at least `size` bytes.
QByteArray repeatedTo(const QByteArray &lines, qint64 size)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(size + lines.size()));
    while (bytes.size() < size)
        bytes += lines;
    return bytes;
}

} // namespace

// A large file of another kind (a text of 100 MB and more) was read whole by
// every reader before it was refused: 20 to 40 seconds for 200 MB, the window
// frozen and the File menu shut meanwhile. Each reader now tells from the first
// bytes that it is none of its format, and File > Open refuses the file at once,
// naming it, having read only its first bytes. So does a file whose very first
// byte is a NUL (it was read as UTF-16 and refused with "Error parsing start
// element tag at line 1, column 14").
//
// Only the first megabytes are written as text (several times what the readers
// look at); the rest of each file is left a hole in it, sparse, as no reader gets
// that far. One file is text throughout.
TEST_F(ShellTest, AFileOfAnotherKindIsRefusedFromItsFirstBytes)
{
    mdiMain &main = shownMain();
    Options().DefaultDataDirectory = dir.path();
    constexpr qint64 kLarge = qint64(128) << 20;
    constexpr qint64 kTextHead = qint64(4) << 20;
    const QByteArray dataFile = readBytes(writeDataFile(QStringLiteral("sample.xml")));
    const struct {
        const char *name;
        QByteArray lines;   // repeated
        qint64 text;        // bytes written as text (0: the lines once)
        qint64 size;        // the file's size, the rest a hole
    } cases[] = {
        {"notes.xml", "Leq 85 dB, site A, 08:00 to 16:00\r\n", kTextHead, kLarge},
        {"notes.txt", "Leq 85 dB, site A, 08:00 to 16:00\r\n", kLarge, kLarge},
        {"export.csv", "time,level\r\n08:00:00,85.1\r\n", kTextHead, kLarge},
        {"readings.log", "level,\r\n85.1,\r\n", kTextHead, kLarge},
        {"survey.hw2", "12,34,56\r\n", kTextHead, kLarge},
        {"tagged.hwp", "<NOTE>measured on site</NOTE>\r\n", kTextHead, kLarge},
        {"nul-first.xml", '\0' + dataFile, 0, 0},
        {"nul-first.hwp", '\0' + dataFile, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.write(c.text == 0 ? c.lines : repeatedTo(c.lines, c.text)) > 0);
            if (c.size > f.size()) {
                ASSERT_TRUE(f.resize(c.size));
            }
        }
        script.messages.clear();
        script.fileNames = {path};
        const qint64 before = processmemory::ioBytes("rchar");
        ASSERT_GE(before, 0);
        main.mnuFile(1)->trigger();
        const qint64 read = processmemory::ioBytes("rchar") - before;

        EXPECT_TRUE(gColFiles.isEmpty());
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_EQ(script.messages[0].prompt,
                  QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\nFile not compatible with CorvexPro"));
        EXPECT_EQ(script.messages[0].style, MsgCritical);
        EXPECT_LT(read, qint64(8) << 20) << "bytes read to refuse the file";
        EXPECT_TRUE(main.mnuFile(1)->isEnabled()) << "Open is offered again";
        QFile::remove(path);
    }
}

TEST_F(ShellTest, TheTimerStartsTheBackgroundLoadingOfOpenedFiles)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(
        QStringLiteral("long.xml"),
        {makeDataSet("Site", "421", {makeLog(0, "Broadband", 12), makeLog(2, "Third octave", 5)})});
    main.setStatusPanel(QStringLiteral("Error"), QStringLiteral("old error"));
    ASSERT_TRUE(main.OpenFile(path, true));
    clsInsData &d = *openFile(1)->InstrumentDatas.item(1);
    clsLog &broadband = *d.Locations.item(1);
    clsLog &third = *d.ThirdOctaves.item(1);
    EXPECT_TRUE(broadband.IntervalsToCome());
    EXPECT_FALSE(broadband.IsLoadingIntervals()) << "nothing starts inside the command";

    ASSERT_TRUE(waitUntil([&] { return !broadband.IntervalsToCome() && !third.IntervalsToCome(); }));
    EXPECT_FALSE(main.tmrTimer().isActive());
    EXPECT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));
    EXPECT_EQ(broadband.LogIntervals.Count(), 12);
    EXPECT_EQ(third.LogIntervals.Count(), 5);
    EXPECT_NE(main.StatusPanel("Error")->text(), "old error");
}

TEST_F(ShellTest, CommandsAreEnabledWhenTheyCanRun)
{
    mdiMain &main = shownMain();
    const auto fileItems = [&] {
        main.EnableMenusAndButtons(0);
        QStringList enabled;
        for (int i : {0, 1, 2, 3, 4, 6, 7, 16})
            if (main.mnuFile(i)->isEnabled())
                enabled.append(QString::number(i));
        return enabled.join(' ');
    };
    const auto toolbar = [&] {
        main.EnableMenusAndButtons(-1);
        QStringList enabled;
        for (const char *key : {"DOWNLOAD", "OPEN", "SAVE", "PRINT", "CUT", "RESET"})
            if (main.ToolbarButton(QLatin1String(key))->isEnabled())
                enabled.append(QLatin1String(key));
        return enabled.join(' ');
    };
    EXPECT_EQ(fileItems(), "0 1 16") << "no file open: Download, Open, Exit";
    EXPECT_EQ(toolbar(), "DOWNLOAD OPEN RESET") << "an Explorer window can always be reset";

    ASSERT_TRUE(main.OpenFile(writeDataFile(QStringLiteral("a.xml")), true));
    EXPECT_EQ(fileItems(), "0 1 4 16") << "a file open, nothing selected: Close All too";
    selectNode(QStringLiteral("L1I1F1"));
    EXPECT_EQ(fileItems(), "0 1 2 3 4 6 7 16");
    EXPECT_EQ(toolbar(), "DOWNLOAD OPEN SAVE CUT RESET") << "the tree has the focus: a log can be cut";

    // While a log loads or recalculates, nothing may disturb it.
    clsLog &log = *openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
    LogTestAccess::SetRecalculation(log, clsLog::Recalculation::Running);
    EXPECT_EQ(fileItems(), "3 4 16");
    EXPECT_EQ(toolbar(), "CUT RESET");
    LogTestAccess::SetRecalculation(log, clsLog::Recalculation::Idle);

    // The selected node's file is no longer open: Save has nothing to save.
    selectNode(QStringLiteral("I1F7"));
    EXPECT_EQ(fileItems(), "0 1 2 3 4 16");
    // A minimised Explorer window is no place for commands.
    selectNode(QStringLiteral("F1"));
    main.mdiArea()->currentSubWindow()->showMinimized();
    EXPECT_EQ(fileItems(), "0 1 4 16");
}

TEST_F(ShellTest, ClosingAChangedFileAsksAndCancelKeepsEverything)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    change(*openFile(1));
    const QByteArray before = readBytes(path);
    selectNode(QStringLiteral("L1I1F1"));
    SetOpenedLogKey(main.ActiveExplorer(), QStringLiteral("L1I1F1"));

    script.answers = {AnswerCancel};
    main.mnuFile(3)->trigger();
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].prompt, "Do you want to save the changes made to 'site.xml'");
    EXPECT_EQ(script.messages[0].style, 35);
    EXPECT_EQ(script.messages[0].title, kTitle);
    EXPECT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(SelectedNodeKey(main.ActiveExplorer()), "L1I1F1");
    EXPECT_EQ(readBytes(path), before);

    // No: closed without saving; the Explorer windows forget its nodes.
    script.answers = {AnswerNo};
    main.mnuFile(3)->trigger();
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(SelectedNodeKey(main.ActiveExplorer()), "");
    EXPECT_EQ(OpenedLogKey(main.ActiveExplorer()), "");
    EXPECT_TRUE(gColRecentFiles.isEmpty());

    // Yes: saved, closed, and first in the recent files.
    ASSERT_TRUE(main.OpenFile(path, true));
    change(*openFile(1));
    selectNode(QStringLiteral("F1"));
    script.answers = {AnswerYes};
    main.mnuFile(3)->trigger();
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_NE(readBytes(path), before);
    EXPECT_EQ(recentNames(), QStringList({"site.xml"}));
}

TEST_F(ShellTest, ClosingOneFileLeavesTheOthersNodesAlone)
{
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(writeDataFile(QStringLiteral("a.xml")), true));
    ASSERT_TRUE(main.OpenFile(writeDataFile(QStringLiteral("b.xml")), true));
    frmExplorer *second = main.NewExplorerWindow();
    SetSelectedNodeKey(second, QStringLiteral("I2F2"));
    SetOpenedLogKey(second, QStringLiteral("L1I1F1"));
    // A node of b.xml copied: its key waits, and the clipboard holds it.
    auto *copied = new QMimeData;
    SetNodeDragData(*copied, QStringLiteral("L2I2F2"));
    QGuiApplication::clipboard()->setMimeData(copied);
    main.mStrCopiedNodeKey = QStringLiteral("L2I2F2");
    main.mdiArea()->setActiveSubWindow(main.mdiArea()->subWindowList().first());
    selectNode(QStringLiteral("F1"));

    main.mnuFile(3)->trigger();
    EXPECT_EQ(openNames(), QStringList({"b.xml"}));
    EXPECT_EQ(SelectedNodeKey(second), "I2F2");
    EXPECT_EQ(OpenedLogKey(second), "") << "the log of the closed file is no longer open";
    EXPECT_EQ(main.mStrCopiedNodeKey, "L2I2F2") << "a node of another file stays copied";

    main.mdiArea()->setActiveSubWindow(main.mdiArea()->subWindowList().last());
    main.mnuFile(3)->trigger();
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_EQ(main.mStrCopiedNodeKey, "") << "the copied node went with its file";
    EXPECT_EQ(SelectedNodeKey(second), "");
    QGuiApplication::clipboard()->clear();
}

TEST_F(ShellTest, CloseAllWithYesThenCancelSavesAndClosesNothing)
{
    mdiMain &main = shownMain();
    const QString a = writeDataFile(QStringLiteral("a.xml"));
    const QString b = writeDataFile(QStringLiteral("b.xml"));
    ASSERT_TRUE(main.OpenFile(a, true));
    ASSERT_TRUE(main.OpenFile(b, true));
    change(*openFile(1));
    change(*openFile(2));
    const QByteArray aBefore = readBytes(a), bBefore = readBytes(b);

    script.answers = {AnswerYes, AnswerCancel};
    main.mnuFile(4)->trigger();
    EXPECT_EQ(prompts(), QStringList({"Do you want to save the changes made to 'a.xml'",
                                      "Do you want to save the changes made to 'b.xml'"}));
    EXPECT_EQ(openNames(), QStringList({"a.xml", "b.xml"}));
    EXPECT_EQ(readBytes(a), aBefore);
    EXPECT_EQ(readBytes(b), bBefore);
    EXPECT_TRUE(openFile(1)->ToBeSaved) << "the answer given stays with the file";
}

TEST_F(ShellTest, AnAnswerFromACancelledRoundIsNotUsedLater)
{
    mdiMain &main = shownMain();
    ASSERT_TRUE(main.OpenFile(writeDataFile(QStringLiteral("a.xml")), true));
    ASSERT_TRUE(main.OpenFile(writeDataFile(QStringLiteral("b.xml")), true));
    change(*openFile(1));
    change(*openFile(2));
    script.answers = {AnswerYes, AnswerCancel};
    main.mnuFile(4)->trigger();

    // a.xml is saved on its own; closing everything then asks about b.xml only.
    selectNode(QStringLiteral("F1"));
    main.mnuFile(6)->trigger();
    ASSERT_FALSE(openFile(1)->IsChanged());
    script.messages.clear();
    script.answers = {AnswerNo};
    main.mnuFile(4)->trigger();
    EXPECT_EQ(prompts(), QStringList({"Do you want to save the changes made to 'b.xml'"}));
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_TRUE(gColRecentFiles.isEmpty()) << "a.xml was not saved again by the old answer";
}

TEST_F(ShellTest, AFailedSaveKeepsTheFileOpenAndSaysWhy)
{
    mdiMain &main = shownMain();
    QDir(dir.path()).mkdir(QStringLiteral("gone"));
    const QString a = writeDataFile(QStringLiteral("a.xml"));
    const QString b = writeDataFile(QStringLiteral("gone/b.xml"));
    const QString c = writeDataFile(QStringLiteral("c.xml"));
    for (const QString &p : {a, b, c})
        ASSERT_TRUE(main.OpenFile(p, true));
    for (int i = 1; i <= 3; ++i)
        change(*openFile(i));
    const QByteArray cBefore = readBytes(c);
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    SetSelectedNodeKey(main.ActiveExplorer(), QStringLiteral("I1F1"));

    script.answers = {AnswerYes, AnswerYes, AnswerYes};
    main.mnuFile(4)->trigger();
    // a.xml was saved and closed; b.xml failed and stays open with its changes,
    // and so does c.xml after it.
    EXPECT_EQ(openNames(), QStringList({"b.xml", "c.xml"}));
    EXPECT_TRUE(openFile(1)->IsChanged());
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(readBytes(c), cBefore);
    ASSERT_EQ(script.messages.size(), 4);
    const DialogScript::Message &report = script.messages[3];
    EXPECT_TRUE(report.prompt.startsWith(QStringLiteral("There was an error saving '") + b + "'\r\n\r\n75: "))
        << report.prompt.toStdString();
    EXPECT_GT(report.prompt.size(), (QStringLiteral("There was an error saving '") + b + "'\r\n\r\n75: ").size());
    EXPECT_EQ(report.style, MsgExclamation);
    EXPECT_EQ(report.title, kTitle);
    EXPECT_EQ(SelectedNodeKey(main.ActiveExplorer()), "") << "the closed file's node is forgotten";
    EXPECT_EQ(recentNames(), QStringList({"a.xml"}));

    // Quitting is refused the same way: the program keeps running.
    script.answers = {AnswerYes, AnswerNo};
    EXPECT_FALSE(main.close());
    EXPECT_EQ(LoadedMainWindow(), &main);
    EXPECT_EQ(openNames(), QStringList({"b.xml", "c.xml"}));
}

TEST_F(ShellTest, AfterFiveSavesTheRecentFilesHoldTheFourNewestAcrossARestart)
{
    mdiMain *main = &shownMain();
    for (const char *name : {"1.xml", "2.xml", "3.xml", "4.xml", "5.xml"}) {
        ASSERT_TRUE(main->OpenFile(writeDataFile(QLatin1String(name)), true));
        change(*openFile(1));
        selectNode(QStringLiteral("F") + QString::number(openFile(1)->FileId));
        script.answers = {AnswerYes};
        main->mnuFile(3)->trigger();
        ASSERT_TRUE(gColFiles.isEmpty());
    }
    EXPECT_EQ(recentNames(), QStringList({"5.xml", "4.xml", "3.xml", "2.xml"}));
    EXPECT_EQ(recentItems(*main), QStringList({"&1 5.xml", "&2 4.xml", "&3 3.xml", "&4 2.xml"}));

    EXPECT_TRUE(main->close());
    gColRecentFiles.clear();
    Main({});
    main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(recentNames(), QStringList({"5.xml", "4.xml", "3.xml", "2.xml"}));
    EXPECT_EQ(recentItems(*main), QStringList({"&1 5.xml", "&2 4.xml", "&3 3.xml", "&4 2.xml"}));
}

TEST_F(ShellTest, SaveWritesOnlyWhatChangedAndSaveAsAlwaysAsks)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    selectNode(QStringLiteral("F1"));
    const QDateTime written = QFileInfo(path).lastModified();

    // Unchanged: nothing is written, no dialog.
    clickToolbar(main, QStringLiteral("SAVE"));
    EXPECT_TRUE(script.fileDialogs.isEmpty());
    EXPECT_EQ(QFileInfo(path).lastModified(), written);

    // Save As of the unchanged file writes it under the new name.
    const QString copy = dir.filePath(QStringLiteral("copy.xml"));
    script.fileNames = {copy};
    main.mnuFile(7)->trigger();
    ASSERT_EQ(script.fileDialogs.size(), 1);
    EXPECT_TRUE(script.fileDialogs[0].save);
    EXPECT_EQ(script.fileDialogs[0].title, "Save");
    EXPECT_EQ(script.fileDialogs[0].fileName, path);
    EXPECT_EQ(script.fileDialogs[0].filter, LoadResStringEx(6540));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(openFile(1)->FileName, copy);

    // Changed: written under its name without a dialog.
    change(*openFile(1));
    main.mnuFile(6)->trigger();
    EXPECT_EQ(script.fileDialogs.size(), 1);
    EXPECT_FALSE(openFile(1)->IsChanged());
    EXPECT_TRUE(readBytes(copy).contains("(edited)"));
}

// A long file takes seconds to write, and the windows take no clicks or keys
// meanwhile: the pointer is the wait cursor and the status bar names the file
// being saved for as long as the save runs (the main window's timer, armed by
// the open, fires meanwhile and clears the panels), and neither stays after.
TEST_F(ShellTest, ASaveSaysThatTheProgramIsBusyUntilItEnds)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    selectNode(QStringLiteral("F1"));
    change(*openFile(1));
    QLabel *process = main.StatusPanel(QStringLiteral("Process"));
    ASSERT_NE(process, nullptr);

    // The writing of the file waits until the window has been looked at.
    std::atomic<bool> seen{false};
    SetOffMainThreadWorkHook([&seen] {
        const QDeadlineTimer deadline(kWaitMs);
        while (!seen && !deadline.hasExpired())
            QThread::msleep(1);
    });
    const auto unhook = qScopeGuard([] { SetOffMainThreadWorkHook({}); });
    std::optional<Qt::CursorShape> cursor;
    QString shown;
    DuringWait look([] { return true; }, [&] {
        if (const QCursor *c = QApplication::overrideCursor())
            cursor = c->shape();
        shown = process->text();
        seen = true;
    });
    main.mnuFile(6)->trigger();
    ASSERT_TRUE(look.done()) << "the save let no events run";
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(shown, QStringLiteral("Saving site.xml..."));
    EXPECT_FALSE(openFile(1)->IsChanged()) << "the file was not saved";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    EXPECT_EQ(process->text(), QString());
}

// A file is saved over the file of another open file only after that one is
// closed: the other would still count itself as saved and, closed without a
// question, leave its data nowhere.
TEST_F(ShellTest, SavingOverTheFileOfAnotherOpenFileIsRefused)
{
    struct Case {
        const char *name;
        bool neverSaved;   // a downloaded file asks for its name at the first Save
    };
    const Case cases[] = {{"Save As of an open file", false}, {"first save of a never-saved file", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mdiMain &main = shownMain();
        const QString first = writeDataFile(QStringLiteral("first.xml"), QStringLiteral("First log"));
        const QByteArray firstBytes = readBytes(first);
        ASSERT_TRUE(main.OpenFile(first, true));
        std::shared_ptr<clsFile> other;
        QString otherName;
        if (c.neverSaved) {
            other = std::make_shared<clsFile>();
            other->FileName = QStringLiteral("Untitled");
            other->InstrumentDatas.add(makeDataSet("Site", "421", {makeLog(0, "Second log")}));
            gColFiles.add(other);
            AssignUniqueIDs(true, 0);
            otherName = other->FileName;
        } else {
            const QString second = writeDataFile(QStringLiteral("second.xml"), QStringLiteral("Second log"));
            ASSERT_TRUE(main.OpenFile(second, true));
            other = openFile(2);
            change(*other);
            otherName = second;
        }
        selectNode(QStringLiteral("F2"));
        script.messages.clear();
        script.fileNames = {first};
        main.mnuFile(c.neverSaved ? 6 : 7)->trigger();

        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_EQ(script.messages[0].prompt, QStringLiteral("%1 is open in CorvexPro as another file. Close it first, or "
                                                            "save under another name.")
                                                 .arg(first));
        EXPECT_EQ(script.messages[0].style, MsgExclamation);
        EXPECT_EQ(readBytes(first), firstBytes);
        EXPECT_EQ(other->FileName, otherName);
        EXPECT_TRUE(other->IsChanged()) << "still to be saved";
        EXPECT_FALSE(openFile(1)->IsChanged());

        // Once the first file is closed, its name is free.
        selectNode(QStringLiteral("F1"));
        main.mnuFile(3)->trigger();
        selectNode(FileNodeKey(other->FileId));
        script.fileNames = {first};
        main.mnuFile(c.neverSaved ? 6 : 7)->trigger();
        EXPECT_EQ(other->FileName, first);
        EXPECT_TRUE(readBytes(first).contains("Second log"));
        EXPECT_FALSE(other->IsChanged());
        delete &main;
        gColFiles.clear();
        QFile::remove(first);
    }
}

TEST_F(ShellTest, ANeverSavedFileAlwaysAsksForItsName)
{
    mdiMain &main = shownMain();
    auto file = std::make_shared<clsFile>();
    file->FileName = QStringLiteral("Untitled");
    file->InstrumentDatas.add(makeDataSet("Site", "421", {makeLog(0, "Log")}));
    gColFiles.add(file);
    AssignUniqueIDs(true, 0);
    selectNode(QStringLiteral("F1"));

    main.mnuFile(6)->trigger();   // cancelled
    ASSERT_EQ(script.fileDialogs.size(), 1);
    EXPECT_EQ(script.fileDialogs[0].fileName, "Untitled");
    EXPECT_EQ(file->FileName, "Untitled");

    const QString path = dir.filePath(QStringLiteral("saved.xml"));
    script.fileNames = {path};
    main.mnuFile(6)->trigger();
    EXPECT_EQ(file->FileName, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(file->IsChanged());
}

TEST_F(ShellTest, AFileWithAnEmptyDataSetIsNotSavedWhileTheOptionSaysSo)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    // A data set without logs, as a download or a paste may leave one.
    openFile(1)->InstrumentDatas.add(makeDataSet("Empty", "9"));
    openFile(1)->MarkChanged();
    const QByteArray before = readBytes(path);
    selectNode(QStringLiteral("F1"));

    main.mnuFile(6)->trigger();
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].prompt, "System settings specify that files containing instrument data "
                                         "collections with no logs cannot be saved");
    EXPECT_EQ(script.messages[0].style, MsgInformation);
    EXPECT_EQ(readBytes(path), before);

    Options().PreventEmptySaving = false;
    main.mnuFile(6)->trigger();
    EXPECT_NE(readBytes(path), before);
}

TEST_F(ShellTest, TheStartPageOpensAndDownloadsThroughTheMainWindow)
{
    mdiMain &main = shownMain();
    ExplorerHost *host = GetExplorerHost();
    ASSERT_EQ(host, &main);
    for (StartPageAction action : {StartPageAction::OpenFile, StartPageAction::Download, StartPageAction::Manual,
                                   StartPageAction::UpdateHPD, StartPageAction::Products})
        EXPECT_TRUE(host->IsStartPageActionAvailable(action));
    EXPECT_TRUE(host->IsStartPageActionAvailable(StartPageAction::Settings));

    // The manual and the products page go to the desktop.
    QList<QUrl> opened;
    SetUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    SetPdfReaderCheck([] { return true; });
    host->RunStartPageAction(StartPageAction::Products);
    host->RunStartPageAction(StartPageAction::Manual);
    SetUrlOpener({});
    SetPdfReaderCheck({});
    ASSERT_EQ(opened.size(), 1 + int(QFileInfo::exists(ManualPath())));
    EXPECT_EQ(opened[0].toString(), Options().HalwickHomePage);

    script.fileNames = {writeDataFile(QStringLiteral("a.xml"))};
    host->RunStartPageAction(StartPageAction::OpenFile);
    EXPECT_EQ(openNames(), QStringList({"a.xml"}));
    EXPECT_EQ(recentNames(), QStringList({"a.xml"}));
    EXPECT_TRUE(host->OpenFile(writeDataFile(QStringLiteral("b.xml")), true));
    EXPECT_EQ(openNames(), QStringList({"a.xml", "b.xml"}));

    main.move(100, 60);
    EXPECT_EQ(host->MainWindowOriginTwips(), QPoint(1500, 900));
}

namespace {

// Holds the background worker thread in one event until opened: the jobs queued
// meanwhile wait, and so does whatever waits for them.
class WorkerHold {
public:
    WorkerHold() : mObject(new QObject)
    {
        mObject->moveToThread(IntervalWorkerThread());
        QMetaObject::invokeMethod(
            mObject, [entered = mEntered, release = mRelease] {
                entered->release();
                release->acquire();
            },
            Qt::QueuedConnection);
        mEntered->acquire();
    }
    ~WorkerHold()
    {
        open();
        QObject *object = mObject;
        QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::QueuedConnection);
    }
    void open()
    {
        if (!mOpen) {
            mOpen = true;
            mRelease->release();
        }
    }

private:
    QObject *mObject;
    std::shared_ptr<QSemaphore> mEntered = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> mRelease = std::make_shared<QSemaphore>();
    bool mOpen = false;
};

} // namespace

// A data file dropped on the tree while another file is opening is not lost: it
// opens after that one, and the user has nothing to answer.
TEST_F(ShellTest, AFileDroppedWhileAnotherOpensOpensAfterIt)
{
    mdiMain &main = shownMain();
    // A logger's machine-log file: its open waits, with events running, for the
    // log's background recalculation.
    const QString logger = dir.filePath(QStringLiteral("press.log"));
    {
        QFile f(logger);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(textsim::MachineLogText().text());
    }
    const QString dropped = writeDataFile(QStringLiteral("dropped.xml"));
    QWidget *tree = main.ActiveExplorer()->tvwTreeView->viewport();

    WorkerHold hold;   // the recalculation waits until the drop is made
    bool taken = false;
    DuringWait drop([] { return CurrentAcquisitionTask() == AcquisitionTask::FileOpen; }, [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        taken = DropOn(tree, tree->rect().center(), data, Qt::CopyAction);
        hold.open();
    });
    EXPECT_TRUE(main.OpenFile(logger, true));
    ASSERT_TRUE(drop.done()) << "the open did not wait";
    EXPECT_TRUE(taken);

    EXPECT_TRUE(waitUntil([] { return gColFiles.count() == 2; })) << "the dropped file was lost";
    EXPECT_EQ(openNames(), QStringList({"press.log", "dropped.xml"}));
    EXPECT_TRUE(script.messages.isEmpty()) << prompts().join(" | ").toStdString();
    EXPECT_EQ(main.ActiveExplorer()->tvwTreeView->topLevelItemCount(), 2);
}

TEST_F(ShellTest, AFileThatCannotBeNumberedIsNotOpened)
{
    mdiMain &main = shownMain();
    auto full = std::make_shared<clsFile>();
    full->FileName = dir.filePath(QStringLiteral("full.xml"));
    full->FileId = kLargestId;
    gColFiles.add(full, IdKey(kLargestId));

    const QString a = writeDataFile(QStringLiteral("a.xml"));
    EXPECT_FALSE(main.OpenFile(a, true));
    EXPECT_EQ(openNames(), QStringList({"full.xml"}));
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].prompt, a + "\r\n\r\n6: Overflow");
    EXPECT_EQ(script.messages[0].style, MsgCritical);
    EXPECT_TRUE(gColRecentFiles.isEmpty());
}

// A save that fails leaves the file as it was: its name (so File > Save does not
// go to the failed place without asking, and the close question names the file
// that exists), its tree node and its changes.
TEST_F(ShellTest, AFailedSaveKeepsTheFilesNameAndChanges)
{
    mdiMain &main = shownMain();
    const QString unwritable = dir.filePath(QStringLiteral("no such folder/copy.xml"));
    const struct {
        const char *what;
        bool untitled;      // a download never saved
        bool folderGoes;    // the file's own folder is gone by the save
        int menuItem;       // 6 Save, 7 Save As
        QStringList fileNames;
    } cases[] = {
        {"Save As into a folder that cannot be written", false, false, 7, {unwritable}},
        {"Save of a never saved file into a folder that cannot be written", true, false, 6, {unwritable}},
        {"Save of a file whose folder has gone", false, true, 6, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QStringLiteral("case%1").arg(++n);
        QDir(dir.path()).mkdir(folder);
        std::shared_ptr<clsFile> file;
        if (c.untitled) {
            file = std::make_shared<clsFile>();
            file->FileName = QStringLiteral("Untitled");
            file->InstrumentDatas.add(makeDataSet("Site", "421", {makeLog(0, "Log")}));
            gColFiles.add(file);
            AssignUniqueIDs(true, 0);
            main.RebuildExplorerTrees();
        } else {
            ASSERT_TRUE(main.OpenFile(writeDataFile(folder + QStringLiteral("/site.xml")), true));
            file = openFile(gColFiles.count());
            change(*file);
        }
        const QString name = file->FileName;
        const QString nodeKey = QStringLiteral("F") + QString::number(file->FileId);
        selectNode(nodeKey);
        frmExplorer *explorer = main.ActiveExplorer();
        const QString nodeText = explorer->tvwTreeView->FindNode(nodeKey)->text(0);
        if (c.folderGoes) {
            ASSERT_TRUE(QDir(dir.filePath(folder)).removeRecursively());
        }

        script.messages.clear();
        script.fileDialogs.clear();
        script.fileNames = c.fileNames;
        main.mnuFile(c.menuItem)->trigger();
        ASSERT_EQ(script.messages.size(), 1);
        const QString failedPath = c.fileNames.isEmpty() ? name : c.fileNames.front();
        EXPECT_TRUE(script.messages[0].prompt.startsWith(QStringLiteral("There was an error saving '") + failedPath + "'"))
            << script.messages[0].prompt.toStdString();
        EXPECT_EQ(file->FileName, name);
        EXPECT_TRUE(file->IsChanged());
        EXPECT_EQ(explorer->tvwTreeView->FindNode(nodeKey)->text(0), nodeText);
        EXPECT_FALSE(QFileInfo::exists(unwritable));

        // The close question names the file as it is.
        script.messages.clear();
        script.answers = {AnswerCancel};
        main.CloseFile(file);
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_EQ(script.messages[0].prompt,
                  QStringLiteral("Do you want to save the changes made to '") + QFileInfo(name).fileName() + "'");
        ASSERT_TRUE(file->IsInCollection());

        // File > Save goes where the file is (asking again when it never was
        // saved), not to the place that failed.
        script.fileDialogs.clear();
        main.mnuFile(6)->trigger();
        EXPECT_EQ(script.fileDialogs.size(), c.untitled ? 1 : 0);
        EXPECT_EQ(file->FileName, name);
        EXPECT_FALSE(QFileInfo::exists(unwritable));

        script.answers = {AnswerNo};
        main.CloseFile(file);
        EXPECT_FALSE(file->IsInCollection());
    }
}

// A save into a folder that takes no new file says so, naming the file once, on
// its first line. It said "75: Existing file <path> is not writable: <path>"
// there, the path three times in all, and blamed the file for its folder.
TEST_F(ShellTest, ASaveTheFolderRefusesNamesTheFileOnceAndBlamesTheFolder)
{
    mdiMain &main = shownMain();
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString path = writeDataFile(QStringLiteral("locked/sample.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    const auto file = openFile(1);
    change(*file);
    selectNode(QStringLiteral("F") + QString::number(file->FileId));
    const QByteArray before = readBytes(path);
    OrdinaryUser::LetOthersThrough(path);
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("locked")));
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const auto restore = qScopeGuard([&folder] { ::chmod(folder.constData(), 0755); });

    script.messages.clear();
    {
        const OrdinaryUser user;
        ASSERT_TRUE(user.holds()) << "root could not run as another user";
        main.mnuFile(6)->trigger();
    }
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_EQ(script.messages[0].prompt,
              QStringLiteral("There was an error saving '") + path + QStringLiteral("'\r\n\r\n75: The folder is not writable"));
    EXPECT_EQ(script.messages[0].style, MsgExclamation);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(file->IsChanged());
    EXPECT_TRUE(file->IsInCollection());
}

// A save whose new file took the old one's place has happened, even when the
// folder cannot be flushed after it: Save As keeps the new name, the file counts
// as unchanged, the user reads that it was written but its folder may not have
// reached the disk, and the next Save writes to the new file, never the old one.
TEST_F(ShellTest, ASaveWhoseFolderCannotBeFlushedKeepsTheNewNameAndSaysSo)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    const std::shared_ptr<clsFile> file = openFile(1);
    const QByteArray original = readBytes(path);
    selectNode(QStringLiteral("F1"));
    const QString copy = dir.filePath(QStringLiteral("copy.xml"));
    SetDiskSyncCall([](int fd, bool folder) {
        if (folder) {
            errno = EIO;
            return -1;
        }
        return ::fdatasync(fd);
    });
    const auto restore = qScopeGuard([] { SetDiskSyncCall(nullptr); });

    change(*file);
    script.messages.clear();
    script.fileNames = {copy};
    main.mnuFile(7)->trigger();
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].prompt.startsWith(QDir::toNativeSeparators(copy)
                                                     + " was saved, but its folder could not be flushed to the disk "
                                                       "(Input/output error)"))
        << script.messages[0].prompt.toStdString();
    EXPECT_EQ(script.messages[0].style, MsgExclamation);
    EXPECT_EQ(file->FileName, copy);
    EXPECT_FALSE(file->IsChanged());
    EXPECT_TRUE(readBytes(copy).contains("(edited)"));
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(main.ActiveExplorer()->tvwTreeView->FindNode(QStringLiteral("F1"))->text(0), QStringLiteral("copy.xml"));

    // The next change goes to the new file without a dialog.
    change(*file);
    script.messages.clear();
    script.fileDialogs.clear();
    main.mnuFile(6)->trigger();
    EXPECT_TRUE(script.fileDialogs.isEmpty());
    EXPECT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(readBytes(copy).contains("(edited) (edited)"));
    EXPECT_EQ(readBytes(path), original);

    // Saved, it closes without a question.
    script.messages.clear();
    main.CloseFile(file);
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_FALSE(file->IsInCollection());
}

// A log one of whose intervals cannot be read loads the others and stays
// incomplete for as long as its file is open (nothing loads that range again).
// Every save of its file, under its own name or another, is refused before a
// name is asked for, saying why and what to do; the file on disk, the file's
// name and its changes stay as they were.
TEST_F(ShellTest, AFileWhoseIntervalsCouldNotAllBeLoadedSaysWhyItCannotBeSaved)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                                                {makeLog(0, QStringLiteral("Log 1"), 5)})});
    // The peak of the second interval is beyond what a level can be.
    QByteArray bytes = readBytes(path);
    const qsizetype interval = bytes.indexOf("<intvl>", bytes.indexOf("<intvl>") + 1);
    const qsizetype from = bytes.indexOf("<peak>", interval) + 6;
    ASSERT_GT(interval, 0);
    bytes.replace(from, bytes.indexOf('<', from) - from, "4e38");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    ASSERT_TRUE(main.OpenFile(path, true));
    ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !main.tmrTimer().isActive(); }));
    const std::shared_ptr<clsFile> file = openFile(1);
    const std::shared_ptr<clsLog> log = file->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_TRUE(log->IntervalsIncomplete);
    // Another open (and the loading it starts) brings nothing back.
    ASSERT_TRUE(main.OpenFile(writeDataFile(QStringLiteral("other.xml")), true));
    ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !main.tmrTimer().isActive(); }));
    EXPECT_TRUE(log->IntervalsIncomplete);
    EXPECT_FALSE(log->IntervalsToCome());

    change(*file);
    selectNode(QStringLiteral("F1"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.xml"));
    for (const int menuItem : {6, 7}) {
        SCOPED_TRACE(menuItem == 6 ? "Save" : "Save As");
        script.messages.clear();
        script.fileDialogs.clear();
        script.fileNames = {elsewhere};
        main.mnuFile(menuItem)->trigger();
        EXPECT_TRUE(script.fileDialogs.isEmpty()) << "a name was asked for a file that cannot be saved";
        ASSERT_EQ(script.messages.size(), 1);
        EXPECT_EQ(script.messages[0].prompt,
                  QStringLiteral("site.xml cannot be saved: some intervals of its logs could not be loaded, and saving "
                                 "would replace them with zeros. The file on disk is left as it is. To try loading them "
                                 "again, close the file without saving it (changes made since it was opened are not "
                                 "kept) and open it again."));
        EXPECT_EQ(script.messages[0].style, MsgExclamation);
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        EXPECT_EQ(file->FileName, path);
        EXPECT_TRUE(file->IsChanged());
    }

    // Closing asks about the changes; a save there is refused the same way and the
    // file stays open with them.
    script.messages.clear();
    script.answers = {AnswerYes};
    main.CloseFile(file);
    ASSERT_EQ(script.messages.size(), 2);
    EXPECT_TRUE(script.messages[1].prompt.startsWith(QStringLiteral("site.xml cannot be saved")));
    EXPECT_TRUE(file->IsInCollection());
    EXPECT_TRUE(file->IsChanged());
    EXPECT_EQ(readBytes(path), bytes);
}

// A closed file goes from memory with its logs and their intervals: the recent
// files keep its path only. While it is open, a rename of it shows there.
TEST_F(ShellTest, AClosedFileLeavesOnlyItsPathInTheRecentFiles)
{
    mdiMain &main = shownMain();
    const QString path = dir.filePath(QStringLiteral("survey.xml"));
    writeDataFile(QStringLiteral("survey.xml"), {makeDataSet("Site", "421", {makeLog(0, "Log", 200)})});
    script.fileNames = {path};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !main.tmrTimer().isActive(); }));
    std::weak_ptr<clsFile> file = openFile(1);
    std::weak_ptr<clsLog> log = openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
    ASSERT_EQ(log.lock()->LogIntervals.Count(), 200);
    // The log on show in the Explorer window.
    frmExplorer *explorer = main.ActiveExplorer();
    explorer->tvwTreeView->expandAll();
    const QString logKey = QStringLiteral("L%1I%2F%3")
                               .arg(log.lock()->LogId)
                               .arg(openFile(1)->InstrumentDatas.item(1)->InsDataId)
                               .arg(openFile(1)->FileId);
    QTreeWidgetItem *node = explorer->tvwTreeView->FindNode(logKey);
    ASSERT_NE(node, nullptr) << logKey.toStdString();
    QTest::mouseClick(explorer->tvwTreeView->viewport(), Qt::LeftButton, {},
                      explorer->tvwTreeView->visualItemRect(node).center());
    ASSERT_EQ(OpenedLogKey(explorer), logKey);
    // Its intervals on show in the table.
    QTabBar *tabs = explorer->tabLog->tabBar();
    ASSERT_TRUE(explorer->tabLog->TabVisible(eTabIntervalsTable));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabIntervalsTable).center());
    ASSERT_GE(explorer->grdTable->model()->rowCount(), 200);

    // Renamed while open: the recent files follow.
    openFile(1)->RenameFile(QStringLiteral("renamed.xml"));
    const QString renamed = dir.filePath(QStringLiteral("renamed.xml"));
    main.UpdateRecentFileMenu();
    EXPECT_EQ(main.mnuFile(11)->text(), "&1 renamed.xml");

    selectNode(QStringLiteral("F1"));
    main.mnuFile(3)->trigger();
    ASSERT_TRUE(gColFiles.isEmpty());
    EXPECT_TRUE(file.expired()) << "the closed file is still held";
    EXPECT_TRUE(log.expired()) << "the closed file's log is still held";

    // Its path stays, renamed, and opens it again.
    ASSERT_EQ(gColRecentFiles.size(), 1);
    EXPECT_EQ(gColRecentFiles.at(0).Path(), renamed);
    main.UpdateRecentFileMenu();
    EXPECT_EQ(main.mnuFile(11)->text(), "&1 renamed.xml");
    main.mnuFile(11)->trigger();
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_EQ(openFile(1)->FileName, renamed);
}

// A log opened while its intervals still load leaves the tabs showing the log
// before it until they are in. Closed meanwhile, that log's file leaves memory
// all the same: the intervals table lets go of it.
TEST_F(ShellTest, AClosedFilesLogLeavesMemoryWhileAnotherLogIsStillLoading)
{
    mdiMain &main = shownMain();
    const QString first = writeDataFile(QStringLiteral("first.xml"), {makeDataSet("Site", "421", {makeLog(0, "First", 200)})});
    const QString second = writeDataFile(QStringLiteral("second.xml"), {makeDataSet("Yard", "777", {makeLog(0, "Second", 200)})});
    ASSERT_TRUE(main.OpenFile(first, true));
    ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !main.tmrTimer().isActive(); }));
    frmExplorer *explorer = main.ActiveExplorer();
    const auto click = [explorer](const std::shared_ptr<clsFile> &file) {
        explorer->tvwTreeView->expandAll();
        const QString key = QStringLiteral("L%1I%2F%3")
                                .arg(file->InstrumentDatas.item(1)->Locations.item(1)->LogId)
                                .arg(file->InstrumentDatas.item(1)->InsDataId)
                                .arg(file->FileId);
        QTreeWidgetItem *node = explorer->tvwTreeView->FindNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        QTest::mouseClick(explorer->tvwTreeView->viewport(), Qt::LeftButton, {},
                          explorer->tvwTreeView->visualItemRect(node).center());
    };
    std::weak_ptr<clsLog> firstLog = openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
    click(openFile(1));
    QTabBar *tabs = explorer->tabLog->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabIntervalsTable).center());
    ASSERT_GE(explorer->grdTable->model()->rowCount(), 200);

    // The second file's intervals wait for the worker; its log is opened meanwhile.
    WorkerHold hold;
    ASSERT_TRUE(main.OpenFile(second, true));
    ASSERT_TRUE(waitUntil([&] { return !main.tmrTimer().isActive(); }));
    script.messages.clear();
    click(openFile(2));
    ASSERT_EQ(prompts(), QStringList({LoadResStringEx(5065)}));

    selectNode(QStringLiteral("F1"));
    main.mnuFile(3)->trigger();
    ASSERT_EQ(gColFiles.count(), 1);
    EXPECT_TRUE(firstLog.expired()) << "the closed file's log is still held";
    hold.open();
}
