// Renaming files, data sets and logs in the tree while more than one Explorer
// window is open: a rename happens once, on what the user renamed, and the name
// on disk is the one the program shows.

#include "JourneyTesting.h"

#include <QLineEdit>
#include <QStyleHints>

using namespace journey;

namespace {

class RenameJourney : public JourneyTest {
protected:
    void SetUp() override
    {
        JourneyTest::SetUp();
        // A second click on the selected node starts a rename once the
        // double-click time is over: long enough here that the steps a user
        // takes meanwhile are taken before it ends, however busy the machine.
        mDoubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kSlowClickMs);
    }

    void TearDown() override
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(mDoubleClick);
        JourneyTest::TearDown();
    }

    static constexpr int kSlowClickMs = 1500;

    // The editor of a label being edited in the window's tree, if any.
    static QLineEdit *labelEditor(const frmExplorer &w)
    {
        for (QLineEdit *e : w.tvwTreeView->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    // A survey file in the user's documents: a data set with two broadband logs.
    QString surveyFile(const QString &name)
    {
        return writeDataFile(home.filePath(QStringLiteral("Documents/") + name),
                             {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                                            {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 40),
                                             surveyLog(clsLog::modeBroadband(), QStringLiteral("Loading bay"),
                                                       30, 72)})});
    }

    // Types a new label into the editor a rename opened and confirms it.
    static void typeLabel(frmExplorer &w, const QString &text)
    {
        QLineEdit *editor = labelEditor(w);
        ASSERT_NE(editor, nullptr) << "the rename began";
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over from the event queue.
        ASSERT_TRUE(waitUntil([&w] { return labelEditor(w) == nullptr; }, 5000));
    }

    int mDoubleClick = 400;
};

// An edit of a label left open in one window while the user renames the same
// object in another, or closes its file there.
enum class Node { File, DataSet, Log };
struct LeftOpenCase {
    const char *what;
    Node node;
    const char *newName;   // none: the file is closed
};

void PrintTo(const LeftOpenCase &c, std::ostream *os)
{
    *os << c.what;
}

const LeftOpenCase kLeftOpenCases[] = {
    {"a file renamed", Node::File, "renamed.xml"},
    {"a data set renamed", Node::DataSet, "South yard"},
    {"a log renamed", Node::Log, "Canteen"},
    {"the file closed", Node::File, nullptr},
};

class EditLeftOpen : public RenameJourney, public ::testing::WithParamInterface<LeftOpenCase> {};

// A second click on the selected node starts a rename once the double-click
// time is over. While another program's window has the keyboard (as on the
// offscreen desktop of these tests, where no window of the program is active
// once a dialog has closed), the editor never gets it, so nothing ends the edit
// as the user goes on: it stays open, untouched, until the trees are rebuilt. The user opens a new Explorer window and renames the same object
// there with F2, or closes its file there. That rename is the only one: the
// edit left open ends without renaming anything, every tree shows the new name,
// and the file on disk bears the name the program holds.
TEST_P(EditLeftOpen, EndsWithoutRenamingWhenTheObjectIsRenamedOrClosedInAnotherWindow)
{
    const LeftOpenCase &c = GetParam();
    const QString path = surveyFile(QStringLiteral("survey.xml"));
    mdiMain &main = start({path});
    ASSERT_TRUE(waitLoaded(main));
    frmExplorer &first = explorer(main);
    // Another program's window has the keyboard.
    QWidget anotherProgram;
    anotherProgram.setWindowTitle(QStringLiteral("Another program"));
    anotherProgram.show();
    anotherProgram.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&anotherProgram));

    const auto file = gColFiles.item(1);
    const auto set = file->InstrumentDatas.item(1);
    const auto log = set->Locations.item(1);
    const QString key = c.node == Node::File      ? FileNodeKey(file->FileId)
                        : c.node == Node::DataSet ? DataSetNodeKey(set->InsDataId, file->FileId)
                                                  : logKey(*file);
    const QDir documents(home.filePath(QStringLiteral("Documents")));

    // The node clicked, then clicked again: a rename opens once the
    // double-click time is over, and is left as it is.
    clickNode(first, key);
    clickNode(first, key);
    ASSERT_EQ(labelEditor(first), nullptr) << "the rename waits for the double-click time";
    ASSERT_TRUE(waitUntil([&first] { return labelEditor(first) != nullptr; }, 3 * kSlowClickMs));
    const QString oldText = labelEditor(first)->text();
    main.mnuWindow(0)->trigger();
    frmExplorer &other = explorer(main);
    ASSERT_NE(&other, &first);
    ASSERT_NE(labelEditor(first), nullptr) << "the edit stays open behind the new window";

    const bool closing = c.newName == nullptr;
    const QString newName = QLatin1String(c.newName);
    if (closing) {
        clickNode(other, FileNodeKey(file->FileId));
        main.mnuFile(3)->trigger();
    } else {
        clickNode(other, key);
        QTest::keyClick(other.tvwTreeView, Qt::Key_F2);
        ASSERT_NE(labelEditor(other), nullptr);
        EXPECT_EQ(labelEditor(other)->text(), oldText) << "both edits start from the same name";
        typeLabel(other, newName);
    }
    // Every tree is rebuilt: the edit left open in the first window ends.
    ASSERT_TRUE(waitUntil([&first] { return labelEditor(first) == nullptr; }, 5000));
    QTest::qWait(20);

    EXPECT_TRUE(prompts().isEmpty()) << qPrintable(prompts().join(QStringLiteral(" | ")));
    QString onDisk = QFileInfo(path).fileName();
    if (closing) {
        EXPECT_TRUE(gColFiles.isEmpty());
    } else if (c.node == Node::File) {
        EXPECT_EQ(file->FileName, documents.filePath(newName));
        onDisk = newName;
    } else {
        EXPECT_EQ(c.node == Node::DataSet ? set->NameX : log->Name, newName);
        EXPECT_EQ(file->FileName, path);
    }
    EXPECT_EQ(documents.entryList(QDir::Files), QStringList{onDisk})
        << "the file on disk bears the name the program holds";
    if (!closing)
        for (frmExplorer *w : main.ExplorerWindows()) {
            QTreeWidgetItem *node = w->tvwTreeView->FindNode(key);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->text(0).startsWith(newName)) << qPrintable(node->text(0));
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, EditLeftOpen, ::testing::ValuesIn(kLeftOpenCases));

// A second click on the selected log starts a rename once the double-click time
// is over; the log deleted at once with the Delete key, and another log clicked
// before that time is over, the rename has nothing to open on: the click on the
// other log selects it and nothing more.
TEST_F(RenameJourney, ARenameStartedOnADeletedNodeNeverOpensOnAnother)
{
    mdiMain &main = start({surveyFile(QStringLiteral("survey.xml"))});
    ASSERT_TRUE(waitLoaded(main));
    frmExplorer &w = explorer(main);
    const auto file = gColFiles.item(1);
    const auto set = file->InstrumentDatas.item(1);
    const QString deleted = logKey(*file, 1);
    const QString other = logKey(*file, 2);

    clickNode(w, deleted);
    clickNode(w, deleted);
    script.answers = {AnswerOk};
    QTest::keyClick(w.tvwTreeView, Qt::Key_Delete);
    ASSERT_EQ(set->Locations.count(), 1) << "the log is deleted";
    clickNode(w, other);
    QTest::qWait(kSlowClickMs + 500);

    EXPECT_EQ(labelEditor(w), nullptr) << "a rename opened on a log clicked once";
    EXPECT_EQ(w.tvwTreeView->FindNode(other)->text(0), QStringLiteral("Loading bay"));
    EXPECT_EQ(w.SelectedNode(), w.tvwTreeView->FindNode(other));
}

// File > Save As while a new name for the file is typed in a tree and not yet
// confirmed, with one Explorer window and with two: the edit ends first, as
// Enter would end it, so the file takes the name typed, the dialog proposes it,
// and the program, every tree and the disk agree; a later rename renames that
// file.
TEST_F(RenameJourney, SaveAsWhileARenameIsTypedGoesByTheNameTyped)
{
    for (const int windows : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << windows << " windows");
        const QDir documents(home.filePath(QStringLiteral("Documents/%1").arg(windows)));
        ASSERT_TRUE(documents.mkpath(QStringLiteral(".")));
        const QString path = writeDataFile(
            documents.filePath(QStringLiteral("c.xml")),
            {surveyDataSet(QStringLiteral("North yard"), QStringLiteral("TK216L"),
                           {surveyLog(clsLog::modeBroadband(), QStringLiteral("Press shop"), 40)})});
        mdiMain &main = windows == 1 ? start({path}) : *LoadedMainWindow();
        if (windows == 2) {
            script.fileNames = {path};
            main.mnuFile(1)->trigger();
        }
        ASSERT_TRUE(waitLoaded(main));
        const auto file = gColFiles.item(gColFiles.count());
        const QString key = FileNodeKey(file->FileId);
        if (windows == 2)
            main.mnuWindow(0)->trigger();
        ASSERT_EQ(main.ExplorerWindows().size(), windows);
        frmExplorer &w = explorer(main);
        clickNode(w, key);
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        QLineEdit *editor = labelEditor(w);
        ASSERT_NE(editor, nullptr) << "the rename began";
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("d.xml"));

        const QString renamed = documents.filePath(QStringLiteral("d.xml"));
        script.fileNames = {renamed};
        script.fileDialogs.clear();
        main.mnuFile(7)->trigger();
        ASSERT_EQ(script.fileDialogs.size(), 1);
        EXPECT_EQ(script.fileDialogs.at(0).fileName, renamed) << "the dialog proposes the name typed";
        EXPECT_EQ(labelEditor(w), nullptr) << "the edit has ended";
        EXPECT_EQ(file->FileName, renamed);
        EXPECT_FALSE(file->IsChanged());
        EXPECT_EQ(documents.entryList(QDir::Files), QStringList{QStringLiteral("d.xml")});
        // Every tree, once rebuilt for the new name.
        const auto treesShow = [&main, &key](const QString &name) {
            for (frmExplorer *window : main.ExplorerWindows()) {
                QTreeWidgetItem *node = window->tvwTreeView->FindNode(key);
                if (!node || !node->text(0).startsWith(name))
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(waitUntil([&] { return treesShow(QStringLiteral("d.xml")); }, 5000));

        // A later rename renames the file the program holds. The tree keeps its
        // place on the node renamed: a click on it would start a rename of its
        // own, after the double-click time.
        frmExplorer &last = explorer(main);
        if (last.SelectedNode() != last.tvwTreeView->FindNode(key))
            clickNode(last, key);
        QTest::keyClick(last.tvwTreeView, Qt::Key_F2);
        typeLabel(last, QStringLiteral("e.xml"));
        EXPECT_EQ(file->FileName, documents.filePath(QStringLiteral("e.xml")));
        EXPECT_EQ(documents.entryList(QDir::Files), QStringList{QStringLiteral("e.xml")});
        EXPECT_TRUE(prompts().isEmpty()) << qPrintable(prompts().join(QStringLiteral(" | ")));
    }
}

} // namespace
