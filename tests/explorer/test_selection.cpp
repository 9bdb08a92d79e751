// Selecting nodes, opening logs, renaming in place and deleting.

#include "LogTestAccess.h"
#include "ExplorerTesting.h"

#include "ChartControl.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>

#include <numeric>

using namespace explorertest;

namespace {

// The rename helpers use the keyboard path, F2 then Enter, and wait on the event queue, because
// the tree commits the edit after the editor closes.
class SelectionTest : public ExplorerTest {
protected:
    // The editor of an in-place label edit, when one is open.
    static QLineEdit *labelEditor(const frmExplorer &w)
    {
        // The in-place editor is a QLineEdit child of the tree's viewport; this returns nullptr
        // when no edit is open.
        return w.tvwTreeView->viewport()->findChild<QLineEdit *>();
    }

    // Renames the node with the keyboard: F2, the new text, Enter.
    static bool rename(frmExplorer &w, const QString &key, const QString &text)
    {
        // A click on the selected node would start an edit of its own.
        if (w.SelectedNode() != w.tvwTreeView->FindNode(key))
            click(w, key);
        // F2 starts the label edit on the selected node. For a node that cannot be renamed no
        // editor opens, and the helper returns false.
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        QLineEdit *editor = labelEditor(w);
        if (!editor)
            return false;
        // Selects all so the typed text replaces the old name instead of being inserted into it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // The helper returns true once the editor is gone; qWaitFor gives false if the editor is
        // still open when its wait runs out.
        QTest::keyClick(editor, Qt::Key_Return);
        // The typed text is committed from the event queue.
        return QTest::qWaitFor([&w] { return labelEditor(w) == nullptr; });
    }
};

TEST_F(SelectionTest, ClickingNodesSetsTheSelectionAndOpensLogs)
{
    auto log = newLog(0, QStringLiteral("l1"));
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log})});
    frmExplorer &w = newWindow();
    // The refresh count before any click, so the check below sees only the refreshes the click
    // added.
    const int refreshes = shell.refreshes.size();

    click(w, QStringLiteral("I1F1"));
    EXPECT_EQ(w.Tag, QStringLiteral("I1F1"));
    EXPECT_FALSE(w.IsLogSelected());
    EXPECT_FALSE(w.IsLogDisplayed());
    // A data set node can be renamed.
    EXPECT_TRUE(w.IsNodeEditable());
    EXPECT_GT(shell.refreshes.size(), refreshes) << "the commands follow the selection";

    click(w, QStringLiteral("L1I1F1"));
    EXPECT_EQ(w.Tag, QStringLiteral("L1I1F1"));
    EXPECT_EQ(w.tvwTreeView->Tag, QStringLiteral("L1I1F1"));
    // With no zoomed copy, the display log is the opened log itself.
    EXPECT_EQ(w.mObjLog(), log);
    EXPECT_EQ(w.mObjDisplayLog(), log);
    // The opened log's node carries the FILEOPEN image.
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("L1I1F1"))), QStringLiteral("FILEOPEN"));
    EXPECT_NE(&w.mObjOptions->objLogOptions(), &log->objLogOptions) << "the window's options stay its own";
    EXPECT_TRUE(w.IsLogSelected());
    EXPECT_TRUE(w.IsLogDisplayed());
    // The title names the file of the opened log.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Exploring - (a.xml)"));

    // A data set clicked while the log is open leaves the log open.
    click(w, QStringLiteral("I1F1"));
    EXPECT_EQ(w.Tag, QStringLiteral("I1F1"));
    EXPECT_FALSE(w.IsLogSelected());
    EXPECT_TRUE(w.IsLogDisplayed());
    // The tabs stay on show for the log that is still displayed.
    EXPECT_TRUE(w.tabLog->isVisible());

    // The list node is no editable node; nothing selected is none either.
    click(w, QStringLiteral("X1F1"));
    EXPECT_FALSE(w.IsNodeEditable());
    // An empty Tag stands for nothing selected.
    w.Tag.clear();
    EXPECT_FALSE(w.IsNodeEditable());
}

TEST_F(SelectionTest, TheKeyboardOpensALogLikeAClick)
{
    auto log = newLog(0, QStringLiteral("l1"));
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log})});
    frmExplorer &w = newWindow();
    click(w, QStringLiteral("X1F1"));
    // The list is expanded so that Down moves to its first log, L1I1F1.
    node(w, QStringLiteral("X1F1"))->setExpanded(true);
    QTest::keyClick(w.tvwTreeView, Qt::Key_Down);
    // A move by key opens the log as a click does: both the tree's Tag and the window's log
    // follow.
    EXPECT_EQ(w.tvwTreeView->Tag, QStringLiteral("L1I1F1"));
    EXPECT_EQ(w.mObjLog(), log);
}

TEST_F(SelectionTest, ALogStillLoadingIsOpenedButNotDrawn)
{
    auto log = newLog(0, QStringLiteral("l1"));
    // The log is marked as still loading its intervals before the window opens it.
    LogTestAccess::SetIntervalsLoad(*log, clsLog::IntervalsLoad::ToLoad);
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log})});
    frmExplorer &w = newWindow();
    countFills(w);
    click(w, QStringLiteral("L1I1F1"));

    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Log intervals are still loading and are not yet available"));
    EXPECT_EQ(shell.messages[0].style, MsgInformation);
    EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
    // The log is opened all the same: the tree's Tag, the open image and the window's log are all
    // set.
    EXPECT_EQ(w.tvwTreeView->Tag, QStringLiteral("L1I1F1"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("L1I1F1"))), QStringLiteral("FILEOPEN"));
    EXPECT_EQ(w.mObjLog(), log);
    // Only the summary shows it (its Apply goes to this log); no chart is drawn.
    EXPECT_EQ(fills[eTabCumulativeData], 1);
    // The sum over all tabs is 1, so no tab but the cumulative data drew anything.
    EXPECT_EQ(std::accumulate(fills.begin(), fills.end(), 0), 1);

    // Clicking it again does nothing; the loaded values draw the tab.
    click(w, QStringLiteral("L1I1F1"));
    EXPECT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(std::accumulate(fills.begin(), fills.end(), 0), 1);
    // The log is marked loaded and its change signal fires, which resets the tabs. The cumulative
    // data then fills a second time, and the tab on show gets at least one fill.
    LogTestAccess::SetIntervalsLoad(*log, clsLog::IntervalsLoad::In);
    emit log->LogValuesChanged();
    EXPECT_EQ(fills[eTabCumulativeData], 2) << "the cumulative data refilled by the reset of the tabs";
    EXPECT_EQ(fills[std::size_t(w.tabLog->Tab())] >= 1, true);
}

TEST_F(SelectionTest, ReopeningTheOpenedLogKeepsItsProtectorAndZoomedCopy)
{
    auto log = newLog(1, QStringLiteral("oct"));
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {log, newLog(1, QStringLiteral("o2"))})});
    frmExplorer &w = newWindow();
    click(w, QStringLiteral("O1I1F1"));
    // The display log and mObjHP are set by hand, so the test can see whether reopening the same
    // log keeps them.
    auto copy = std::make_shared<clsLog>();
    w.SetDisplayLog(copy);
    w.mObjHP = std::make_shared<clsHP>();

    click(w, QStringLiteral("I1F1"));
    // Going back to the same log through another node keeps both.
    click(w, QStringLiteral("O1I1F1"));
    EXPECT_EQ(w.mObjDisplayLog(), copy);
    EXPECT_NE(w.mObjHP, nullptr);

    // The flag is set so that switching to another log can be seen to clear it.
    gBlnHPDAsked = true;
    // For another log, the display log becomes the new log, mObjHP is dropped and the flag is
    // cleared.
    click(w, QStringLiteral("O2I1F1"));
    EXPECT_NE(w.mObjDisplayLog(), copy);
    EXPECT_EQ(w.mObjHP, nullptr);
    EXPECT_FALSE(gBlnHPDAsked);
}

TEST_F(SelectionTest, ResetControlsShowsTheStartPageAndKeepsTheMark)
{
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("l1"), 3)})});
    // A weak pointer, so the test itself keeps no reference that holds the log alive; its expiry
    // at the end shows the window holds none either.
    std::weak_ptr<clsLog> log = gColFiles.item(1)->InstrumentDatas.item(1)->Locations.item(1);
    frmExplorer &w = newWindow();
    click(w, QStringLiteral("L1I1F1"));
    // The intervals table on show holds the log too.
    QTabBar *bar = w.tabLog->tabBar();
    // The intervals table is filled, so it too refers to the log until the reset.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(eTabIntervalsTable).center());
    ASSERT_GT(w.grdTable->model()->rowCount(), 0);
    // ResetControls empties the table, shows the start page in place of the tabs, drops both log
    // references and restores the plain title. It keeps the window's Tag and the node's open
    // image.
    w.ResetControls();
    EXPECT_EQ(w.grdTable->model()->rowCount(), 0) << "the table lets go of the log";
    EXPECT_TRUE(w.picDefault->isVisible());
    EXPECT_FALSE(w.tabLog->isVisible());
    EXPECT_EQ(w.mObjLog(), nullptr);
    EXPECT_EQ(w.mObjDisplayLog(), nullptr);
    EXPECT_EQ(w.Tag, QStringLiteral("L1I1F1"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("L1I1F1"))), QStringLiteral("FILEOPEN"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CorvexPro Explorer"));
    // Its file closed, the log leaves memory: nothing of it stayed in the window.
    gColFiles.clear();
    // With the files closed and the trees rebuilt, nothing left may own the log.
    host.RebuildExplorerTrees();
    EXPECT_TRUE(log.expired());
}

TEST_F(SelectionTest, RenamingADataSetKeepsItsSerialInTheCaption)
{
    auto set = newDataSet(QStringLiteral("Site 1"), QStringLiteral("SERIAL"), {newLog(0, QStringLiteral("l1"))});
    addFile(QStringLiteral("/d/a.xml"), {set});
    frmExplorer &w = newWindow();
    ASSERT_TRUE(rename(w, QStringLiteral("I1F1"), QStringLiteral("Site 2")));
    // The rename changes NameX only; the caption is NameX followed by the serial in brackets.
    EXPECT_EQ(set->NameX, QStringLiteral("Site 2"));
    EXPECT_EQ(node(w, QStringLiteral("I1F1"))->text(0), QStringLiteral("Site 2 [SERIAL]"));

    ASSERT_TRUE(rename(w, QStringLiteral("L1I1F1"), QStringLiteral("Pump room")));
    EXPECT_EQ(set->Locations.item(1)->Name, QStringLiteral("Pump room"));
    // A log's caption is its name alone.
    EXPECT_EQ(node(w, QStringLiteral("L1I1F1"))->text(0), QStringLiteral("Pump room"));
}

// A rename rebuilds the tree as it ends; the node renamed stays the selected
// and current one, so the keys typed on go on from it: Down and F2 rename the
// node below it, never another (the file, renamed on disk).
TEST_F(SelectionTest, TheNodeRenamedStaysSelectedForTheKeysTypedOn)
{
    // Each case renames a node and then the node below it, in the same window; the second case
    // starts from the tree as the first case left it.
    struct Case {
        const char *what;
        const char *renamed;
        const char *below;
    } const cases[] = {
        {"a data set", "I1F1", "I2F1"},
        {"a log", "L1I1F1", "L2I1F1"},
    };
    addFile(QStringLiteral("/d/a.xml"),
            {newDataSet(QStringLiteral("A"), QStringLiteral("S1"),
                        {newLog(0, QStringLiteral("l1")), newLog(0, QStringLiteral("l2"))}),
             newDataSet(QStringLiteral("B"), QStringLiteral("S2"), {newLog(0, QStringLiteral("l3"))})});
    frmExplorer &w = newWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString renamed = QString::fromLatin1(c.renamed);
        const QString below = QString::fromLatin1(c.below);
        ASSERT_TRUE(rename(w, renamed, QStringLiteral("Renamed")));
        // The trees are rebuilt once the edit has ended.
        QCoreApplication::processEvents();
        // After the rebuild, both the window's selection and the tree's current item are the
        // renamed node, so Down moves on from it.
        EXPECT_EQ(ExplorerTree::Key(w.SelectedNode()), renamed);
        EXPECT_EQ(ExplorerTree::Key(w.tvwTreeView->currentItem()), renamed);

        QTest::keyClick(w.tvwTreeView, Qt::Key_Down);
        ASSERT_EQ(ExplorerTree::Key(w.tvwTreeView->currentItem()), below);
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        QLineEdit *editor = labelEditor(w);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Below"));
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&w] { return labelEditor(w) == nullptr; }));
        QCoreApplication::processEvents();
        // Only the first word is compared, since a data set's caption adds its serial after the
        // name.
        EXPECT_EQ(node(w, below)->text(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("Below"));
        EXPECT_EQ(node(w, renamed)->text(0).section(QLatin1Char(' '), 0, 0), QStringLiteral("Renamed"));
        // The file's name is untouched, so no F2 landed on the file node.
        EXPECT_EQ(gColFiles.item(1)->FileName, QStringLiteral("/d/a.xml"));
        // No message appears, so neither rename was refused.
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

// A rename shows at once wherever the name shows, in the window where it was
// typed and in every other: the trees, the charts titled by the log's name (a
// zoomed copy's included), the instrument label and the title of a window
// showing a log of the file.
TEST_F(SelectionTest, ARenameShowsAtOnceInEveryWindow)
{
    auto press = newLog(0, QStringLiteral("Press"), 3);
    press->Interval = 60;
    press->EndDate.setDate(QStringLiteral("01/03/2024"));
    press->EndTime.setTime(QStringLiteral("08:03:00"));
    // Three one-minute intervals from 08:00:00: sample times 28800, 28860 and 28920 seconds. The
    // last ends at 08:03:00, the end time set above.
    for (int i = 1; i <= 3; ++i) {
        LogInterval &r = press->LogIntervals.Record(i);
        // SampleDate is the count of days from 30 December 1899 to 1 March 2024.
        r.SampleDate = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1)));
        r.SampleTime = 8 * 3600 + (i - 1) * 60;
        r.mLngInterval = 60;
        r.mObjLeqA.set(0, 80.0);
        r.mObjLeqAv.set(0, 80.0);
    }
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("Day shift"), QStringLiteral("20417"), {press})});
    // The second file is written to disk and opened so it can be renamed. Its ids are whatever
    // openFile gave it, which is why the gate key below is built from them.
    const QString path = writeXml(QStringLiteral("site.xml"), {newDataSet(QStringLiteral("Yard"), QStringLiteral("555"),
                                                                          {newLog(0, QStringLiteral("Gate"))})});
    auto file = openFile(path);
    ASSERT_TRUE(file);
    const QString logKey = QStringLiteral("L1I1F1");
    frmExplorer &first = newWindow();
    frmExplorer &second = newWindow();
    // Both windows open the Press log, L1I1F1 of the first file.
    for (frmExplorer *w : {&first, &second})
        click(*w, logKey);
    // The second window shows a zoomed copy of the log.
    auto copy = std::make_shared<clsLog>();
    // Copy fills the new log from press; the copy is shown only in the second window.
    copy->Copy(*press, 1, 2);
    second.SetDisplayLog(copy);
    // Redraws the tab on show so it is drawn from the copy.
    second.tabLog_Click(-1);
    const auto title = [](frmExplorer &w, int tab) {
        ChartControl *chart = w.chaTab(tab);
        return chart ? chart->Title().Text : QStringLiteral("(no chart)");
    };
    // Preconditions: the second window is on the full log, and its chart is titled by the log's
    // name.
    ASSERT_EQ(second.tabLog->Tab(), eTabFullLog);
    ASSERT_EQ(title(second, eTabFullLog), QStringLiteral("Press"));

    ASSERT_TRUE(rename(first, logKey, QStringLiteral("Press line")));
    QTest::qWait(1);   // the trees are rebuilt once the edit has ended
    for (frmExplorer *w : {&first, &second}) {
        SCOPED_TRACE(w == &first ? "the window renamed in" : "the other window");
        EXPECT_EQ(node(*w, logKey)->text(0), QStringLiteral("Press line"));
        // In the second window the full-log chart is drawn from the copy, and it takes the new
        // name too.
        EXPECT_EQ(title(*w, eTabFullLog), QStringLiteral("Press line"));
    }
    // The rename also reaches the copy's own Name.
    EXPECT_EQ(copy->Name, QStringLiteral("Press line"));
    QTabBar *bar = second.tabLog->tabBar();
    // The cumulative graph, first drawn after the rename, starts its title with the new name.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(eTabCumulativeGraph).center());
    EXPECT_TRUE(title(second, eTabCumulativeGraph).startsWith(QStringLiteral("Press line")))
        << qPrintable(title(second, eTabCumulativeGraph));

    ASSERT_TRUE(rename(first, QStringLiteral("I1F1"), QStringLiteral("Night shift")));
    QTest::qWait(1);
    // The data set rename made in the first window shows in the second window's tree, serial kept,
    // and in its instrument label's tooltip.
    EXPECT_EQ(node(second, QStringLiteral("I1F1"))->text(0), QStringLiteral("Night shift [20417]"));
    EXPECT_EQ(second.lblInsName->toolTip(), QStringLiteral("Night shift"));

    // A file renamed: the window showing one of its logs is titled by its new name.
    const QString gateKey = QStringLiteral("L%1I%2F%3")
                                .arg(file->InstrumentDatas.item(1)->Locations.item(1)->LogId)
                                .arg(file->InstrumentDatas.item(1)->InsDataId)
                                .arg(file->FileId);
    // The second window switches to the gate log of the disk file, so its title names that file.
    click(second, gateKey);
    ASSERT_EQ(second.windowTitle(), QStringLiteral("Exploring - (site.xml)"));
    // The file node is renamed from the first window. The file moves within dir, and the second
    // window's node and title follow the new name.
    ASSERT_TRUE(rename(first, FileNodeKey(file->FileId), QStringLiteral("renamed.xml")));
    QTest::qWait(1);
    EXPECT_EQ(file->FileName, dir.filePath(QStringLiteral("renamed.xml")));
    EXPECT_EQ(node(second, FileNodeKey(file->FileId))->text(0), QStringLiteral("renamed.xml"));
    EXPECT_EQ(second.windowTitle(), QStringLiteral("Exploring - (renamed.xml)"));
}

// Renaming a data set whose log is not the one on show leaves the instrument
// label with the instrument of the log on show.
TEST_F(SelectionTest, RenamingAnotherDataSetKeepsTheInstrumentLabelOfTheLogOnShow)
{
    auto shown = newDataSet(QStringLiteral("Day shift"), QStringLiteral("111"), {newLog(0, QStringLiteral("Press"))});
    auto other = newDataSet(QStringLiteral("Yard"), QStringLiteral("222"), {newLog(0, QStringLiteral("Gate"))});
    addFile(QStringLiteral("/d/a.xml"), {shown, other});
    frmExplorer &w = newWindow();
    click(w, QStringLiteral("L1I1F1"));
    // The label of the log on show holds its data set's serial, 111.
    const QString label = w.lblInsName->text();
    ASSERT_TRUE(label.contains(QStringLiteral("111"))) << qPrintable(label);
    // The other data set, I2F1, is renamed.
    ASSERT_TRUE(rename(w, QStringLiteral("I2F1"), QStringLiteral("Loading bay")));
    QTest::qWait(1);
    EXPECT_EQ(w.lblInsName->text(), label);
    // The tooltip still names the data set on show, not the renamed one.
    EXPECT_EQ(w.lblInsName->toolTip(), QStringLiteral("Day shift"));
}

TEST_F(SelectionTest, ALogListCannotBeRenamed)
{
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("l1"))})});
    frmExplorer &w = newWindow();
    // F2 on the list opens no editor, so the helper returns false and the caption stays.
    EXPECT_FALSE(rename(w, QStringLiteral("X1F1"), QStringLiteral("Other")));
    EXPECT_EQ(node(w, QStringLiteral("X1F1"))->text(0), QStringLiteral("Broadband"));
    // The command path is refused as well as the key.
    w.tvwTreeView->StartLabelEdit();
    EXPECT_EQ(labelEditor(w), nullptr) << "the rename command is refused too";
}

TEST_F(SelectionTest, RenamingAFileOntoAnExistingNameChangesNothing)
{
    const QString first = writeXml(QStringLiteral("first.xml"),
                                   {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("a"))})});
    const QString second = writeXml(QStringLiteral("second.xml"),
                                    {newDataSet(QStringLiteral("B"), QStringLiteral("S2"), {newLog(0, QStringLiteral("b"))})});
    // The bytes of both files are kept to show that nothing on disk changes.
    const QByteArray firstBytes = readBytes(first);
    const QByteArray secondBytes = readBytes(second);
    auto file = openFile(first);
    ASSERT_TRUE(file);
    frmExplorer &w = newWindow();

    // The helper returns true because the editor closed; the refusal shows as one exclamation
    // message.
    ASSERT_TRUE(rename(w, QStringLiteral("F1"), QStringLiteral("second.xml")));
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_TRUE(shell.messages[0].prompt.startsWith(QStringLiteral("58: "))) << qPrintable(shell.messages[0].prompt);
    EXPECT_EQ(shell.messages[0].style, MsgExclamation);
    EXPECT_EQ(node(w, QStringLiteral("F1"))->text(0), QStringLiteral("first.xml")) << "the label reverts";
    EXPECT_EQ(file->FileName, first);
    EXPECT_EQ(readBytes(first), firstBytes);
    EXPECT_EQ(readBytes(second), secondBytes);

    // A name with a folder in it is refused the same way; a good name renames.
    ASSERT_TRUE(rename(w, QStringLiteral("F1"), QStringLiteral("../elsewhere.xml")));
    EXPECT_EQ(shell.messages.size(), 2);
    EXPECT_EQ(file->FileName, first);
    // A plain new name gives no message; the file moves with its bytes unchanged, and the old path
    // is gone.
    ASSERT_TRUE(rename(w, QStringLiteral("F1"), QStringLiteral("renamed.xml")));
    EXPECT_EQ(shell.messages.size(), 2);
    EXPECT_EQ(file->FileName, dir.filePath(QStringLiteral("renamed.xml")));
    EXPECT_EQ(readBytes(file->FileName), firstBytes);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_EQ(node(w, QStringLiteral("F1"))->text(0), QStringLiteral("renamed.xml"));
}

// A label being typed belongs to the node it was started on, even when the
// selection moves before it is committed (Find selects the node it finds, and
// the moved selection is what commits the editor).
TEST_F(SelectionTest, ALabelEditEndedByAMovedSelectionRenamesTheNodeItWasStartedOn)
{
    enum Node { File, DataSet, Log };
    struct Case {
        Node edited;
        Node selectedMeanwhile;
    };
    // The enum values 0, 1 and 2 index keys[] in the order file, data set, log. Each case edits
    // one node and moves the selection to another.
    const Case cases[] = {{DataSet, File}, {Log, File}, {File, Log}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Each case writes its own numbered file and uses its own new name, so one case's renamed
        // file cannot collide with the next case's.
        const QString path = writeXml(QStringLiteral("site %1.xml").arg(++n),
                                      {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("l1"))})});
        const QString newName = QStringLiteral("new %1.xml").arg(n);
        const QByteArray bytes = readBytes(path);
        auto file = openFile(path);
        ASSERT_TRUE(file);
        const auto set = file->InstrumentDatas.item(1);
        const auto log = set->Locations.item(1);
        const QString keys[] = {FileNodeKey(file->FileId), DataSetNodeKey(set->InsDataId, file->FileId),
                                LogNodeKey(NodeTag::Broadband, log->LogId, set->InsDataId, file->FileId)};
        frmExplorer &w = newWindow();

        click(w, keys[c.edited]);
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        QLineEdit *editor = labelEditor(w);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, newName);
        // The selection moves while the editor is still open; the wait below passes once that move
        // has committed and closed the editor.
        w.SelectNode(node(w, keys[c.selectedMeanwhile]));
        ASSERT_TRUE(QTest::qWaitFor([&w] { return labelEditor(w) == nullptr; }));

        // Only the node the edit began on changed; the others keep their names.
        EXPECT_EQ(set->NameX, c.edited == DataSet ? newName : QStringLiteral("A"));
        EXPECT_EQ(log->Name, c.edited == Log ? newName : QStringLiteral("l1"));
        const QString expectedPath = c.edited == File ? dir.filePath(newName) : path;
        EXPECT_EQ(file->FileName, expectedPath);
        // The same bytes are found at the new path after a file rename, and at the old path
        // otherwise.
        EXPECT_EQ(readBytes(expectedPath), bytes) << "the file is where it belongs, as it was";
        if (c.edited != File) {
            // No file appears under the typed name when the edit was on a data set or a log.
            EXPECT_FALSE(QFile::exists(dir.filePath(newName)));
        }
        w.hide();
    }
}

// F2 then Enter: the edit starts from the name itself (a data set's caption
// adds its serial, which is no part of its name) and, confirmed unchanged,
// changes nothing and asks nothing.
TEST_F(SelectionTest, ALabelConfirmedUnchangedChangesNothing)
{
    const QString path = writeXml(QStringLiteral("site.xml"),
                                  {newDataSet(QStringLiteral("Day shift"), QStringLiteral("20417"), {newLog(0, QStringLiteral("Press"))})});
    const QByteArray bytes = readBytes(path);
    auto file = openFile(path);
    ASSERT_TRUE(file);
    const auto set = file->InstrumentDatas.item(1);
    frmExplorer &w = newWindow();

    struct Case {
        QString key;
        QString editorText;
        QString caption;
    };
    const Case cases[] = {
        {QStringLiteral("F1"), QStringLiteral("site.xml"), QStringLiteral("site.xml")},
        {QStringLiteral("I1F1"), QStringLiteral("Day shift"), QStringLiteral("Day shift [20417]")},
        {QStringLiteral("L1I1F1"), QStringLiteral("Press"), QStringLiteral("Press")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        click(w, c.key);
        QTest::keyClick(w.tvwTreeView, Qt::Key_F2);
        QLineEdit *editor = labelEditor(w);
        ASSERT_NE(editor, nullptr);
        // The editor opens on the name alone; for the data set that is the name without its
        // bracketed serial.
        EXPECT_EQ(editor->text(), c.editorText);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&w] { return labelEditor(w) == nullptr; }));
        // The caption reads as before, serial included.
        EXPECT_EQ(node(w, c.key)->text(0), c.caption);
    }
    EXPECT_TRUE(shell.messages.isEmpty()) << qPrintable(shell.messages.value(0).prompt);
    EXPECT_EQ(set->NameX, QStringLiteral("Day shift"));
    EXPECT_EQ(set->Locations.item(1)->Name, QStringLiteral("Press"));
    EXPECT_EQ(file->FileName, path);
    EXPECT_EQ(readBytes(path), bytes);
    // Confirming an unchanged label does not mark the file as changed.
    EXPECT_FALSE(file->IsChanged());
}

TEST_F(SelectionTest, DeletingALogAsksFirstAndTheEmptiedListGoes)
{
    auto set = newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("l1")), newLog(1, QStringLiteral("o1"))});
    addFile(QStringLiteral("/d/a.xml"), {set});
    frmExplorer &w = newWindow();

    click(w, QStringLiteral("L1I1F1"));
    // The queued answer is Cancel: the question is asked once, and nothing is removed or rebuilt.
    shell.answers = {AnswerCancel};
    QTest::keyClick(w.tvwTreeView, Qt::Key_Delete);
    ASSERT_EQ(shell.messages.size(), 1);
    EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Remove this broadband log from this dataset?"));
    // The question is an OK/Cancel prompt.
    EXPECT_EQ(shell.messages[0].style, MsgOkCancel);
    EXPECT_EQ(set->Locations.count(), 1);
    EXPECT_EQ(host.rebuilds, 0);

    // OK this time: the broadband log goes and the trees are rebuilt once.
    shell.answers = {AnswerOk};
    QTest::keyClick(w.tvwTreeView, Qt::Key_Delete);
    EXPECT_EQ(set->Locations.count(), 0);
    EXPECT_EQ(host.rebuilds, 1);
    EXPECT_EQ(w.tvwTreeView->FindNode(QStringLiteral("X1F1")), nullptr) << "the list goes with its last log";
    EXPECT_EQ(w.tvwTreeView->FindNode(QStringLiteral("L1I1F1")), nullptr);
    EXPECT_TRUE(w.picDefault->isVisible()) << "the opened log was deleted";
    // The tree's Tag is cleared along with the deleted node.
    EXPECT_TRUE(w.tvwTreeView->Tag.isEmpty());
}

TEST_F(SelectionTest, DeleteAsksTheQuestionOfTheNodeKind)
{
    struct Case {
        const char *key;
        const char *question;   // nullptr: no question, nothing removed
    } const cases[] = {
        {"F1", nullptr},
        {"O3I1F1", "Remove this octave log from this dataset?"},
        {"Y1F1", "Remove all octave logs from this dataset?"},
        {"Z1F1", "Remove all octave logs from this dataset?"},
        {"X1F1", "Remove all broadband logs from this dataset?"},
        {"I1F1", "Remove this dataset from the file.  Are you sure?"},
    };
    // The logs get ids 1 to 5 in this order: broadband L1 and L2, octave O3 and O4, and T5 of kind
    // 2.
    auto set = newDataSet(QStringLiteral("A"), QStringLiteral("S1"),
                          {newLog(0, QStringLiteral("l1")), newLog(0, QStringLiteral("l2")), newLog(1, QStringLiteral("o1")),
                           newLog(1, QStringLiteral("o2")), newLog(2, QStringLiteral("t1"))});
    auto file = addFile(QStringLiteral("/d/a.xml"), {set});
    frmExplorer &w = newWindow();
    // The cases run in order on one data set. The file is refused first; then O3 alone goes, then
    // the octave list with O4 left, the kind-2 list and the broadband list. Last goes the data
    // set, which leaves the file with no data sets.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        shell.messages.clear();
        click(w, QString::fromLatin1(c.key));
        // OK is queued for each case, so every question asked is answered yes.
        shell.answers = {AnswerOk};
        const bool removed = w.DeleteNode();
        // The result is true for each case that asks a question and false for the file.
        EXPECT_EQ(removed, c.question != nullptr);
        if (c.question) {
            ASSERT_EQ(shell.messages.size(), 1);
            EXPECT_EQ(shell.messages[0].prompt, QString::fromLatin1(c.question));
        } else {
            EXPECT_TRUE(shell.messages.isEmpty());
        }
        // The trees are rebuilt between cases so the next click finds its node in a tree that
        // matches the data.
        host.RebuildExplorerTrees();
    }
    EXPECT_TRUE(file->InstrumentDatas.isEmpty());
    EXPECT_EQ(gColFiles.count(), 1) << "files are closed by the file commands";
}

} // namespace
