// Cut, copy and paste of tree nodes through the Edit menu, node drags within and
// between Explorer windows, and files dropped from the desktop or pasted from
// the clipboard, all driven through the real main window.

#include "CommandsTesting.h"

#include "DropTesting.h"
#include "FakeIntervalWorker.h"
#include "FlexGrid.h"
#include "IntervalList.h"
#include "ProtectorDialog.h"
#include "TabSet.h"
#include "clsHP.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTabBar>
#include <QTimer>
#include <QUrl>

using namespace commandstest;

namespace {

namespace M = MenuCode;

// A: Site [421] with broadband a1 a2; B: Depot [900] with b1; C: Other [555] with c1.
void openFiles()
{
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("a1")), makeLog(0, QStringLiteral("a2"))})});
    addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                              {makeLog(0, QStringLiteral("b1"))})});
    addFile(QStringLiteral("C"), {makeDataSet(QStringLiteral("Other"), QStringLiteral("555"),
                                              {makeLog(0, QStringLiteral("c1"))})});
}

bool pasteEnabled(mdiMain &main)
{
    main.EnableMenusAndButtons(M::Edit);
    return main.mnuEdit(3)->isEnabled();
}

// Sends a drag over a node of a window's tree and lets go there, as the
// pointer of a real drag does. True when the tree took the drop.
bool dropOn(frmExplorer &w, const QPoint &at, const QMimeData &data, Qt::DropActions actions)
{
    return DropOn(w.tvwTreeView->viewport(), at, data, actions);
}

// What a node drag carries.
std::unique_ptr<QMimeData> nodeData(const QString &nodeKey)
{
    auto data = std::make_unique<QMimeData>();
    SetNodeDragData(*data, nodeKey);
    return data;
}

// A clipboard manager, as many Linux desktops run one: on every change it takes
// the data over, setting a copy of every format as its own, and it refills an
// emptied clipboard with the last data it holds.
class ClipboardManager : public QObject {
public:
    ClipboardManager()
    {
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardManager::takeOver);
    }
    int takeovers = 0;

private:
    void takeOver()
    {
        if (mSetting)
            return;
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QMimeData *current = clipboard->mimeData();
        if (current && !current->formats().isEmpty()) {
            mKept.clear();
            for (const QString &format : current->formats())
                mKept.append({format, current->data(format)});
        }
        if (mKept.isEmpty())
            return;
        auto *copy = new QMimeData;
        for (const auto &[format, bytes] : mKept)
            copy->setData(format, bytes);
        mSetting = true;
        clipboard->setMimeData(copy);
        mSetting = false;
        ++takeovers;
    }
    QList<std::pair<QString, QByteArray>> mKept;
    bool mSetting = false;
};

// The protector dialog of the comparison tab, answered as a user does: the
// pointer goes over to the dialog's buttons, and the choice comes back.
class PointerTakingProtectorDialog : public ProtectorDialog {
public:
    PointerTakingProtectorDialog() { SetProtectorDialog(this); }
    ~PointerTakingProtectorDialog() override { SetProtectorDialog(nullptr); }
    ProtectorChoice ShowHPDComparisonScreen(qint32, qint32, clsOptions &, const std::shared_ptr<clsLog> &) override
    {
        ++shown;
        QCursor::setPos(buttonsAt);
        return ProtectorChoice{chosen, 0};
    }
    std::shared_ptr<clsHP> chosen;   // none: Cancel
    QPoint buttonsAt;
    int shown = 0;
};

// A protector with octave-band values: the comparison draws its chart.
std::shared_ptr<clsHP> octaveProtector()
{
    auto hp = std::make_shared<clsHP>();
    hp->Name = QStringLiteral("Muff");
    for (qint16 b = 1; b <= clsHP::BandCount; ++b) {
        hp->setMean(b, 20.0f + b);
        hp->setSD(b, 2.0f);
    }
    return hp;
}

class EditCommandsTest : public CommandsTest {};

TEST_F(EditCommandsTest, ACopiedLogPastedOnAFileWithoutItsSerialGetsADataSetOfItsOwn)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    QGuiApplication::clipboard()->setText(QStringLiteral("left from before"));

    clickNode(w, QStringLiteral("L:a2"));
    main.EnableMenusAndButtons(M::Edit);
    ASSERT_TRUE(main.mnuEdit(1)->isEnabled());
    main.mnuEdit(1)->trigger();
    EXPECT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("L:a2")));
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(DraggedNodeKey(clip), key(QStringLiteral("L:a2"))) << "the clipboard holds the node";
    EXPECT_EQ(clip->text(), "a2") << "and its name as text";
    EXPECT_FALSE(pasteEnabled(main)) << "a log cannot go on itself";

    clickNode(w, QStringLiteral("F:C"));
    ASSERT_TRUE(pasteEnabled(main));
    main.mnuEdit(3)->trigger();
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1 | Site[421] L:a2}");
    EXPECT_TRUE(everyObjectKeyedOnce());
    // The copy is a new log, and the tree shows it.
    EXPECT_NE(gColFiles.item(3)->InstrumentDatas.item(2)->Locations.item(1),
              gColFiles.item(1)->InstrumentDatas.item(1)->Locations.item(2));
    const clsFile &c = *gColFiles.item(3);
    EXPECT_NE(w.tvwTreeView->FindNode(DataSetNodeKey(c.InstrumentDatas.item(2)->InsDataId, c.FileId)), nullptr);
    EXPECT_EQ(main.mStrCopiedNodeKey, "");
    EXPECT_FALSE(pasteEnabled(main)) << "a second Paste waits for the next Copy";
    main.EnableMenusAndButtons(-1);
    EXPECT_FALSE(main.ToolbarButton("PASTE")->isEnabled());
}

TEST_F(EditCommandsTest, CutAndPasteMovesTheLog)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);

    clickNode(w, QStringLiteral("L:a2"));
    main.RunMenuCommand(M::Edit, 0);
    // The cut node leaves the tree at once and its first sibling is selected;
    // the log stays in its file until the paste.
    EXPECT_EQ(w.tvwTreeView->FindNode(key(QStringLiteral("L:a2"))), nullptr);
    EXPECT_EQ(w.Tag, key(QStringLiteral("L:a1")));
    EXPECT_EQ(ExplorerTree::Key(w.SelectedNode()), w.Tag);
    EXPECT_EQ(w.tvwTreeView->Tag, key(QStringLiteral("L:a2"))) << "selecting the neighbour opens nothing";
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1}");

    clickNode(w, QStringLiteral("I:Depot"));
    main.RunMenuCommand(M::Edit, 3);
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1} B{Depot[900] L:b1 | Site[421] L:a2} C{Other[555] L:c1}");
    EXPECT_TRUE(everyObjectKeyedOnce());
    EXPECT_NE(w.tvwTreeView->FindNode(key(QStringLiteral("L:a2"))), nullptr) << "the trees show the moved log";
}

TEST_F(EditCommandsTest, CuttingTheOnlyLogOfAListTakesTheListAlongInTheTree)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:b1"));
    main.RunMenuCommand(M::Edit, 0);
    EXPECT_EQ(w.tvwTreeView->FindNode(key(QStringLiteral("X:Depot"))), nullptr);
    EXPECT_EQ(w.Tag, key(QStringLiteral("I:Depot")));
    EXPECT_EQ(ExplorerTree::Key(w.SelectedNode()), w.Tag);
    // Without a paste, the next rebuild shows it again.
    main.RebuildExplorerTrees();
    EXPECT_NE(w.tvwTreeView->FindNode(key(QStringLiteral("L:b1"))), nullptr);
}

TEST_F(EditCommandsTest, OtherDataOnTheClipboardEndsAPendingNodePaste)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    main.RunMenuCommand(M::Edit, 1);
    clickNode(w, QStringLiteral("F:B"));
    ASSERT_TRUE(pasteEnabled(main));

    QGuiApplication::clipboard()->setText(QStringLiteral("12.5\t80.1"));
    EXPECT_FALSE(pasteEnabled(main));
    EXPECT_EQ(main.mStrCopiedNodeKey, "") << "the node no longer waits";
    main.RunMenuCommand(M::Edit, 3);
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1}");
}

TEST_F(EditCommandsTest, AClipboardManagersCopyOfTheNodeKeepsThePasteOtherDataEndsIt)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    QClipboard *clipboard = QGuiApplication::clipboard();
    ClipboardManager manager;
    clipboard->setText(QStringLiteral("left from before"));
    const QString a1 = key(QStringLiteral("L:a1"));

    struct Case {
        const char *name;
        std::function<void()> after;   // what happens to the clipboard after the copy
        bool waits;                    // the node still waits to be pasted
    } const cases[] = {
        {"the manager's copy alone", [] {}, true},
        {"emptied and refilled by the manager", [&] { clipboard->clear(); }, true},
        {"text copied since", [&] { clipboard->setText(QStringLiteral("12.5\t80.1")); }, false},
        {"the same node from another running copy",
         [&] {
             auto *data = new QMimeData;
             SetNodeDragData(*data, a1);
             data->setData(QStringLiteral("application/x-corvexpro-process"), "1");
             clipboard->setMimeData(data);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clickNode(w, QStringLiteral("L:a1"));
        const int takeovers = manager.takeovers;
        main.RunMenuCommand(M::Edit, 1);
        ASSERT_GT(manager.takeovers, takeovers) << "the manager holds the copied node";
        c.after();
        clickNode(w, QStringLiteral("F:B"));
        EXPECT_EQ(pasteEnabled(main), c.waits);
        EXPECT_EQ(main.mStrCopiedNodeKey, c.waits ? a1 : QString());
        if (!c.waits) {
            main.RunMenuCommand(M::Edit, 3);
            EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1}");
        }
    }

    // The paste itself, from the manager's copy.
    clickNode(w, QStringLiteral("L:a1"));
    main.RunMenuCommand(M::Edit, 1);
    clickNode(w, QStringLiteral("F:B"));
    main.RunMenuCommand(M::Edit, 3);
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1 | Site[421] L:a1} C{Other[555] L:c1}");
}

TEST_F(EditCommandsTest, APastedCopyOfALogStillLoadingLoadsItsOwnIntervals)
{
    mdiMain &main = shownMain();
    const QString path = writeDataFile(
        QStringLiteral("long.xml"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                 {makeLog(0, QStringLiteral("long"), 12)})});
    ASSERT_TRUE(main.OpenFile(path, true));
    addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                              {makeLog(0, QStringLiteral("b1"))})});
    frmExplorer &w = explorer(main);
    // Copied and pasted just after the loading timer started the source's
    // loading, before any of its intervals are in.
    bool pasted = false;
    QObject::connect(&main.tmrTimer(), &QTimer::timeout, &w, [&] {
        if (pasted)
            return;
        pasted = true;
        EXPECT_TRUE(gColFiles.item(1)->InstrumentDatas.item(1)->Locations.item(1)->IsLoadingIntervals());
        clickNode(w, QStringLiteral("L:long"));
        main.RunMenuCommand(M::Edit, 1);
        clickNode(w, QStringLiteral("F:B"));
        main.RunMenuCommand(M::Edit, 3);
    });
    ASSERT_TRUE(waitUntil([&] { return pasted; }));

    clsLog &copy = *gColFiles.item(2)->InstrumentDatas.item(2)->Locations.item(1);
    ASSERT_EQ(copy.Name, "long");
    ASSERT_TRUE(waitUntil([&] { return NoLogsBusy(gColFiles) && !copy.IntervalsToCome(); }))
        << "nothing started the copy's loading: the program stays busy";
    EXPECT_EQ(copy.LogIntervals.Count(), 12);
    EXPECT_FALSE(copy.IntervalsIncomplete);
}

// A log copied or moved while its forced recalculation has not answered yet (the
// answer comes late, as a long log's does): a copy of the log, and a data set
// moved into a file without one of its serial, which takes copies of its logs,
// wait for the answer and hold the values it gave, never those from before (the
// moved data set's log would lose the answer altogether).
TEST_F(EditCommandsTest, ACopyOrMoveOfALogBeingRecalculatedHoldsTheRecalculatedValues)
{
    const struct {
        const char *what;
        // Copies or moves a1's node (or its data set), in the main window and
        // its Explorer window.
        void (*paste)(mdiMain &main, frmExplorer &w);
        const char *after;   // the open files afterwards
    } cases[] = {
        {"a1 copied and pasted on C",
         [](mdiMain &main, frmExplorer &w) {
             clickNode(w, QStringLiteral("L:a1"));
             main.RunMenuCommand(M::Edit, 1);
             clickNode(w, QStringLiteral("F:C"));
             main.RunMenuCommand(M::Edit, 3);
         },
         "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1 | Site[421] L:a1}"},
        {"Site dragged with Ctrl onto B",
         [](mdiMain &, frmExplorer &w) {
             PressToDrag(w.tvwTreeView->viewport(), Qt::ControlModifier, nodePoint(w, QStringLiteral("I:Site")));
             const auto moved = nodeData(key(QStringLiteral("I:Site")));
             EXPECT_TRUE(dropOn(w, nodePoint(w, QStringLiteral("F:B")), *moved, Qt::CopyAction | Qt::MoveAction));
         },
         "A{} B{Site[421] L:a1,a2 | Depot[900] L:b1} C{Other[555] L:c1}"},
    };
    mdiMain &main = shownMain();
    frmExplorer &w = explorer(main);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                  {makeLog(0, QStringLiteral("a1"), 20), makeLog(0, QStringLiteral("a2"))})});
        addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                                  {makeLog(0, QStringLiteral("b1"))})});
        addFile(QStringLiteral("C"), {makeDataSet(QStringLiteral("Other"), QStringLiteral("555"),
                                                  {makeLog(0, QStringLiteral("c1"))})});
        const std::shared_ptr<clsLog> a1 = gColFiles.item(1)->InstrumentDatas.item(1)->Locations.item(1);
        ASSERT_EQ(a1->PeakCumA().CalcValue(), 120.0f);

        // Force Recalc from the tree's popup; the worker answers 200 ms later.
        FakeIntervalWorker::reset();
        SetIntervalWorkerFactory(FakeIntervalWorker::factory());
        clickNode(w, QStringLiteral("L:a1"));
        main.RunMenuCommand(M::TreePopup, 4);
        const std::vector<FakeIntervalWorker::Call> calls =
            FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 1u);
        CumulativeResults answer;
        answer.PeakCumA = 123;
        FakeIntervalWorker::answerRecalcLater(calls[0], 200, answer);

        c.paste(main, w);
        EXPECT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));
        InstallIntervalWorker();
        FakeIntervalWorker::reset();
        EXPECT_EQ(describeOpenFiles(), c.after);
        for (const auto &f : gColFiles) {
            for (const auto &d : f.item->InstrumentDatas) {
                for (const auto &l : d.item->Locations) {
                    if (l.item->Name == QLatin1String("a1")) {
                        EXPECT_EQ(l.item->PeakCumA().CalcValue(), 123.0f) << qPrintable(f.item->FileName);
                    }
                }
            }
        }

        ResetNodeDragState();
        gColFiles.clear();
        main.RebuildExplorerTrees();
    }
}

// A log copied with its exposure-calculator rows brings the rows it was read
// with: the "File" button on the pasted copy gives them back (not an empty
// calculator), and with "Save to file?" ticked the copy's file keeps them.
TEST_F(EditCommandsTest, APastedCopyKeepsTheRowsItWasReadWithForTheFileButton)
{
    mdiMain &main = shownMain();
    auto shift = makeLog(0, QStringLiteral("shift"));
    shift->SaveDoseCalc = true;
    for (const char *note : {"r1", "r2"}) {
        auto row = std::make_shared<clsDoseLogSample>();
        row->Criterion = 85;
        row->Exchange = 3;
        row->SampleDate.setDate(QStringLiteral("01/03/2024"));
        row->SampleTime.setTime(QStringLiteral("08:00:00"));
        row->Note = QString::fromLatin1(note);
        row->Leq.setValue(88);
        row->Duration.setTime(QStringLiteral("04:00:00"));
        row->IsIncluded = true;
        shift->DoseLogIntervals.add(row);
    }
    const QString source = writeDataFile(QStringLiteral("source.xml"),
                                         {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"), {shift})});
    const QString target = writeDataFile(QStringLiteral("target.xml"),
                                         {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                                      {makeLog(0, QStringLiteral("b1"))})});
    ASSERT_TRUE(main.OpenFile(source, false));
    ASSERT_TRUE(main.OpenFile(target, true));
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));
    frmExplorer &w = explorer(main);

    clickNode(w, QStringLiteral("L:shift"));
    main.RunMenuCommand(M::Edit, 1);
    clickNode(w, QStringLiteral("F:") + target);
    main.RunMenuCommand(M::Edit, 3);
    clsFile &file = *gColFiles.item(2);
    ASSERT_EQ(file.InstrumentDatas.count(), 2);
    const clsInsData &set = *file.InstrumentDatas.item(2);
    const std::shared_ptr<clsLog> copy = set.Locations.item(1);
    ASSERT_EQ(copy->Name, QStringLiteral("shift"));

    // The copy opened on its exposure calculator, then "File".
    QTreeWidgetItem *copyNode = w.tvwTreeView->FindNode(LogNodeKey(NodeTag::Broadband, copy->LogId, set.InsDataId,
                                                                   file.FileId));
    ASSERT_NE(copyNode, nullptr);
    for (QTreeWidgetItem *p = copyNode->parent(); p; p = p->parent())
        p->setExpanded(true);
    w.tvwTreeView->scrollToItem(copyNode);
    QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, {}, w.tvwTreeView->visualItemRect(copyNode).center());
    ASSERT_EQ(w.mObjLog(), copy);
    QTabBar *tabs = w.tabLog->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabExpCalc).center());
    ASSERT_EQ(w.tabLog->Tab(), eTabExpCalc);
    auto notes = [](const clsLog &log) {
        QStringList out;
        for (const auto &e : log.DoseLogIntervals)
            out << e.item->Note;
        return out;
    };
    ASSERT_EQ(notes(*copy), (QStringList{"r1", "r2"}));
    script.answers = {AnswerYes};
    QTest::mouseClick(w.cmdReset(1), Qt::LeftButton);
    EXPECT_EQ(notes(*copy), (QStringList{"r1", "r2"})) << "the rows the log was read with";
    EXPECT_EQ(w.grdDose->Rows(), 4) << "heading, two rows, totals";

    // Saved and read again: the rows are in the file.
    file.FileSave();
    clsFile reread;
    reread.FileName = target;
    ASSERT_TRUE(reread.FileOpen());
    ASSERT_EQ(reread.InstrumentDatas.count(), 2);
    EXPECT_EQ(notes(*reread.InstrumentDatas.item(2)->Locations.item(1)), (QStringList{"r1", "r2"}));
}

TEST_F(EditCommandsTest, CopyOnTheTreeWithNothingSelectedKeepsTheCopiedNode)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    main.RunMenuCommand(M::Edit, 1);
    ASSERT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("L:a1")));
    w.Tag.clear();
    main.RunMenuCommand(M::Edit, 1);
    main.RunMenuCommand(M::TreePopup, 1);
    EXPECT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("L:a1")));
}

TEST_F(EditCommandsTest, CtrlDragBetweenTwoWindowsMovesShiftDragCopies)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &first = explorer(main);
    frmExplorer &second = *main.NewExplorerWindow();
    ASSERT_NE(&first, &second);

    // Ctrl alone: a move starts from the first window's tree.
    PressToDrag(first.tvwTreeView->viewport(), Qt::ControlModifier, nodePoint(first, QStringLiteral("L:a1")));
    EXPECT_TRUE(gBlnNodeDragPending);
    EXPECT_TRUE(gBlnDragMove);
    EXPECT_EQ(gObjDragNode.key, key(QStringLiteral("L:a1")));
    EXPECT_EQ(first.tvwTreeView->Tag, "") << "a Ctrl drag opens nothing";
    const auto moved = nodeData(key(QStringLiteral("L:a1")));
    ASSERT_TRUE(dropOn(second, nodePoint(second, QStringLiteral("F:C")), *moved, Qt::CopyAction | Qt::MoveAction));
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a2} B{Depot[900] L:b1} C{Other[555] L:c1 | Site[421] L:a1}");
    EXPECT_FALSE(gBlnNodeDragPending);
    EXPECT_FALSE(gObjDragNode.isSet());
    EXPECT_NE(first.tvwTreeView->FindNode(key(QStringLiteral("L:a1"))), nullptr) << "every tree was rebuilt";

    // Shift alone: a copy, and the pressed node is opened.
    PressToDrag(second.tvwTreeView->viewport(), Qt::ShiftModifier, nodePoint(second, QStringLiteral("L:b1")));
    EXPECT_FALSE(gBlnDragMove);
    EXPECT_EQ(second.tvwTreeView->Tag, key(QStringLiteral("L:b1")));
    const auto copied = nodeData(key(QStringLiteral("L:b1")));
    ASSERT_TRUE(dropOn(first, nodePoint(first, QStringLiteral("F:A")), *copied, Qt::CopyAction | Qt::MoveAction));
    EXPECT_EQ(describeOpenFiles(),
              "A{Site[421] L:a2 | Depot[900] L:b1} B{Depot[900] L:b1} C{Other[555] L:c1 | Site[421] L:a1}");
    EXPECT_TRUE(everyObjectKeyedOnce());
}

TEST_F(EditCommandsTest, DragsWithOtherKeysStartNothing)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(), Qt::ShiftModifier | Qt::ControlModifier,
                                       Qt::KeyboardModifiers(Qt::AltModifier)}) {
        ResetNodeDragState();
        QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, keys, nodePoint(w, QStringLiteral("L:a1")));
        EXPECT_FALSE(gBlnNodeDragPending) << int(keys);
    }
}

TEST_F(EditCommandsTest, DropsTheTreeRefuses)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    const auto pressWithCtrl = [&](const QString &symbol) {
        PressToDrag(w.tvwTreeView->viewport(), Qt::ControlModifier, nodePoint(w, symbol));
    };

    // A data set moved onto its own file: nothing changes.
    pressWithCtrl(QStringLiteral("I:Site"));
    auto data = nodeData(key(QStringLiteral("I:Site")));
    dropOn(w, nodePoint(w, QStringLiteral("F:A")), *data, Qt::MoveAction);
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1}");

    // A node let go on itself: refused, although the pointer showed no "no entry".
    pressWithCtrl(QStringLiteral("L:a1"));
    data = nodeData(key(QStringLiteral("L:a1")));
    const QPoint self = nodePoint(w, QStringLiteral("L:a1"));
    QDragEnterEvent enter(self, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.tvwTreeView->viewport(), &enter);
    QDragMoveEvent over(self, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.tvwTreeView->viewport(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(w.tvwTreeView->DropHighlight(), w.tvwTreeView->FindNode(key(QStringLiteral("L:a1"))));

    // A log may not go on a data set's octave list: the pointer says so.
    addFile(QStringLiteral("D"), {makeDataSet(QStringLiteral("Band"), QStringLiteral("600"),
                                              {makeLog(1, QStringLiteral("o1"))})});
    pressWithCtrl(QStringLiteral("L:a1"));
    data = nodeData(key(QStringLiteral("L:a1")));
    QDragMoveEvent refused(nodePoint(w, QStringLiteral("Y:Band")), Qt::MoveAction, data.get(), Qt::LeftButton,
                           Qt::NoModifier);
    QApplication::sendEvent(w.tvwTreeView->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    // A node of another running copy of the program is no node of ours.
    QMimeData foreign;
    SetNodeDragData(foreign, key(QStringLiteral("L:a1")));
    foreign.setData(QStringLiteral("application/x-corvexpro-process"), "1");
    EXPECT_FALSE(dropOn(w, nodePoint(w, QStringLiteral("F:B")), foreign, Qt::MoveAction));
    EXPECT_EQ(describeOpenFiles(),
              "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1} D{Band[600] O:o1}");
}

TEST_F(EditCommandsTest, ADragLetGoOutsideTheTreesDoesNotTurnTheNextPasteIntoAMove)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    main.RunMenuCommand(M::Edit, 1);   // Copy
    // A Ctrl drag of another node, let go outside every tree.
    PressToDrag(w.tvwTreeView->viewport(), Qt::ControlModifier, nodePoint(w, QStringLiteral("L:b1")));
    ASSERT_TRUE(gBlnDragMove);

    clickNode(w, QStringLiteral("F:C"));
    main.RunMenuCommand(M::Edit, 3);
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900] L:b1} C{Other[555] L:c1 | Site[421] L:a1}")
        << "the copied log stays where it was";
}

TEST_F(EditCommandsTest, ADropOnTheExposureCalculatorEndsTheDrag)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    w.tabLog->setTab(eTabExpCalc);
    ASSERT_TRUE(w.IsTabDoseCalc());

    // A drag of a log started while the window shows the exposure calculator.
    PressToDrag(w.tvwTreeView->viewport(), Qt::ShiftModifier, nodePoint(w, QStringLiteral("L:a2")));
    ASSERT_TRUE(gBlnNodeDragPending);
    EXPECT_TRUE(gBlnDragFromExpCalc);
    const int rows = w.grdDose->Rows();
    // Shift opened the pressed log: the calculator now shows a2's rows.
    const auto data = nodeData(key(QStringLiteral("L:b1")));
    QWidget *grid = w.grdDose->viewport();
    const QPoint at = grid->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(w.grdDose->Rows(), rows + 1) << "the dropped log became a row";
    EXPECT_FALSE(gBlnNodeDragPending);
    EXPECT_FALSE(gBlnDragFromExpCalc);
    EXPECT_FALSE(gObjDragNode.isSet());

    // A log of another running copy of the program is not taken.
    QMimeData foreign;
    SetNodeDragData(foreign, key(QStringLiteral("L:b1")));
    foreign.setData(QStringLiteral("application/x-corvexpro-process"), "1");
    QDropEvent refused(QPointF(at), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(w.grdDose->Rows(), rows + 1);
}

TEST_F(EditCommandsTest, FilesDroppedFromTheDesktopOpenInTheOrderOfTheDrop)
{
    mdiMain &main = shownMain();
    frmExplorer &w = explorer(main);
    const QString one = writeDataFile(QStringLiteral("one.xml"));
    const QString two = writeDataFile(QStringLiteral("two.xml"));
    const QString three = writeDataFile(QStringLiteral("three.xml"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(three), QUrl(QStringLiteral("https://example.org/x.xml")),
                  QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)});
    ASSERT_TRUE(dropOn(w, QPoint(5, 5), data, Qt::CopyAction));
    QStringList opened;
    for (const auto &f : gColFiles)
        opened.append(QFileInfo(f.item->FileName).fileName());
    EXPECT_EQ(opened, QStringList({"three.xml", "one.xml", "two.xml"})) << "local files only, in the drop's order";
    EXPECT_EQ(w.tvwTreeView->topLevelItemCount(), 3);

    // Nothing of ours, nothing local: the tree does not take it.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/x.xml"))});
    EXPECT_FALSE(dropOn(w, QPoint(5, 5), web, Qt::CopyAction));
}

TEST_F(EditCommandsTest, AFileListOnTheClipboardOpensThroughPaste)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    const QString one = writeDataFile(QStringLiteral("one.xml"));
    const QString two = writeDataFile(QStringLiteral("two.xml"));
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(two), QUrl::fromLocalFile(one)});
    QGuiApplication::clipboard()->setMimeData(data);

    // Whatever node is selected, even one nothing could be pasted on.
    clickNode(w, QStringLiteral("L:c1"));
    ASSERT_TRUE(pasteEnabled(main));
    main.mnuEdit(3)->trigger();
    ASSERT_EQ(gColFiles.count(), 5);
    EXPECT_EQ(QFileInfo(gColFiles.item(4)->FileName).fileName(), "two.xml");
    EXPECT_EQ(QFileInfo(gColFiles.item(5)->FileName).fileName(), "one.xml");
    EXPECT_NE(w.tvwTreeView->FindNode(FileNodeKey(gColFiles.item(5)->FileId)), nullptr) << "the trees show them";
}

TEST_F(EditCommandsTest, RightClickOnTheTreeSelectsAndShowsTheTreePopup)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);

    PopupAnswer popup(QStringLiteral("Copy"));
    QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, QStringLiteral("L:a2")));
    ASSERT_TRUE(popup.answered);
    EXPECT_EQ(popup.shown, QStringList({"Cut", "Copy", "-Paste", "|", "Force Recalc", "|", "Delete", "Rename",
                                        "Close", "|", "Display Options..."}));
    EXPECT_EQ(w.Tag, key(QStringLiteral("L:a2")));
    EXPECT_EQ(w.tvwTreeView->Tag, key(QStringLiteral("L:a2"))) << "the log was opened";
    EXPECT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("L:a2")));
    EXPECT_FALSE(main.mnuHelp(8)->isVisible()) << "the popup's head hides again";

    // Over a data set, then over empty space.
    PopupAnswer onDataSet(QString{});
    QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, QStringLiteral("I:Depot")));
    EXPECT_EQ(onDataSet.shown, QStringList({"-Cut", "-Copy", "Paste", "|", "-Force Recalc", "|", "Delete", "Rename",
                                            "Close", "|", "Display Options..."}));
    PopupAnswer onNothing(QString{});
    QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {},
                      QPoint(5, w.tvwTreeView->viewport()->height() - 5));
    // The window's selected-node key stays that of the last node clicked.
    EXPECT_EQ(onNothing.shown, QStringList({"-Cut", "-Copy", "-Paste", "|", "-Force Recalc", "|", "-Delete", "Rename",
                                            "Close", "|", "Display Options..."}));
    EXPECT_EQ(w.SelectedNode(), nullptr);
}

// The popup of a node acts on that node, whatever tab shows the log opened
// before: a right-click on a log not yet open opens it, and Cut and Copy take
// the log (so a data set or a file then offers Paste), never the tab's table;
// on a data set or a file they take nothing.
TEST_F(EditCommandsTest, TheTreePopupActsOnTheNodeWhateverTabIsShown)
{
    mdiMain &main = shownMain();
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("a1"), 30),
                                               makeLog(0, QStringLiteral("a2"), 30)})});
    addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                              {makeLog(0, QStringLiteral("b1"), 30)})});
    frmExplorer &w = explorer(main);
    QTabBar *tabs = w.tabLog->tabBar();
    for (const int tab : {eTabFullLog, eTabIntervalsTable, eTabIntervalsGraph, eTabCumulativeGraph,
                          eTabCumulativeData, eTabExpCalc}) {
        SCOPED_TRACE(tab);
        clickNode(w, QStringLiteral("L:a1"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(w.tabLog->Tab(), tab);
        main.mStrCopiedNodeKey.clear();
        QGuiApplication::clipboard()->clear();

        PopupAnswer copy(QStringLiteral("Copy"));
        QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, QStringLiteral("L:a2")));
        ASSERT_TRUE(copy.answered);
        EXPECT_EQ(copy.shown.mid(0, 3).join(' '), "Cut Copy -Paste");
        EXPECT_EQ(w.tvwTreeView->Tag, key(QStringLiteral("L:a2"))) << "the log was opened";
        EXPECT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("L:a2"))) << "the node was copied";
        EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QLatin1Char('\t')))
            << "a table was copied: " << QGuiApplication::clipboard()->text().left(80).toStdString();

        // The log copied may be pasted on a data set or a file.
        for (const char *other : {"I:Depot", "F:B"}) {
            PopupAnswer onOther(QString{});
            QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, QLatin1String(other)));
            ASSERT_TRUE(onOther.answered) << other;
            EXPECT_EQ(onOther.shown.mid(0, 3).join(' '), "-Cut -Copy Paste") << other;
        }
    }
}

// A click on a log opens it and leaves the focus on the tree, whatever tab
// draws it (some take the focus when the user clicks them): Edit > Cut and Copy
// act on the log clicked, and the log copied from the menu bar is offered for
// Paste on a data set, as the tree's own Copy offers it.
TEST_F(EditCommandsTest, TheEditMenuActsOnTheLogAClickOpenedWhateverTabDrawsIt)
{
    mdiMain &main = activeMain();
    main.resize(1200, 800);   // every tab of the strip in sight
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(1, QStringLiteral("o1"), 30),
                                               makeLog(1, QStringLiteral("o2"), 30)})});
    addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                              {makeLog(1, QStringLiteral("b1"), 30)})});
    PointerTakingProtectorDialog protector;
    protector.chosen = octaveProtector();
    frmExplorer &w = explorer(main);
    QTabBar *tabs = w.tabLog->tabBar();
    for (const int tab : {eTabFullLog, eTabIntervalsTable, eTabNoiseRating, eTabCompareHPD, eTabCumulativeData,
                          eTabExpCalc}) {
        SCOPED_TRACE(tab);
        clickNode(w, QStringLiteral("O:o1"));
        ASSERT_TRUE(w.tabLog->TabVisible(tab));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        ASSERT_EQ(w.tabLog->Tab(), tab);
        main.mStrCopiedNodeKey.clear();
        QGuiApplication::clipboard()->clear();

        clickNode(w, QStringLiteral("O:o2"));
        ASSERT_EQ(w.tvwTreeView->Tag, key(QStringLiteral("O:o2"))) << "the log was opened";
        EXPECT_EQ(ActiveControlName(&w), "tvwTreeView");
        main.EnableMenusAndButtons(M::Edit);
        EXPECT_TRUE(main.mnuEdit(0)->isEnabled()) << "Cut";
        EXPECT_TRUE(main.mnuEdit(1)->isEnabled()) << "Copy";
        main.mnuEdit(1)->trigger();
        EXPECT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("O:o2"))) << "the log was copied, not the tab's view";
        clickNode(w, QStringLiteral("I:Depot"));
        EXPECT_TRUE(pasteEnabled(main));
    }
}

// A right-click on a log that opening shows a dialog for (the comparison tab
// asks for its protector) shows the tree's popup where the user clicked, not
// where the pointer went to answer the dialog.
TEST_F(EditCommandsTest, TheTreePopupOpensWhereTheUserClickedWhateverOpeningTheLogShowed)
{
    mdiMain &main = activeMain();
    main.resize(1200, 800);
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(1, QStringLiteral("o1"), 30),
                                               makeLog(1, QStringLiteral("o2"), 30)})});
    frmExplorer &w = explorer(main);
    PointerTakingProtectorDialog protector;
    protector.buttonsAt = main.mapToGlobal(QPoint(main.width() / 2, main.height() / 2));
    clickNode(w, QStringLiteral("O:o1"));
    QTabBar *tabs = w.tabLog->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabCompareHPD).center());
    ASSERT_EQ(w.tabLog->Tab(), eTabCompareHPD);
    ASSERT_EQ(protector.shown, 1);

    const QPoint at = nodePoint(w, QStringLiteral("O:o2"));
    const QPoint clicked = w.tvwTreeView->viewport()->mapToGlobal(at);
    QPoint menuAt;
    QStringList shown;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuAt = menu->pos();
            shown = popupItems(menu);
            menu->close();
        }
    });
    QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(protector.shown, 2) << "the log opened on the comparison tab asked for its protector";
    EXPECT_EQ(w.tvwTreeView->Tag, key(QStringLiteral("O:o2")));
    ASSERT_FALSE(shown.isEmpty()) << "no popup";
    EXPECT_EQ(shown.mid(0, 2).join(' '), "Cut Copy");
    EXPECT_EQ(menuAt, clicked);
}

// A log on show whose node goes from the trees (deleted, alone or with its list
// or data set; moved by Cut and Paste or by a drag) is let go by the window,
// which shows the start page again: a log no tree shows leaves memory with its
// zoomed copy, the intervals table's hold on it and the interval lists' lines.
TEST_F(EditCommandsTest, AWindowLetsGoOfTheLogItShowedWhenItsNodeGoes)
{
    mdiMain &main = shownMain();
    frmExplorer &w = explorer(main);
    const auto popup = [&](const QString &symbol, const QString &command) {
        script.answers = {AnswerOk};
        PopupAnswer answer(command);
        QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, symbol));
        EXPECT_TRUE(answer.answered);
    };
    const auto ctrlDrag = [&](const QString &symbol, const QString &target) {
        const QString source = key(symbol);
        PressToDrag(w.tvwTreeView->viewport(), Qt::ControlModifier, nodePoint(w, symbol));
        EXPECT_TRUE(dropOn(w, nodePoint(w, target), *nodeData(source), Qt::CopyAction | Qt::MoveAction));
    };
    const struct {
        const char *what;
        std::function<void()> remove;
        bool gone;   // the log itself leaves memory (a moved log lives on where it went)
        const char *after;
    } cases[] = {
        {"deleted from the tree's popup", [&] { popup(QStringLiteral("L:a2"), QStringLiteral("Delete")); }, true,
         "A{Site[421] L:a1} B{Depot[900] L:b1}"},
        {"its list deleted", [&] { popup(QStringLiteral("X:Site"), QStringLiteral("Delete")); }, true,
         "A{Site[421]} B{Depot[900] L:b1}"},
        {"its data set deleted", [&] { popup(QStringLiteral("I:Site"), QStringLiteral("Delete")); }, true,
         "A{} B{Depot[900] L:b1}"},
        {"cut and pasted into another file",
         [&] {
             clickNode(w, QStringLiteral("L:a2"));   // the tree has the focus again
             main.RunMenuCommand(M::Edit, 0);
             clickNode(w, QStringLiteral("I:Depot"));
             main.RunMenuCommand(M::Edit, 3);
         },
         false, "A{Site[421] L:a1} B{Depot[900] L:b1 | Site[421] L:a2}"},
        {"moved by a drag", [&] { ctrlDrag(QStringLiteral("L:a2"), QStringLiteral("F:B")); }, false,
         "A{Site[421] L:a1} B{Depot[900] L:b1 | Site[421] L:a2}"},
        {"its data set moved by a drag (a copy goes)",
         [&] { ctrlDrag(QStringLiteral("I:Site"), QStringLiteral("F:B")); }, true,
         "A{} B{Site[421] L:a1,a2 | Depot[900] L:b1}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gColFiles.clear();
        main.RebuildExplorerTrees();
        addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                  {makeLog(0, QStringLiteral("a1"), 30),
                                                   makeLog(0, QStringLiteral("a2"), 30)})});
        addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                                  {makeLog(0, QStringLiteral("b1"), 30)})});
        std::weak_ptr<clsLog> log = gColFiles.item(1)->InstrumentDatas.item(1)->Locations.item(2);
        std::weak_ptr<clsLog> zoomed;
        clickNode(w, QStringLiteral("L:a2"));
        ASSERT_EQ(w.mObjLog(), log.lock());
        // The intervals table on show, and a zoomed copy of the log displayed.
        QTabBar *tabs = w.tabLog->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabIntervalsTable).center());
        ASSERT_GT(w.grdTable->model()->rowCount(), 0);
        {
            auto copy = std::make_shared<clsLog>();
            copy->Copy(*log.lock(), 5, 20);
            zoomed = copy;
            w.SetDisplayLog(copy);
        }

        c.remove();
        EXPECT_EQ(describeOpenFiles(), QString::fromLatin1(c.after));
        EXPECT_EQ(w.mObjLog(), nullptr);
        EXPECT_EQ(w.mObjDisplayLog(), nullptr);
        EXPECT_EQ(w.tvwTreeView->Tag, "");
        EXPECT_TRUE(w.picDefault->isVisible()) << "the start page shows";
        EXPECT_EQ(w.lstInterval->count(), 0);
        EXPECT_TRUE(zoomed.expired()) << "the zoomed copy is still held";
        EXPECT_EQ(log.expired(), c.gone);
        for (QTreeWidgetItem *n : w.tvwTreeView->Nodes())
            EXPECT_NE(ExplorerTree::ImageKey(n), "FILEOPEN") << "no node shows an opened log";
    }
}

// A log once shown in the intervals table, then left for another log on
// another tab, is not held by the table when its file closes: the table shows
// the displayed log only.
TEST_F(EditCommandsTest, ALogTheTableShowedBeforeAnotherWasOpenedLeavesWithItsFile)
{
    mdiMain &main = shownMain();
    frmExplorer &w = explorer(main);
    addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                              {makeLog(0, QStringLiteral("a1"), 30)})});
    addFile(QStringLiteral("B"), {makeDataSet(QStringLiteral("Depot"), QStringLiteral("900"),
                                              {makeLog(0, QStringLiteral("b1"), 30)})});
    std::weak_ptr<clsLog> log = gColFiles.item(1)->InstrumentDatas.item(1)->Locations.item(1);
    clickNode(w, QStringLiteral("L:a1"));
    QTabBar *tabs = w.tabLog->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabIntervalsTable).center());
    ASSERT_GT(w.grdTable->model()->rowCount(), 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabFullLog).center());
    clickNode(w, QStringLiteral("L:b1"));
    ASSERT_EQ(w.mObjLog(), gColFiles.item(2)->InstrumentDatas.item(1)->Locations.item(1));

    clickNode(w, QStringLiteral("F:A"));
    script.answers = {AnswerNo};
    main.RunMenuCommand(M::File, 3);
    ASSERT_EQ(describeOpenFiles(), QStringLiteral("B{Depot[900] L:b1}"));
    EXPECT_TRUE(log.expired()) << "the closed file's log is still held";

    // The table shows the log on show when it shows again.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(eTabIntervalsTable).center());
    EXPECT_EQ(w.grdTable->model()->rowCount(), 30 + 1);
}

TEST_F(EditCommandsTest, TheTreePopupDeletesAndRenames)
{
    mdiMain &main = shownMain();
    openFiles();
    frmExplorer &w = explorer(main);
    script.answers = {AnswerOk};
    PopupAnswer del(QStringLiteral("Delete"));
    QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, QStringLiteral("L:b1")));
    ASSERT_TRUE(del.answered);
    EXPECT_EQ(describeOpenFiles(), "A{Site[421] L:a1,a2} B{Depot[900]} C{Other[555] L:c1}");
    EXPECT_EQ(w.tvwTreeView->FindNode(key(QStringLiteral("X:Depot"))), nullptr);

    PopupAnswer rename(QStringLiteral("Rename"));
    QTest::mousePress(w.tvwTreeView->viewport(), Qt::RightButton, {}, nodePoint(w, QStringLiteral("L:c1")));
    ASSERT_TRUE(rename.answered);
    const auto *editor = w.tvwTreeView->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the label is being edited";
    EXPECT_EQ(editor->text(), "c1");
}

} // namespace
