// Files in the user's hands: damaged and foreign files dropped on the tree, and
// quitting with changes not yet saved.

#include "JourneyTesting.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "CommandRules.h"
#include "FakeIntervalWorker.h"
#include "StartPage.h"
#include "WorkerThread.h"

using namespace journey;

namespace {

class FileJourney : public JourneyTest {
protected:
    // A survey file of two data sets, written in the user's documents.
    QString surveyFile(const QString &name)
    {
        return writeDataFile(home.filePath(QStringLiteral("Documents/") + name),
                             {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                                            {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 40),
                                             surveyLog(clsLog::modeBroadband(), QStringLiteral("Loading bay"), 30, 72)})});
    }

    // Renames a node with F2 in the tree, as the user does.
    static void renameNode(frmExplorer &w, const QString &key, const QString &name)
    {
        clickNode(w, key);
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "F2 edits the node's text";
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the key has been dealt with.
        EXPECT_TRUE(waitUntil([&] { return w.tvwTreeView->FindNode(key)->text(0) == name; }));
    }

    // Every file of a folder with its bytes and its time of change.
    static QStringList folderState(const QString &folder)
    {
        QStringList state;
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
            state.append(f.fileName() + QLatin1Char(' ') + QString::fromLatin1(readBytes(f.filePath()).toHex())
                         + QLatin1Char(' ') + f.lastModified().toString(Qt::ISODateWithMs));
        return state;
    }
};

} // namespace

namespace {

// Damaged and foreign files a user may try to open.
struct DamagedCase {
    const char *what;
    const char *name;
    QByteArray bytes;
};

std::vector<DamagedCase> damagedCases(const QByteArray &goodBytes)
{
    return {
        {"a data file cut short", "cut short.xml", goodBytes.left(goodBytes.size() / 2)},
        {"a data file with a broken tag", "broken.xml",
         QByteArray(goodBytes).replace("<instrument-data", "<instrument-data <<")},
        {"an empty file", "empty.xml", QByteArray()},
        {"XML of another program", "drawing.svg",
         "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\"/></svg>"},
        {"a picture", "photo.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"plain text", "notes.txt", "Readings taken at the north yard.\n"},
        {"binary noise", "dump.bin", QByteArray(300, '\xA5')},
    };
}

// Writes the cases into the folder; answers their paths.
QStringList writeDamagedFiles(const QString &folder, const std::vector<DamagedCase> &cases)
{
    QStringList paths;
    for (const DamagedCase &c : cases) {
        paths.append(QDir(folder).filePath(QString::fromLatin1(c.name)));
        QFile f(paths.back());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }
    return paths;
}

} // namespace

TEST_F(FileJourney, DamagedAndForeignFilesDroppedOnTheTreeEachSayWhyAndChangeNothing)
{
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString good = surveyFile(QStringLiteral("survey.xml"));
    const QByteArray goodBytes = readBytes(good);
    const std::vector<DamagedCase> cases = damagedCases(goodBytes);
    writeDamagedFiles(documents, cases);

    mdiMain &main = start({good});
    frmExplorer &w = explorer(main);
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_TRUE(waitLoaded(main));
    const QString opened = logKey(*gColFiles.item(1));
    openLog(w, opened);
    clickTab(w, eTabIntervalsTable);
    w.tvwTreeView->expandAll();
    const QStringList tree = treeTexts(w.tvwTreeView);
    const QStringList table = tableRows(w.grdTable->model());
    const QStringList recent = {gColRecentFiles.isEmpty() ? QString() : gColRecentFiles.at(0).ShortenedFileName()};
    const QStringList disk = folderState(documents);
    const QPoint at = w.tvwTreeView->visualItemRect(w.tvwTreeView->topLevelItem(0)).center();

    for (const DamagedCase &c : cases) {
        SCOPED_TRACE(c.what);
        script.messages.clear();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QDir(documents).filePath(QString::fromLatin1(c.name)))});
        dropOnTree(w, at, data);
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        const QString prompt = script.messages[0].prompt;
        EXPECT_FALSE(prompt.isEmpty());
        EXPECT_EQ(script.messages[0].style & 0xF0, MsgCritical & 0xF0) << prompt.toStdString();
        EXPECT_EQ(gColFiles.count(), 1);
        EXPECT_EQ(OpenedLogKey(&w), opened);
        w.tvwTreeView->expandAll();
        EXPECT_EQ(treeTexts(w.tvwTreeView), tree);
        EXPECT_EQ(w.tabLog->Tab(), eTabIntervalsTable);
        EXPECT_EQ(tableRows(w.grdTable->model()), table);
    }
    EXPECT_EQ(folderState(documents), disk) << "no file on disk changed";
    EXPECT_EQ(gColRecentFiles.size(), recent.front().isEmpty() ? 0 : 1);
}

namespace {

// Points at a start-page button and clicks it, as a user does; false when the
// button does not light (its command is not available).
bool clickStartPage(StartPage *page, int button)
{
    QWidget *top = page->window();
    QWidget *normal = page->normal(button);
    QTest::mouseMove(top->windowHandle(), normal->mapTo(top, normal->rect().center()));
    if (!page->hover(button)->isVisible())
        return false;
    QTest::mouseClick(page->hover(button), Qt::LeftButton, {}, page->hover(button)->rect().center());
    QTest::mouseMove(top->windowHandle(), page->mapTo(top, QPoint(2, 2)));
    return true;
}

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// A file that does not open, however the user opened it, says which file it was
// (its name on the message's first line, the reason after it) and leaves every
// command usable: Open, Download and the start page's buttons, and Save and
// Print of the log on show.
TEST_F(FileJourney, AFileThatDoesNotOpenNamesItselfAndLeavesTheCommandsUsable)
{
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString good = surveyFile(QStringLiteral("survey.xml"));
    const std::vector<DamagedCase> cases = damagedCases(readBytes(good));
    const QStringList damaged = writeDamagedFiles(documents, cases);

    mdiMain &main = start();
    frmExplorer &w = explorer(main);
    StartPage *page = w.picDefault;
    const auto toolbar = [&main](const char *key) { return main.ToolbarButton(QLatin1String(key))->isEnabled(); };

    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> ways = {
        {"File > Open",
         [&](const QString &path) {
             script.fileNames = {path};
             main.mnuFile(1)->trigger();
         }},
        {"Ctrl+O",
         [&](const QString &path) {
             script.fileNames = {path};
             QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
         }},
        {"the toolbar's Open",
         [&](const QString &path) {
             script.fileNames = {path};
             QTest::mouseClick(main.tbToolBar()->widgetForAction(main.ToolbarButton(QStringLiteral("OPEN"))),
                               Qt::LeftButton);
         }},
        {"the start page's OPEN FILE",
         [&](const QString &path) {
             script.fileNames = {path};
             EXPECT_TRUE(clickStartPage(page, 1)) << "OPEN FILE does not light";
         }},
        {"dropped on the tree",
         [&](const QString &path) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(path)});
             EXPECT_TRUE(dropOnTree(w, w.tvwTreeView->viewport()->rect().center(), data));
         }},
    };

    // No file open: the start page shows.
    for (const auto &[way, open] : ways) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(std::string(way) + ", " + cases[k].what);
            script.messages.clear();
            script.fileDialogs.clear();
            open(damaged.at(qsizetype(k)));
            ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
            const QString prompt = script.messages[0].prompt;
            EXPECT_TRUE(prompt.startsWith(nativePath(damaged.at(qsizetype(k))) + "\r\n\r\n")) << prompt.toStdString();
            EXPECT_GT(prompt.section(QStringLiteral("\r\n\r\n"), 1).size(), 0) << "the reason follows the name";
            EXPECT_EQ(script.messages[0].style & 0xF0, MsgCritical & 0xF0);
            EXPECT_EQ(gColFiles.count(), 0);

            EXPECT_TRUE(toolbar("OPEN"));
            EXPECT_TRUE(toolbar("DOWNLOAD"));
            EXPECT_TRUE(page->twin(0)->Tag.isEmpty()) << "DOWNLOAD is off";
            EXPECT_TRUE(page->twin(1)->Tag.isEmpty()) << "OPEN FILE is off";
            // OPEN FILE answers a click with the Open dialog; cancelled, the
            // commands stay as they are.
            script.fileDialogs.clear();
            EXPECT_TRUE(clickStartPage(page, 1)) << "OPEN FILE does not light";
            EXPECT_EQ(script.fileDialogs.size(), 1);
            EXPECT_TRUE(toolbar("OPEN"));
            EXPECT_TRUE(toolbar("DOWNLOAD"));
            EXPECT_TRUE(page->twin(1)->Tag.isEmpty());
        }
    }

    // A log on show (the start page gives way to it): Save and Print come back
    // after the failure too.
    script.fileNames = {good};
    main.mnuFile(1)->trigger();
    ASSERT_EQ(gColFiles.count(), 1);
    ASSERT_TRUE(waitLoaded(main));
    openLog(w, logKey(*gColFiles.item(1)));
    ASSERT_FALSE(page->isVisible());
    for (const auto &[way, open] : ways) {
        if (std::string(way) == "the start page's OPEN FILE")
            continue;
        SCOPED_TRACE(way);
        script.messages.clear();
        open(damaged.at(0));
        ASSERT_EQ(script.messages.size(), 1) << prompts().join(" | ").toStdString();
        EXPECT_TRUE(script.messages[0].prompt.startsWith(nativePath(damaged.at(0)) + "\r\n\r\n"));
        for (const char *key : {"OPEN", "DOWNLOAD", "SAVE", "PRINT"})
            EXPECT_TRUE(toolbar(key)) << key;
    }
}

// Files named on the command line that do not open each say which they are, in
// the order given, and the program starts with every command usable.
TEST_F(FileJourney, FilesOnTheCommandLineThatDoNotOpenEachSayWhichTheyAre)
{
    const QString good = surveyFile(QStringLiteral("survey.xml"));
    const std::vector<DamagedCase> cases = damagedCases(readBytes(good));
    const QStringList damaged = writeDamagedFiles(home.filePath(QStringLiteral("Documents")), cases);

    mdiMain &main = start(damaged);
    ASSERT_EQ(script.messages.size(), damaged.size()) << prompts().join(" | ").toStdString();
    for (qsizetype k = 0; k < damaged.size(); ++k) {
        SCOPED_TRACE(cases[std::size_t(k)].what);
        EXPECT_TRUE(script.messages[k].prompt.startsWith(nativePath(damaged.at(k)) + "\r\n\r\n"))
            << script.messages[k].prompt.toStdString();
    }
    EXPECT_EQ(gColFiles.count(), 0);
    StartPage *page = explorer(main).picDefault;
    for (const char *key : {"OPEN", "DOWNLOAD"})
        EXPECT_TRUE(main.ToolbarButton(QLatin1String(key))->isEnabled()) << key;
    EXPECT_TRUE(page->twin(0)->Tag.isEmpty());
    EXPECT_TRUE(page->twin(1)->Tag.isEmpty());
}

TEST_F(FileJourney, QuittingWithUnsavedChangesAsksAndCancelKeepsEverything)
{
    const QString north = surveyFile(QStringLiteral("north.xml"));
    const QString south = surveyFile(QStringLiteral("south.xml"));
    const QStringList disk = folderState(home.filePath(QStringLiteral("Documents")));
    const QString askNorth = QStringLiteral("Do you want to save the changes made to 'north.xml'");
    const QString askSouth = QStringLiteral("Do you want to save the changes made to 'south.xml'");

    mdiMain &main = start({north, south});
    frmExplorer &w = explorer(main);
    ASSERT_EQ(gColFiles.count(), 2);
    ASSERT_TRUE(waitLoaded(main));

    // The user renames a log of each file in the tree.
    for (int f = 1; f <= 2; ++f)
        renameNode(w, logKey(*gColFiles.item(f), 2), QStringLiteral("Loading bay, east"));
    w.tvwTreeView->expandAll();
    const QStringList tree = treeTexts(w.tvwTreeView);

    const struct {
        const char *what;
        QList<qint16> answers;
        QStringList questions;
    } cancelled[] = {
        {"Cancel at once", {AnswerCancel}, {askNorth}},
        {"No, then Cancel", {AnswerNo, AnswerCancel}, {askNorth, askSouth}},
        {"Yes, then Cancel", {AnswerYes, AnswerCancel}, {askNorth, askSouth}},
    };
    for (const auto &c : cancelled) {
        SCOPED_TRACE(c.what);
        script.messages.clear();
        script.answers = c.answers;
        main.mnuFile(16)->trigger();
        EXPECT_EQ(prompts(), c.questions);
        EXPECT_EQ(LoadedMainWindow(), &main);
        EXPECT_TRUE(main.isVisible()) << "the program stays";
        ASSERT_EQ(gColFiles.count(), 2);
        EXPECT_EQ(gColFiles.item(1)->FileName, north);
        EXPECT_EQ(gColFiles.item(2)->FileName, south);
        w.tvwTreeView->expandAll();
        EXPECT_EQ(treeTexts(w.tvwTreeView), tree) << "the renamed logs keep their new names";
        EXPECT_EQ(folderState(home.filePath(QStringLiteral("Documents"))), disk) << "nothing saved";
    }

    // Quitting once more and saving both leaves the renamed logs on disk.
    script.messages.clear();
    script.answers = {AnswerYes, AnswerYes};
    keepShot(main);
    main.mnuFile(16)->trigger();
    EXPECT_EQ(prompts(), QStringList({askNorth, askSouth}));
    EXPECT_TRUE(waitUntil([] { return LoadedMainWindow() == nullptr || !LoadedMainWindow()->isVisible(); }));
    for (const QString &path : {north, south})
        EXPECT_TRUE(readBytes(path).contains("Loading bay, east")) << path.toStdString();
}

namespace {

// The commands that close a file, run on the file of the selected node.
struct ClosingCommand {
    const char *what;
    void (*run)(mdiMain &main);
};

const ClosingCommand kClosingCommands[] = {
    {"FileClose", [](mdiMain &main) { main.mnuFile(3)->trigger(); }},
    {"TreeClose",
     [](mdiMain &main) {
         main.EnableMenusAndButtons(MenuCode::TreePopup);
         main.mnuTrVw(8)->trigger();
     }},
    {"CloseAll", [](mdiMain &main) { main.mnuFile(4)->trigger(); }},
    {"Exit", [](mdiMain &main) { main.mnuFile(16)->trigger(); }},
};

void PrintTo(const ClosingCommand &command, std::ostream *os)
{
    *os << command.what;
}

// A closing command, and whether the file was edited before the recalculation.
using CloseAfterRecalc = std::tuple<ClosingCommand, bool>;

class RecalculationThenClose : public FileJourney, public ::testing::WithParamInterface<CloseAfterRecalc> {
protected:
    void TearDown() override
    {
        InstallIntervalWorker();
        FakeIntervalWorker::reset();
        FileJourney::TearDown();
    }
};

} // namespace

// Force Recalc, then a close at once, before the recalculation has answered (its
// answer comes late, as a long log's does): the close waits for the answer, then
// asks about the file as it would after it, an unchanged file included (the
// recalculation changed its values), and Yes saves the values the answer gave.
TEST_P(RecalculationThenClose, TheCloseWaitsForTheAnswerThenAsksAndSavesItsValues)
{
    const auto &[command, edited] = GetParam();
    const QString north = surveyFile(QStringLiteral("north.xml"));
    mdiMain &main = start({north});
    frmExplorer &w = explorer(main);
    ASSERT_TRUE(waitLoaded(main));
    const std::shared_ptr<clsFile> file = gColFiles.item(1);
    if (edited)
        renameNode(w, logKey(*file, 2), QStringLiteral("Loading bay, east"));
    ASSERT_EQ(file->IsChanged(), edited);
    openLog(w, logKey(*file, 1));
    const std::shared_ptr<clsLog> log = file->InstrumentDatas.item(1)->Locations.item(1);
    const float peakBefore = log->PeakCumA().CalcValue();
    const float peakAfter = peakBefore + 3;

    // Force Recalc from the log tab's popup; the worker answers 300 ms later.
    FakeIntervalWorker::reset();
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    main.EnableMenusAndButtons(MenuCode::TabPopup);
    main.mnuTabC(17)->trigger();
    const std::vector<FakeIntervalWorker::Call> calls =
        FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 1u);
    CumulativeResults answer;
    answer.PeakCumA = peakAfter;
    FakeIntervalWorker::answerRecalcLater(calls[0], 300, answer);

    script.answers = {AnswerYes};
    command.run(main);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Do you want to save the changes made to 'north.xml'")});
    EXPECT_TRUE(gColFiles.isEmpty());
    EXPECT_EQ(log->PeakCumA().CalcValue(), peakAfter) << "closed before the recalculation answered";

    clsFile saved;
    saved.FileName = north;
    ASSERT_TRUE(saved.FileOpen());
    saved.CancelBackgroundWork();
    const clsLog &back = *saved.InstrumentDatas.item(1)->Locations.item(1);
    EXPECT_EQ(back.PeakCumA().CalcValue(), peakAfter) << "the save did not hold the recalculated peak";
    EXPECT_EQ(saved.InstrumentDatas.item(1)->Locations.item(2)->Name,
              edited ? QStringLiteral("Loading bay, east") : QStringLiteral("Loading bay"));
}

INSTANTIATE_TEST_SUITE_P(Commands, RecalculationThenClose,
                         ::testing::Combine(::testing::ValuesIn(kClosingCommands), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<CloseAfterRecalc> &info) {
                             return std::string(std::get<0>(info.param).what)
                                 + (std::get<1>(info.param) ? "_Edited" : "_Unchanged");
                         });
