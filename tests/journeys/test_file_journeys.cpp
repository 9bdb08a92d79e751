// Files in the user's hands: damaged and foreign files dropped on the tree, and
// quitting with changes not yet saved.

#include "JourneyTesting.h"

#include <QDateTime>
#include <QLineEdit>
#include <QUrl>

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

TEST_F(FileJourney, DamagedAndForeignFilesDroppedOnTheTreeEachSayWhyAndChangeNothing)
{
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString good = surveyFile(QStringLiteral("survey.xml"));
    const QByteArray goodBytes = readBytes(good);
    struct Case {
        const char *what;
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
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
    for (const Case &c : cases) {
        QFile f(QDir(documents).filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
    }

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
    const QStringList recent = {gColRecentFiles.isEmpty() ? QString() : gColRecentFiles.at(0)->ShortenedFileName()};
    const QStringList disk = folderState(documents);
    const QPoint at = w.tvwTreeView->visualItemRect(w.tvwTreeView->topLevelItem(0)).center();

    for (const Case &c : cases) {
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
    for (int f = 1; f <= 2; ++f) {
        const QString key = logKey(*gColFiles.item(f), 2);
        clickNode(w, key);
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "F2 edits the node's text";
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Loading bay, east"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the key has been dealt with.
        EXPECT_TRUE(waitUntil([&] { return w.tvwTreeView->FindNode(key)->text(0) == QStringLiteral("Loading bay, east"); }));
    }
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
