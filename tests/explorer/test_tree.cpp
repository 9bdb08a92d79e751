// The tree of an Explorer window: node keys, the nodes built from the open
// files in the order of the file groups, the display options for file names,
// and what survives a rebuild in each of several windows.

#include "ExplorerTesting.h"

#include "AppError.h"

using namespace explorertest;

namespace {

// A machine-log text of the logger with no interval block: header and stop block.
QByteArray machineLog()
{
    // Each field becomes its own line with a trailing comma and CR LF, the last one included, so
    // the text ends in a line break; toLatin1 gives the bytes that writeBytes puts on disk for the
    // group-order test.
    QStringList lines = {QStringLiteral("MARLET ML1"), QStringLiteral("SN12345"), QStringLiteral("01/01/2024"),
                         QStringLiteral("15/02/2024"), QStringLiteral("09:30:00"), QStringLiteral("85"),
                         QStringLiteral("3"), QStringLiteral("SLM"), QStringLiteral("Fast"), QStringLiteral("A"),
                         QStringLiteral("OFF"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"),
                         QStringLiteral("OFF"), QStringLiteral("01/03/2024"), QStringLiteral("08:00:00"),
                         QStringLiteral("stoplog"), QStringLiteral("1"), QStringLiteral("01/03/2024"),
                         QStringLiteral("09:00:00"), QStringLiteral("99.0"), QStringLiteral("44.0"),
                         QStringLiteral("111.0"), QStringLiteral("140.0"), QStringLiteral("12.5"),
                         QStringLiteral("25.0"), QStringLiteral("84.1"), QStringLiteral("86.2"),
                         QStringLiteral("115.3"), QStringLiteral("95.1"), QStringLiteral("96.2")};
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral(",\r\n");
    return text.toLatin1();
}

// A tagged text with empty closing tags; written as p.hwp and opened, it becomes the file that
// FileTreeGroup places in the second group, so it is listed second.
QByteArray projectFile()
{
    return "<INSDATA><NAME>Project set</><INSNAME>TK 123</><INSSERIAL>S9</><INSTYPE>3</>"
           "<LOG><NAME>p1</><MODE>0</></LOG></INSDATA>";
}

TEST(NodeKeysTest, KeysAreBuiltAndTakenApart)
{
    EXPECT_EQ(FileNodeKey(3), QStringLiteral("F3"));
    EXPECT_EQ(DataSetNodeKey(105, 3), QStringLiteral("I105F3"));
    // The third-octave list carries the tag Z, the same letter the parser below accepts as a list
    // key.
    EXPECT_EQ(LogListNodeKey(NodeTag::ThirdOctaveList, 105, 3), QStringLiteral("Z105F3"));
    EXPECT_EQ(LogNodeKey(NodeTag::Broadband, 12, 105, 3), QStringLiteral("L12I105F3"));

    struct Case {
        const char *key;
        bool log, list;
    } const cases[] = {
        {"L1I1F1", true, false}, {"O1I1F1", true, false}, {"T9I2F3", true, false}, {"X1F1", false, true},
        {"Y1F1", false, true},   {"Z1F1", false, true},   {"I1F1", false, false}, {"F1", false, false},
        {"", false, false},      {"Q1F1", false, false},
    };
    // SCOPED_TRACE puts the key into any failure message, since the two checks share one loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(IsLogNodeKey(QString::fromLatin1(c.key)), c.log);
        EXPECT_EQ(IsLogListNodeKey(QString::fromLatin1(c.key)), c.list);
    }
}

// Adds nothing to ExplorerTest; the fixture's helpers (newLog, addFile, newWindow, click, node)
// are used as they stand.
class TreeTest : public ExplorerTest {};

TEST_F(TreeTest, KeysFindTheirObjectsWhateverTheLengthOfTheIds)
{
    // The first argument of newLog is the log's mode: 0 is shown under Broadband, 1 under the
    // octave list and 2 under Third Octave.
    auto log12 = newLog(0, QStringLiteral("bb"));
    auto oct = newLog(1, QStringLiteral("oct"));
    auto set = newDataSet(QStringLiteral("Site"), QStringLiteral("S1"), {log12, oct});
    auto file = addFile(QStringLiteral("/data/a.xml"), {set});
    // Renumber as a larger collection would: file 3, data set 105, logs 12.
    gColFiles.clear();
    file->FileId = 3;
    file->InstrumentDatas.clear();
    set->InsDataId = 105;
    file->InstrumentDatas.add(set, QStringLiteral("105~"));
    set->Locations.clear();
    set->Octaves.clear();
    // Both logs get id 12, one in Locations and one in Octaves, so only the tag letter of the key
    // can tell them apart.
    log12->LogId = 12;
    oct->LogId = 12;
    set->Locations.add(log12, QStringLiteral("12~"));
    set->Octaves.add(oct, QStringLiteral("12~"));
    gColFiles.add(file, QStringLiteral("3~"));

    // complete is set only when every part the key names was found; a key that resolves as far as
    // it reaches still counts as complete.
    bool complete = false;
    NodeObjects found = FindNodeObjects(QStringLiteral("L12I105F3"), &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(found.log, log12);
    EXPECT_EQ(found.dataSet, set);
    EXPECT_EQ(found.file, file);
    // O sends the lookup to the Octaves collection, where id 12 is the octave log rather than the
    // broadband one.
    EXPECT_EQ(FindNodeObjects(QStringLiteral("O12I105F3")).log, oct) << "the tag tells the kinds apart";
    // A list key has no log part, so only the data set and file are filled.
    EXPECT_EQ(FindNodeObjects(QStringLiteral("Y105F3")).dataSet, set);
    EXPECT_EQ(FindNodeObjects(QStringLiteral("I105F3")).dataSet, set);

    // Keys naming nothing (gone, malformed) find what they can and raise nothing.
    for (const char *key : {"L13I105F3", "T12I105F3", "L12I9F3", "L12I105F4", "F", "X", "L12F3", "I105", "",
                            "LxIyFz", "Z105F3x"}) {
        SCOPED_TRACE(key);
        // The keys cover a missing log, a T tag over an empty third-octave collection, an unknown
        // data set or file, keys cut short, non-numeric ids and trailing text; each one clears
        // complete and yields no log.
        found = FindNodeObjects(QString::fromLatin1(key), &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(found.log, nullptr);
    }
    // The lookup walks file, then data set, then log, and keeps what it found before the first
    // part that fails.
    EXPECT_EQ(FindNodeObjects(QStringLiteral("L13I105F3")).dataSet, set) << "found as far as the key reaches";
}

TEST_F(TreeTest, OneXmlFileShowsFileDataSetListAndLog)
{
    // writeXml writes the data set to a file in the test's folder and returns its path for
    // openFile.
    const QString path = writeXml(QStringLiteral("site.xml"),
                                  {newDataSet(QStringLiteral("Name"), QStringLiteral("SERIAL"),
                                              {newLog(0, QStringLiteral("Pump room"))})});
    ASSERT_TRUE(openFile(path));
    frmExplorer &w = newWindow();
    w.RebuildTree();

    // treeTexts indents two spaces for each level; the data set shows as its name followed by the
    // serial in brackets, and the mode-0 log sits under a Broadband list.
    EXPECT_EQ(treeTexts(w), QStringList({QStringLiteral("site.xml"), QStringLiteral("  Name [SERIAL]"),
                                         QStringLiteral("    Broadband"), QStringLiteral("      Pump room")}));
    // The first file opened and its first data set and log each get id 1; X marks the broadband
    // list and L the broadband log.
    EXPECT_EQ(treeKeys(w), QStringList({QStringLiteral("F1"), QStringLiteral("I1F1"), QStringLiteral("X1F1"),
                                        QStringLiteral("L1I1F1")}));
    // List nodes and logs that are not open share the FILECLOSE picture; FILEOPEN is kept for the
    // opened log.
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("F1"))), QStringLiteral("FILE"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("I1F1"))), QStringLiteral("INSTRUMENT"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("X1F1"))), QStringLiteral("FILECLOSE"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("L1I1F1"))), QStringLiteral("FILECLOSE"));
    EXPECT_FALSE(node(w, QStringLiteral("F1"))->isExpanded()) << "a new window starts collapsed";
    // Nothing has been clicked, so both Tags, which later tests show hold the opened log's key,
    // are still empty.
    EXPECT_TRUE(w.picDefault->isVisible()) << "no log open: the start page";
    EXPECT_TRUE(w.Tag.isEmpty());
    EXPECT_TRUE(w.tvwTreeView->Tag.isEmpty());
}

TEST_F(TreeTest, FilesAreListedInTheOrderOfTheirGroups)
{
    const QString log = writeBytes(QStringLiteral("m.log"), machineLog());
    const QString hwp = writeBytes(QStringLiteral("p.hwp"), projectFile());
    const QString xml = writeXml(QStringLiteral("x.xml"), {newDataSet(QStringLiteral("X set"), QStringLiteral("S2"),
                                                                       {newLog(0, QStringLiteral("x1"))})});
    // On failure the first prompt the shell was asked to show is printed, which tells why the
    // machine log was refused.
    ASSERT_TRUE(openFile(log)) << (shell.messages.isEmpty() ? "" : qPrintable(shell.messages.front().prompt));
    ASSERT_TRUE(openFile(hwp));
    // addFile puts the file straight into the collection without writing anything, so the name
    // need not be a path.
    addFile(QStringLiteral("Untitled"), {newDataSet(QStringLiteral("Download"), QStringLiteral("S3"),
                                                    {newLog(0, QStringLiteral("d1"))})});
    ASSERT_TRUE(openFile(xml));
    // item(1) is the first file added, the machine log; it is the one of the four that counts as
    // old style.
    ASSERT_TRUE(gColFiles.item(1)->IsOldStyle());

    frmExplorer &w = newWindow();
    // Only the top-level texts are read, so the order of the files is checked apart from what is
    // under them.
    QStringList roots;
    for (int i = 0; i < w.tvwTreeView->topLevelItemCount(); ++i)
        roots << w.tvwTreeView->topLevelItem(i)->text(0);
    // The roots come out by group (XML, project, others, old style) and not in the order the files
    // were opened.
    EXPECT_EQ(roots, QStringList({QStringLiteral("x.xml"), QStringLiteral("p.hwp"), QStringLiteral("Untitled"),
                                  QStringLiteral("m.log")}));

    // The extension is matched without regard to case (.XML is group 1); an unknown extension such
    // as .txt falls in with Untitled in group 3.
    struct Case {
        const char *name;
        int group;
    } const cases[] = {{"/d/a.XML", 1}, {"/d/a.hwp", 2}, {"Untitled", 3}, {"/d/a.txt", 3}};
    for (const Case &c : cases) {
        clsFile f;
        f.FileName = QString::fromLatin1(c.name);
        EXPECT_EQ(FileTreeGroup(f), c.group) << c.name;
    }
    // Old style is checked ahead of the name, so the machine log lands in group 4 whatever its
    // extension.
    EXPECT_EQ(FileTreeGroup(*gColFiles.item(1)), 4);
}

TEST_F(TreeTest, FileNamesBesideOrHiddenTakeTheFileNodesAway)
{
    addFile(QStringLiteral("/data/site.xml"),
            {newDataSet(QStringLiteral("Name"), QStringLiteral("SERIAL"), {newLog(0, QStringLiteral("l1"))}),
             newDataSet(QStringLiteral("Other"), QStringLiteral("S2"), {newLog(2, QStringLiteral("t1"))})});
    struct Case {
        qint16 option;
        QStringList texts;
    } const cases[] = {
        {clsOptions::eDisplayFilesBesideLogNames,
         {QStringLiteral("Name [SERIAL] (site.xml)"), QStringLiteral("  Broadband"), QStringLiteral("    l1"),
          QStringLiteral("Other [S2] (site.xml)"), QStringLiteral("  Third Octave"), QStringLiteral("    t1")}},
        {clsOptions::eHideFileNames,
         {QStringLiteral("Name [SERIAL]"), QStringLiteral("  Broadband"), QStringLiteral("    l1"),
          QStringLiteral("Other [S2]"), QStringLiteral("  Third Octave"), QStringLiteral("    t1")}},
        {clsOptions::eDisplayFilesAsNodes,
         {QStringLiteral("site.xml"), QStringLiteral("  Name [SERIAL]"), QStringLiteral("    Broadband"),
          QStringLiteral("      l1"), QStringLiteral("  Other [S2]"), QStringLiteral("    Third Octave"),
          QStringLiteral("      t1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        // Options() is the shared set that each new window copies when it is made, so the option
        // must be set before newWindow for that window to use it.
        Options().FilesOnTreeView = c.option;
        frmExplorer &w = newWindow();
        // Beside and Hidden drop the file level and move everything up one indent; Beside adds the
        // file name in parentheses to each data set, Hidden adds nothing.
        EXPECT_EQ(treeTexts(w), c.texts);
    }
    // Only the third-octave list, keyed Z.
    EXPECT_EQ(treeKeys(*windows.back()).mid(4, 3),
              QStringList({QStringLiteral("I2F1"), QStringLiteral("Z2F1"), QStringLiteral("T2I2F1")}));
}

TEST_F(TreeTest, ExpandedNodesAndTheOpenedLogSurviveARebuild)
{
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"),
                                                    {newLog(0, QStringLiteral("bb")), newLog(1, QStringLiteral("oct")),
                                                     newLog(2, QStringLiteral("third"))})});
    frmExplorer &w = newWindow();
    // The third-octave list open under a collapsed data set and a collapsed file.
    node(w, QStringLiteral("Z1F1"))->setExpanded(true);
    // Expansion is carried across the rebuild by key; the open Z list also opens its file node,
    // yet its data set I1F1 stays closed.
    w.RebuildTree();
    EXPECT_TRUE(node(w, QStringLiteral("Z1F1"))->isExpanded());
    EXPECT_FALSE(node(w, QStringLiteral("Y1F1"))->isExpanded());
    EXPECT_FALSE(node(w, QStringLiteral("X1F1"))->isExpanded());
    EXPECT_FALSE(node(w, QStringLiteral("I1F1"))->isExpanded());
    EXPECT_TRUE(node(w, QStringLiteral("F1"))->isExpanded()) << "an open list marks its file open";
    // No log was opened by a click, so the rebuild selects nothing.
    EXPECT_EQ(w.SelectedNode(), nullptr);

    // The opened log comes back marked and selected, its branch open to show it.
    click(w, QStringLiteral("O2I1F1"));
    // A click on a log stores its key in the tree's Tag, which the rebuild then reads.
    ASSERT_EQ(w.tvwTreeView->Tag, QStringLiteral("O2I1F1"));
    // Closing the log's branch first shows that the rebuild opens it again to reveal the opened
    // log.
    node(w, QStringLiteral("Y1F1"))->setExpanded(false);
    node(w, QStringLiteral("I1F1"))->setExpanded(false);
    w.RebuildTree();
    // Only the opened log gets FILEOPEN; the other log of the same data set keeps FILECLOSE.
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("O2I1F1"))), QStringLiteral("FILEOPEN"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(w, QStringLiteral("L1I1F1"))), QStringLiteral("FILECLOSE"));
    EXPECT_EQ(w.SelectedNode(), node(w, QStringLiteral("O2I1F1")));
    // Y1F1 is reopened because it holds the opened log; the Z list keeps the state it had, and
    // X1F1 stays closed.
    EXPECT_TRUE(node(w, QStringLiteral("Y1F1"))->isExpanded());
    EXPECT_TRUE(node(w, QStringLiteral("Z1F1"))->isExpanded());
    EXPECT_FALSE(node(w, QStringLiteral("X1F1"))->isExpanded());
    EXPECT_EQ(w.tvwTreeView->Tag, QStringLiteral("O2I1F1"));
    // The window's Tag follows the tree's Tag; with a log open the start page is hidden.
    EXPECT_EQ(w.Tag, QStringLiteral("O2I1F1"));
    EXPECT_FALSE(w.picDefault->isVisible());
}

TEST_F(TreeTest, ClosingTheOpenedLogsFileShowsTheStartPage)
{
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("a"))})});
    addFile(QStringLiteral("/d/b.xml"), {newDataSet(QStringLiteral("B"), QStringLiteral("S2"), {newLog(0, QStringLiteral("b"))})});
    frmExplorer &w = newWindow();
    click(w, QStringLiteral("L1I1F1"));
    ASSERT_TRUE(w.tabLog->isVisible());
    // The title names the file of the opened log.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Exploring - (a.xml)"));

    // The file is removed by its collection key "1~"; RebuildExplorerTrees rebuilds every window's
    // tree from the collection.
    gColFiles.remove(QStringLiteral("1~"));
    host.RebuildExplorerTrees();
    // The remaining file keeps id 2, so ids are not renumbered after a removal.
    EXPECT_EQ(treeKeys(w).first(), QStringLiteral("F2"));
    EXPECT_TRUE(w.tvwTreeView->Tag.isEmpty());
    EXPECT_TRUE(w.Tag.isEmpty());
    EXPECT_TRUE(w.picDefault->isVisible());
    EXPECT_FALSE(w.tabLog->isVisible());
    // With its log gone the window returns to the start page and its default title.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("CorvexPro Explorer"));

    gColFiles.clear();
    host.RebuildExplorerTrees();
    // An empty collection gives a tree with no roots, and the start page still shows.
    EXPECT_EQ(w.tvwTreeView->topLevelItemCount(), 0);
    EXPECT_TRUE(w.picDefault->isVisible());
}

TEST_F(TreeTest, TwoWindowsKeepTheirOwnExpansionAndOpenedLogAcrossRebuilds)
{
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"),
                                                    {newLog(0, QStringLiteral("a1")), newLog(1, QStringLiteral("o1"))})});
    frmExplorer &one = newWindow();
    click(one, QStringLiteral("L1I1F1"));
    // The second window is made after the first has opened a log and starts from nothing of that
    // state.
    frmExplorer &two = newWindow();
    // The second window shows the same files, collapsed, with no log open.
    EXPECT_EQ(treeTexts(two), treeTexts(one));
    EXPECT_FALSE(node(two, QStringLiteral("F1"))->isExpanded());
    EXPECT_TRUE(two.picDefault->isVisible());
    EXPECT_EQ(ExplorerTree::ImageKey(node(two, QStringLiteral("L1I1F1"))), QStringLiteral("FILECLOSE"));
    // o1 is the data set's second log, so its key carries 2 although it is the first octave log.
    click(two, QStringLiteral("O2I1F1"));

    // A file opened and another closed: every tree is rebuilt.
    addFile(QStringLiteral("/d/b.xml"), {newDataSet(QStringLiteral("B"), QStringLiteral("S2"), {newLog(0, QStringLiteral("b1"))})});
    // The first rebuild adds F2 to both trees; F2 is then opened in the second window only and
    // goes away again with the next removal.
    host.RebuildExplorerTrees();
    node(two, QStringLiteral("F2"))->setExpanded(true);
    addFile(QStringLiteral("/d/c.xml"), {newDataSet(QStringLiteral("C"), QStringLiteral("S3"), {newLog(0, QStringLiteral("c1"))})});
    gColFiles.remove(QStringLiteral("2~"));
    host.RebuildExplorerTrees();

    // Each window keeps its own opened log through two rebuilds, keyed by its own tree Tag.
    EXPECT_EQ(ExplorerTree::ImageKey(node(one, QStringLiteral("L1I1F1"))), QStringLiteral("FILEOPEN"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(one, QStringLiteral("O2I1F1"))), QStringLiteral("FILECLOSE"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(two, QStringLiteral("O2I1F1"))), QStringLiteral("FILEOPEN"));
    EXPECT_EQ(ExplorerTree::ImageKey(node(two, QStringLiteral("L1I1F1"))), QStringLiteral("FILECLOSE"));
    // Each window has the list opened that holds its own log: X for the broadband log in the
    // first, Y for the octave log in the second.
    EXPECT_TRUE(node(one, QStringLiteral("X1F1"))->isExpanded());
    EXPECT_FALSE(node(one, QStringLiteral("Y1F1"))->isExpanded());
    EXPECT_TRUE(node(two, QStringLiteral("Y1F1"))->isExpanded());
    EXPECT_FALSE(node(two, QStringLiteral("X1F1"))->isExpanded());
    // A file added between rebuilds starts closed in a window that has never shown it.
    EXPECT_FALSE(node(one, QStringLiteral("F3"))->isExpanded());
    EXPECT_EQ(one.tvwTreeView->Tag, QStringLiteral("L1I1F1"));
    EXPECT_EQ(two.tvwTreeView->Tag, QStringLiteral("O2I1F1"));
    EXPECT_EQ(one.SelectedNode(), node(one, QStringLiteral("L1I1F1")));
    EXPECT_EQ(two.SelectedNode(), node(two, QStringLiteral("O2I1F1")));
    // mObjLog points at the log object itself: the first log of the first data set in file "1~".
    EXPECT_EQ(one.mObjLog(), gColFiles.item(QStringLiteral("1~"))->InstrumentDatas.item(1)->Locations.item(1));
}

TEST_F(TreeTest, AStaleNodeEndsTheClickQuietly)
{
    addFile(QStringLiteral("/d/a.xml"), {newDataSet(QStringLiteral("A"), QStringLiteral("S1"), {newLog(0, QStringLiteral("a1"))})});
    frmExplorer &w = newWindow();
    // The file is closed through another window; this tree is not rebuilt yet.
    gColFiles.clear();
    // The file was removed without a rebuild, so the node's key names nothing; the click ends with
    // no log, no message and no exception.
    EXPECT_NO_THROW(click(w, QStringLiteral("L1I1F1")));
    EXPECT_TRUE(w.tvwTreeView->Tag.isEmpty());
    EXPECT_EQ(w.mObjLog(), nullptr);
    EXPECT_TRUE(w.picDefault->isVisible());
    EXPECT_TRUE(shell.messages.isEmpty());

    // Rename and delete of a stale node leave everything as it is.
    shell.answers = {AnswerOk};
    // DeleteNode returns false on a stale node even with a confirmation queued for the shell.
    EXPECT_NO_THROW(EXPECT_FALSE(w.DeleteNode()));
}

} // namespace
