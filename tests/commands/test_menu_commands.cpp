// The main window's menus and what their items run: the layout and shortcut
// keys, the Window menu, the printed reports through the report printer, the
// log-tab popup with Convert Frequency Weighting and the chart marks, and the
// items that open the program's dialogs.

#include "LogTestAccess.h"
#include "CommandsTesting.h"

#include "ExplorerViews.h"
#include "FlexGrid.h"
#include "ReportPrinter.h"
#include "TabSet.h"
#include "basHelp.h"
#include "frmOptions.h"

#include <QCheckBox>
#include <cmath>
#include <QDialog>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>

using namespace commandstest;

namespace {

namespace M = MenuCode;

// The items of a menu by index: "-" a separator, the caption (with its key
// after a tab) otherwise.
QStringList menuLayout(mdiMain &main, qint32 code)
{
    QStringList items;
    // Indices 0 to 29 are each tried and any without an item skipped, so the gaps stay visible in
    // the numbers: the Tools menu reads "0 …", "2 -", "5 …". An item placed past index 29 would
    // not be listed at all.
    for (int i = 0; i < 30; ++i) {
        const QAction *a = main.MenuItem(code, i);
        if (!a)
            continue;
        // An entry is the index, a space, then "-" for a separator or the caption as the action
        // holds it, ampersand and tab-separated key included, e.g. "6 &Save\tCtrl+S".
        items.append(QString::number(i) + QLatin1Char(' ') + (a->isSeparator() ? QStringLiteral("-") : a->text()));
    }
    return items;
}

// A printer of reports that only records what it was asked to print.
class RecordingPrinter : public ReportPrinter {
public:
    // The printer is the program's report printer only while this object lives. Construction sets
    // it and destruction clears it, so a later case or test again finds no printer and the report
    // items stay off.
    RecordingPrinter() { SetReportPrinter(this); }
    ~RecordingPrinter() override { SetReportPrinter(nullptr); }
    // One request as it was made. The log and data set are kept as shared pointers so a test can
    // compare them by identity with the objects it expects.
    struct Call {
        std::shared_ptr<clsLog> log;
        std::shared_ptr<clsInsData> dataSet;
        bool intervals;
        bool modified;
    };
    void Printout(const std::shared_ptr<clsLog> &objLog, const std::shared_ptr<clsInsData> &objInsData,
                  bool bPrintIntervalsData, bool bModified) override
    {
        // Nothing is printed; each request is appended in the order it came, so `calls.size()`
        // counts how many times the command reached the printer.
        calls.push_back({objLog, objInsData, bPrintIntervalsData, bModified});
    }
    std::vector<Call> calls;
};

// Answers the next modal dialog that opens: records its class and hands it to
// `act` (which closes it; by default it is cancelled).
class ModalAnswer {
public:
    // Arming happens in the constructor, before the command that opens the dialog runs. A modal
    // dialog runs its own event loop, and that loop is what fires the queued timer.
    explicit ModalAnswer(std::function<void(QWidget *)> act = {}) : mAct(std::move(act)) { arm(); }
    QString shown;

private:
    void arm()
    {
        // A zero-delay timer fires on the next pass of whatever event loop is running. With no
        // modal widget yet it re-arms itself, up to 200 passes, then gives up and leaves `shown`
        // empty. The test's check on `shown` then fails instead of waiting for ever.
        QTimer::singleShot(0, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) {
                if (++mTries < 200)
                    arm();
                return;
            }
            // The class name is taken before `mAct` runs, so it is recorded even when `mAct`
            // closes or deletes the dialog; tests compare it with names such as "frmOptions".
            shown = QLatin1String(modal->metaObject()->className());
            // With an action given, that action must close the dialog itself. Without one, a
            // QDialog is rejected so its exec returns as cancelled, and any other modal widget is
            // just closed.
            if (mAct)
                mAct(modal);
            else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
    }
    std::function<void(QWidget *)> mAct;
    // Counts the passes that found no modal widget; it bounds the retries above.
    int mTries = 0;
};

// A tab view that draws nothing and only counts how often it is asked to fill, so a tab can be
// shown without its real view.
class CountingView : public TabView {
public:
    void Fill() override { ++fills; }
    int fills = 0;
};

// Each test opens a main window and files of its own through the base fixture, then drives the
// menus through `RunMenuCommand`, the menu objects or the keys.
class MenuCommandsTest : public CommandsTest {
protected:
    // A file with a broadband log of 12 intervals and an octave log of 3.
    void openLogs()
    {
        // The data set is named "Site" with "421" as its second field. Its logs are reached later
        // by the node keys "L:a1" (type 0) and "O:o1" (type 1).
        addFile(QStringLiteral("A"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                  {makeLog(0, QStringLiteral("a1"), 12),
                                                   makeLog(1, QStringLiteral("o1"), 3)})});
    }
    std::shared_ptr<clsLog> log(const QString &name)
    {
        // The log behind a tree node, found by its key; the tests below compare it with what the
        // views and the printer were given.
        return FindNodeObjects(key(name)).log;
    }
};

TEST_F(MenuCommandsTest, TheMenusHaveTheirLayoutAndKeys)
{
    mdiMain &main = shownMain();
    QStringList titles;
    for (QAction *a : main.menuBar()->actions())
        titles.append(a->text());
    // The captions keep their ampersands: `text()` returns them as set.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));

    EXPECT_EQ(menuLayout(main, M::File),
              QStringList({"0 &Download...", "1 &Open...\tCtrl+O", "2 &Merge", "3 &Close", "4 Close A&ll", "5 -",
                           "6 &Save\tCtrl+S", "7 Save &As...", "8 -", "9 &Print", "10 -", "11 &1", "12 &2", "13 &3",
                           "14 &4", "15 -", "16 E&xit"}));
    EXPECT_EQ(menuLayout(main, M::Print),
              QStringList({"0 Default &Report\tCtrl+P", "1 -", "2 Cumulative Report",
                           "3 Cumulative && Intervals Report", "4 -", "5 Current View"}));
    // File's item 9, Print, is the submenu whose layout is checked just above.
    EXPECT_EQ(main.mnuFile(9)->menu(), main.Menu(M::Print));
    EXPECT_EQ(menuLayout(main, M::Edit), QStringList({"0 Cu&t\tCtrl+X", "1 &Copy\tCtrl+C", "2 Copy &Values",
                                                      "3 &Paste\tCtrl+V", "4 -", "5 &Find\tCtrl+F"}));
    EXPECT_EQ(menuLayout(main, M::View),
              QStringList({"0 &Toolbar", "1 &Status Bar", "2 -", "3 &Hearing Protector Database...", "4 -",
                           "5 &Zoom...", "6 Add/Remove &Intervals...", "7 Change Exposure Time..."}));
    EXPECT_EQ(menuLayout(main, M::Tools), QStringList({"0 &Settings...", "2 -", "5 Download latest &HPD"}));
    EXPECT_EQ(menuLayout(main, M::Window),
              QStringList({"0 &New Explorer Window\tCtrl+E", "1 &Reset Explorer Window\tCtrl+R", "2 -",
                           "3 Tile &Horizontally", "4 Tile &Vertically", "5 &Cascade", "6 &Arrange Icons"}));
    EXPECT_EQ(menuLayout(main, M::Help),
              QStringList({"0 &CorvexPro Help", "1 Acoustic Terms and References", "3 -", "4 Halwick &Home Page",
                           "6 -", "7 &About CorvexPro", "8 TreeView", "9 TabCtrl"}));
    // Help items 8 and 9 exist in the layout but are not shown.
    EXPECT_FALSE(main.mnuHelp(8)->isVisible());
    EXPECT_FALSE(main.mnuHelp(9)->isVisible());
    EXPECT_EQ(menuLayout(main, M::TreePopup),
              QStringList({"0 Cu&t", "1 &Copy", "2 &Paste", "3 -", "4 Force Recalc", "5 -", "6 &Delete",
                           "7 Rena&me", "8 &Close", "9 -", "10 Display &Options..."}));
    EXPECT_EQ(menuLayout(main, M::TabPopup),
              QStringList({"0 Delete Row(s)", "1 Insert Row(s)", "2 -", "3 &Copy", "4 Copy &Values", "5 -",
                           "6 &Delete", "7 -", "8 &Print", "9 -", "10 &Note", "11 &Legend", "12 -", "13 &Zoom...",
                           "14 Add/Remove &Intervals...", "15 Change Exposure Time...", "16 -", "17 Force Recalc",
                           "18 -", "19 Compare with &HPD", "20 Convert Frequency Weighting", "21 -",
                           "22 Display &Options..."}));
    // Note (item 10 of the tab popup) is a check item, and the objects are named after their array
    // and index, e.g. "mnuTabC(20)".
    EXPECT_TRUE(main.mnuTabC(10)->isCheckable());
    EXPECT_EQ(main.mnuTabC(20)->objectName(), "mnuTabC(20)");
    EXPECT_EQ(main.mnuPrint(3)->objectName(), "mnuPrint(3)");
    EXPECT_TRUE(main.mnuView(0)->isCheckable());
}

TEST_F(MenuCommandsTest, AMenuBringsItsItemsUpToDateAsItOpens)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    // These items are turned off by hand first, so only the refresh that runs as each menu pops up
    // can turn them back on.
    main.mnuEdit(1)->setEnabled(false);
    main.mnuView(3)->setEnabled(false);
    main.Menu(M::Edit)->popup(QPoint());
    main.Menu(M::View)->popup(QPoint());
    EXPECT_TRUE(main.mnuEdit(1)->isEnabled()) << "the tree has the focus and a log is selected";
    EXPECT_FALSE(main.mnuEdit(2)->isEnabled()) << "Copy Values does not apply to the tree";
    EXPECT_TRUE(main.mnuView(3)->isEnabled());
    EXPECT_TRUE(main.mnuView(5)->isEnabled()) << "the Full Log of a 12-interval log can be zoomed";
    main.Menu(M::Edit)->close();
    main.Menu(M::View)->close();

    // Without the zoom view the item is not offered.
    w.viewProcedures().optZoom_Click = nullptr;
    main.Menu(M::View)->popup(QPoint());
    EXPECT_FALSE(main.mnuView(5)->isEnabled());
    main.Menu(M::View)->close();
}

TEST_F(MenuCommandsTest, AShortcutAsksItsRuleAgainBeforeItRuns)
{
    mdiMain &main = activeMain();
    const QString path = writeDataFile(QStringLiteral("site.xml"));
    ASSERT_TRUE(main.OpenFile(path, true));
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));
    selectNode(QStringLiteral("L1I1F1"));
    // The File menu's rule is run once, so Open and Save show enabled before the log is made busy.
    main.EnableMenusAndButtons(M::File);
    ASSERT_TRUE(main.mnuFile(1)->isEnabled());
    ASSERT_TRUE(main.mnuFile(6)->isEnabled());
    const QByteArray before = shelltest::readBytes(path);
    // Marks the file changed, so Save has something to write and the file's bytes show whether it
    // ran.
    shelltest::ShellTest::change(*shelltest::openFile(1));

    // The items still show enabled, but a log is now busy: the keys do nothing.
    clsLog &busy = *shelltest::openFile(1)->InstrumentDatas.item(1)->Locations.item(1);
    // Only the log's state changes; the items keep showing enabled. The keys must still do
    // nothing: no file dialog opens and the file stays as it was.
    LogTestAccess::SetRecalculation(busy, clsLog::Recalculation::Running);
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(script.fileDialogs.isEmpty());
    EXPECT_EQ(shelltest::readBytes(path), before);

    LogTestAccess::SetRecalculation(busy, clsLog::Recalculation::Idle);
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(shelltest::readBytes(path), before) << "Ctrl+S saves once it may";
    QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(script.fileDialogs.size(), 1) << "Ctrl+O asks for a file";

    // A key whose item was never enabled runs once its rule says so.
    QTest::keyClick(&main, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(main.ExplorerWindows().size(), 2);
}

// A log deleted while it is busy sends no word when its work ends: the tree
// change itself brings the toolbar up to date, or Download and Open would stay
// off with nothing busy.
TEST_F(MenuCommandsTest, DeletingABusyLogLeavesDownloadAndOpenUsable)
{
    mdiMain &main = activeMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("O:o1"));
    LogTestAccess::SetRecalculation(*log(QStringLiteral("O:o1")), clsLog::Recalculation::Running);
    // While o1 is busy, the toolbar's rule turns Download off; the test then relies on the
    // deletion alone to turn it back on.
    main.EnableMenusAndButtons(M::Toolbar);
    ASSERT_FALSE(main.ToolbarButton(QStringLiteral("DOWNLOAD"))->isEnabled());

    // The deletion's confirmation is answered OK.
    script.answers = {AnswerOk};
    main.RunMenuCommand(M::TabPopup, 6);   // Delete (the log)
    // Only a1 is left in the data set.
    ASSERT_EQ(describeOpenFiles(), QStringLiteral("A{Site[421] L:a1}"));
    for (const char *key : {"DOWNLOAD", "OPEN"})
        EXPECT_TRUE(main.ToolbarButton(QLatin1String(key))->isEnabled()) << key;
}

TEST_F(MenuCommandsTest, CtrlCOnTheTreeCopiesTheNodeNotItsLabel)
{
    mdiMain &main = activeMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    QTest::keyClick(w.tvwTreeView, Qt::Key_C, Qt::ControlModifier);
    // The copy holds the node's key, both in the main window and as mime data on the clipboard,
    // not the node's label text.
    EXPECT_EQ(main.mStrCopiedNodeKey, key(QStringLiteral("L:a1")));
    EXPECT_EQ(DraggedNodeKey(QGuiApplication::clipboard()->mimeData()), key(QStringLiteral("L:a1")));

    // Ctrl+X on a data set: only logs are cut.
    clickNode(w, QStringLiteral("I:Site"));
    // A data set is not cut: its node stays in the tree and the cut flag stays off.
    QTest::keyClick(w.tvwTreeView, Qt::Key_X, Qt::ControlModifier);
    EXPECT_NE(w.tvwTreeView->FindNode(key(QStringLiteral("I:Site"))), nullptr);
    EXPECT_FALSE(gBlnCut);
}

TEST_F(MenuCommandsTest, TheWindowMenuMakesResetsAndArrangesExplorerWindows)
{
    mdiMain &main = activeMain();
    openLogs();
    frmExplorer &first = explorer(main);
    clickNode(first, QStringLiteral("L:a1"));
    ASSERT_TRUE(first.IsLogDisplayed());

    // Ctrl+R, Reset Explorer Window, closes the log the window had opened.
    QTest::keyClick(&main, Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(first.IsLogDisplayed()) << "Reset closes the opened log";
    EXPECT_EQ(first.mObjLog(), nullptr);

    main.mnuWindow(0)->trigger();
    ASSERT_EQ(main.ExplorerWindows().size(), 2);
    frmExplorer *second = main.ActiveExplorer();
    EXPECT_NE(second, &first);

    const QRect area = main.mdiArea()->viewport()->rect();
    // The frames of every child window, in the MDI area's order.
    const auto frames = [&] {
        QList<QRect> rects;
        for (QMdiSubWindow *child : main.mdiArea()->subWindowList())
            rects.append(child->geometry());
        return rects;
    };
    main.mnuWindow(3)->trigger();   // tile horizontally: one above the other
    QList<QRect> tiled = frames();
    ASSERT_EQ(tiled.size(), 2);
    EXPECT_EQ(tiled[0], QRect(0, 0, area.width(), area.height() / 2));
    // The second frame takes whatever height is left. For a viewport 301 high the first is 150
    // high and the second starts at 150 and is 151 high.
    EXPECT_EQ(tiled[1], QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));

    main.mnuWindow(4)->trigger();   // tile vertically: side by side
    tiled = frames();
    EXPECT_EQ(tiled[0], QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(tiled[1].left(), area.width() / 2);

    main.mnuWindow(5)->trigger();   // cascade
    tiled = frames();
    // Cascading offsets each window further from the top left, and each is narrower than the area.
    EXPECT_LT(tiled[0].topLeft().manhattanLength(), tiled[1].topLeft().manhattanLength());
    EXPECT_LT(tiled[0].width(), area.width());

    // Arrange icons: the minimised windows along the bottom.
    main.mdiArea()->subWindowList().at(0)->showMinimized();
    main.mnuWindow(6)->trigger();
    const QMdiSubWindow *icon = main.mdiArea()->subWindowList().at(0);
    EXPECT_EQ(icon->geometry().bottom(), area.height() - 1);
    EXPECT_EQ(icon->x(), 0);

    // The window list below the items.
    main.Menu(M::Window)->popup(QPoint());
    QStringList list;
    for (QAction *a : main.Menu(M::Window)->actions())
        if (a->isCheckable())
            list.append(a->text().left(3));
    main.Menu(M::Window)->close();
    EXPECT_EQ(list, QStringList({"&1 ", "&2 "}));
}

TEST_F(MenuCommandsTest, ResetDoesNothingForAChildThatIsNoExplorerWindow)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    // A plain widget in its own subwindow is made the active child, so no explorer window is
    // active.
    QMdiSubWindow *other = main.mdiArea()->addSubWindow(new QWidget);
    other->show();
    main.mdiArea()->setActiveSubWindow(other);
    main.EnableMenusAndButtons(-1);
    EXPECT_FALSE(main.ToolbarButton("RESET")->isEnabled());
    // The Reset button is off, but the Window menu's item stays on, and triggering it must leave
    // the explorer's log open.
    EXPECT_TRUE(main.mnuWindow(1)->isEnabled()) << "the Window menu is never disabled";
    main.mnuWindow(1)->trigger();
    EXPECT_TRUE(w.IsLogDisplayed());
}

TEST_F(MenuCommandsTest, TheReportsAreAskedForWithTheirIntervalAndModifiedFlags)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    const std::shared_ptr<clsLog> whole = log(QStringLiteral("L:a1"));
    const std::shared_ptr<clsInsData> dataSet = FindNodeObjects(key(QStringLiteral("I:Site"))).dataSet;
    ASSERT_EQ(whole->LogIntervals.Count(), 12);
    // The user's setting is kept here and restored at the end, since the cases below change it.
    const bool option = Options().PrintIntervals();

    // Without a report printer the reports are not offered.
    main.Menu(M::Print)->popup(QPoint());
    EXPECT_FALSE(main.mnuPrint(0)->isEnabled());
    EXPECT_FALSE(main.mnuPrint(3)->isEnabled());
    main.Menu(M::Print)->close();

    RecordingPrinter printer;
    // One run of a report item: the option and the cut intervals set first, a zoomed copy shown or
    // not, and the flags the printer must receive.
    struct Case {
        const char *name;
        int item;
        bool option;
        QStringList cut;
        int zoomed;   // intervals of a zoomed copy shown, 0: the whole log
        bool intervals;
        bool modified;
    };
    // The Default Report follows the option. Cumulative never prints intervals, and Cumulative &
    // Intervals always does. Cut intervals or any zoomed copy make the report modified.
    const Case cases[] = {
        {"Default Report with the option set", 0, true, {}, 0, true, false},
        {"Default Report without the option", 0, false, {}, 0, false, false},
        {"Cumulative Report never prints the intervals", 2, true, {}, 0, false, false},
        {"Cumulative & Intervals Report whatever the option", 3, false, {}, 0, true, false},
        {"intervals left out make a modified report", 0, true, {QStringLiteral("2~4")}, 0, true, true},
        {"a zoomed part makes a modified report", 3, true, {}, 5, true, true},
        {"a zoomed part of no intervals prints none", 0, true, {}, -1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Options().setPrintIntervals(c.option);
        whole->LogIntervals.CutIntervals = c.cut;
        std::shared_ptr<clsLog> shown = whole;
        if (c.zoomed != 0) {
            // `std::max` turns -1 into a copy with no intervals, so -1 can stand apart from 0,
            // which means no copy.
            shown = makeLog(0, QStringLiteral("a1 zoomed"), std::max(c.zoomed, 0));
            w.SetDisplayLog(shown);
        }
        printer.calls.clear();
        // Each run must reach the printer exactly once with the log that is shown, the zoomed copy
        // where there is one.
        main.RunMenuCommand(M::Print, c.item);
        ASSERT_EQ(printer.calls.size(), 1u);
        EXPECT_EQ(printer.calls[0].log, shown);
        EXPECT_EQ(printer.calls[0].dataSet, dataSet);
        EXPECT_EQ(printer.calls[0].intervals, c.intervals);
        EXPECT_EQ(printer.calls[0].modified, c.modified);
        // The whole log is shown again after every case, so the next case starts from it.
        w.SetDisplayLog(whole);
    }
    whole->LogIntervals.CutIntervals.clear();

    // The toolbar's PRINT button runs the Default Report; the intervals report
    // of a log without intervals is not offered.
    printer.calls.clear();
    // The rule is run so the toolbar's PRINT button reflects the printer that now exists.
    main.EnableMenusAndButtons(-1);
    clickToolbar(main, QStringLiteral("PRINT"));
    ASSERT_EQ(printer.calls.size(), 1u);
    // A log with no intervals: Default Report and Current View stay offered, but the intervals
    // report is not.
    w.SetDisplayLog(makeLog(0, QStringLiteral("empty"), 0));
    main.Menu(M::Print)->popup(QPoint());
    EXPECT_TRUE(main.mnuPrint(0)->isEnabled());
    EXPECT_FALSE(main.mnuPrint(3)->isEnabled());
    EXPECT_TRUE(main.mnuPrint(5)->isEnabled()) << "the current view prints without intervals too";
    main.Menu(M::Print)->close();
    // Run by its code although it is off; the command itself refuses, so no request reaches the
    // printer and the count stays 1.
    main.RunMenuCommand(M::Print, 3);
    EXPECT_EQ(printer.calls.size(), 1u);
    Options().setPrintIntervals(option);
}

TEST_F(MenuCommandsTest, ConvertFrequencyWeightingAsksUntilTheAnswerIsAWeighting)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("O:o1"));
    const std::shared_ptr<clsLog> octave = log(QStringLiteral("O:o1"));
    ASSERT_EQ(octave->FreqWeightA(), "A");

    // "B" is refused, and the box asks again. " c " is accepted as weighting C, with the blanks
    // dropped and the case ignored.
    script.inputs = {QStringLiteral("B"), QStringLiteral(" c ")};
    {
        PopupAnswer popup(QStringLiteral("Convert Frequency Weighting"));
        main.TabControlPopUpMenu();
        // The shown list uses "|" for separators and " [x]" for a checked item.
        EXPECT_EQ(popup.shown.join(','), "Copy,|,Delete,|,Print,|,Note [x],Legend [x],|,Zoom...,"
                                         "Add/Remove Intervals...,Change Exposure Time...,|,Force Recalc,|,"
                                         "Convert Frequency Weighting,|,Display Options...");
    }
    ASSERT_EQ(script.inputBoxes.size(), 2) << "B is no weighting: asked again";
    EXPECT_EQ(script.inputBoxes[0].prompt, "Convert Frequency Rating\r\n\r\nValid entries are A, C or Z (Linear)");
    EXPECT_EQ(script.inputBoxes[0].title, shelltest::kTitle);
    // The box offers the log's current weighting as its default.
    EXPECT_EQ(script.inputBoxes[0].defaultText, "A");
    EXPECT_EQ(octave->FreqWeightA(), "C");
    // The conversion starts a recalculation; the next case waits for every log to finish first.
    ASSERT_TRUE(waitUntil([] { return NoLogsBusy(gColFiles); }));

    // An empty answer changes nothing.
    script.inputs = {QString()};
    {
        PopupAnswer popup(QStringLiteral("Convert Frequency Weighting"));
        main.TabControlPopUpMenu();
    }
    // An empty answer counts as one more box but leaves the weighting as it was.
    EXPECT_EQ(script.inputBoxes.size(), 3);
    EXPECT_EQ(octave->FreqWeightA(), "C");

    // Also while a log is busy: showing the bands otherwise changes nothing it
    // holds and asks for no pass. Never for a broadband log.
    LogTestAccess::SetRecalculation(*octave, clsLog::Recalculation::Running);
    {
        // An empty name is used here only for what the popup records in `shown`.
        PopupAnswer popup(QString{});
        main.TabControlPopUpMenu();
        EXPECT_TRUE(popup.shown.contains(QStringLiteral("Convert Frequency Weighting"))) << popup.shown.join(',').toStdString();
    }
    script.inputs = {QStringLiteral("Z")};
    // While the log is busy, the command runs from its code too and takes "Z" on the first box.
    main.RunMenuCommand(M::TabPopup, 20);
    EXPECT_EQ(script.inputBoxes.size(), 4);
    EXPECT_EQ(octave->FreqWeightA(), "Z");
    LogTestAccess::SetRecalculation(*octave, clsLog::Recalculation::Idle);
    clickNode(w, QStringLiteral("L:a1"));
    PopupAnswer broadband(QString{});
    main.TabControlPopUpMenu();
    // The broadband log's popup has no Convert item at all.
    EXPECT_FALSE(broadband.shown.join(',').contains(QStringLiteral("Convert")));
}

TEST_F(MenuCommandsTest, NoteAndLegendFollowTheWindowsFlagsAndWaitForTheirViews)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    // The Full Log tab gets a view that only counts fills, so no real drawing runs.
    w.SetTabView(eTabFullLog, std::make_unique<CountingView>());
    // The note and the legend as views not built yet.
    w.viewProcedures().ToggleShowNote = nullptr;
    w.viewProcedures().ToggleShowLegend = nullptr;
    clickNode(w, QStringLiteral("L:a1"));
    ASSERT_TRUE(w.IsTabFullLog());
    {
        PopupAnswer popup(QString{});
        main.TabControlPopUpMenu();
        // With their procedures missing, Note and Legend are listed with a leading "-" and are
        // still checked, following the window's flags.
        EXPECT_TRUE(popup.shown.contains(QStringLiteral("-Note [x]"))) << popup.shown.join(',').toStdString();
        EXPECT_TRUE(popup.shown.contains(QStringLiteral("-Legend [x]")));
    }

    int notes = 0;
    // Once the procedure exists, choosing Note calls it once and clears the window's flag. The
    // next popup lists Note without its check.
    w.viewProcedures().ToggleShowNote = [&] { ++notes; };
    {
        PopupAnswer popup(QStringLiteral("Note"));
        main.TabControlPopUpMenu();
        EXPECT_TRUE(popup.shown.contains(QStringLiteral("Note [x]")));
    }
    EXPECT_FALSE(w.gBlnShowNote);
    EXPECT_EQ(notes, 1);
    PopupAnswer again(QString{});
    main.TabControlPopUpMenu();
    EXPECT_TRUE(again.shown.contains(QStringLiteral("Note"))) << "unchecked now";
    EXPECT_FALSE(main.mnuHelp(9)->isVisible());
}

TEST_F(MenuCommandsTest, TheExposureCalculatorsPopupOffersItsRowCommands)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    w.tabLog->setTab(eTabExpCalc);
    ASSERT_TRUE(w.IsTabDoseCalc());

    // The first sample's row; the last row of the grid holds the totals.
    w.grdDose->SetRow(1);
    ASSERT_GE(w.grdDose->Rows(), 3);
    // The how-many box for Insert Row(s) is answered empty.
    script.inputs = {QString()};
    PopupAnswer popup(QStringLiteral("Insert Row(s)"));
    // A right press in the grid opens the popup, whose first three entries must be the two row
    // commands and a separator.
    QTest::mousePress(w.grdDose->viewport(), Qt::RightButton, {}, w.grdDose->viewport()->rect().center());
    ASSERT_TRUE(popup.answered);
    ASSERT_GE(popup.shown.size(), 3);
    EXPECT_EQ(popup.shown.mid(0, 3).join(','), "Delete Row(s),Insert Row(s),|") << popup.shown.join(',').toStdString();
    EXPECT_TRUE(popup.shown.contains(QStringLiteral("Change Exposure Time...")));
    ASSERT_EQ(script.inputBoxes.size(), 1) << "Insert Row(s) asks how many";
    EXPECT_EQ(script.inputBoxes[0].prompt, LoadResStringEx(4561));
}

TEST_F(MenuCommandsTest, CommandsOpenTheirDialogs)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    // The exposure-time procedure is replaced with one that does nothing.
    w.viewProcedures().SetLogExposureTime = [](float, bool) {};
    struct Case {
        qint32 menu;
        int item;
        const char *dialog;
    };
    // Each pair is a menu code and an item index, with the class of the dialog it must open. A
    // fresh ModalAnswer per run cancels that dialog.
    for (const Case &c : {Case{M::Tools, 0, "frmOptions"}, Case{M::View, 3, "frmHPD"}, Case{M::Help, 7, "frmAbout"},
                          Case{M::Edit, 5, "frmFind"}, Case{M::TreePopup, 10, "frmOptions"},
                          Case{M::TabPopup, 22, "frmOptions"}, Case{M::View, 7, "frmExpTime"}}) {
        SCOPED_TRACE(testing::Message() << c.menu << "," << c.item);
        ModalAnswer answer;
        main.RunMenuCommand(c.menu, c.item);
        EXPECT_EQ(answer.shown, QLatin1String(c.dialog));
    }
    ModalAnswer settings;
    // The start page's Settings action opens the same dialog as Tools > Settings.
    main.RunStartPageAction(StartPageAction::Settings);
    EXPECT_EQ(settings.shown, "frmOptions");
}

TEST_F(MenuCommandsTest, ChangeExposureTimeGivesTheOpenedLogItsNewTime)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    const std::shared_ptr<clsLog> opened = log(QStringLiteral("L:a1"));
    QList<float> told;
    w.viewProcedures().SetLogExposureTime = [&](float hours, bool) { told.append(hours); };

    // Cancelled, the dialog leaves the log's 8 hours and calls no procedure.
    ModalAnswer cancel;
    main.RunMenuCommand(M::View, 7);
    EXPECT_EQ(cancel.shown, "frmExpTime");
    EXPECT_FLOAT_EQ(opened->objLogOptions.ExposureTime, 8);
    EXPECT_TRUE(told.isEmpty());

    // "04:30:00" is 4 hours and 30 minutes, so the log and the procedure both get 4.5 hours.
    ModalAnswer accept([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("txtExposureTime"))->setText(QStringLiteral("04:30:00"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    main.RunMenuCommand(M::TabPopup, 15);
    EXPECT_FLOAT_EQ(opened->objLogOptions.ExposureTime, 4.5f);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_FLOAT_EQ(told.last(), 4.5f);
}

// Tools > Settings edits the defaults of new logs, whatever log is opened: its
// plot boxes are those of a fresh window and a new exposure time leaves the
// opened log as it is. The log's own Display Options change the log, which is
// recalculated, and leave the defaults alone.
TEST_F(MenuCommandsTest, SettingsEditTheDefaultsAndTheLogsDisplayOptionsItsLog)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    const std::shared_ptr<clsLog> opened = log(QStringLiteral("O:o1"));
    // The band log's plottable values are set, and the loop below checks they differ from the
    // defaults in at least one parameter. Otherwise the dialog could not show whose boxes it took.
    opened->SetPlottableValues();
    bool differs = false;
    for (qint16 k = 1; k <= clsLogOptions::ParameterCount(); ++k)
        differs = differs || opened->objLogOptions.Plottable(1, 1, k) != Options().objLogOptions().Plottable(1, 1, k);
    ASSERT_TRUE(differs) << "a band log shows less than a new log may";

    // The boxes' states, and OK with a new exposure time.
    const auto settings = [&main](QStringList *boxes, const QString &exposure) {
        ModalAnswer answer([boxes, exposure](QWidget *dialog) {
            for (int i = 0; i < frmOptions::PlotBoxCount; ++i) {
                const auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("chkPlot_%1").arg(i));
                boxes->append(box->text() + (box->isEnabled() ? QString() : QStringLiteral(" (greyed)")));
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("txtExposureTime"))->setText(exposure);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        });
        main.RunMenuCommand(M::Tools, 0);
        EXPECT_EQ(answer.shown, "frmOptions");
    };
    QStringList fresh, withLog;
    // Taken before any log is opened: the boxes of a fresh window.
    settings(&fresh, QStringLiteral("08:00:00"));
    clickNode(w, QStringLiteral("O:o1"));
    ASSERT_EQ(w.mObjLog(), opened);
    int changes = 0;
    // Counts recalculations of the opened log, so the defaults' change can be shown to cause none.
    QObject::connect(opened.get(), &clsLog::LogValuesChanged, opened.get(), [&changes] { ++changes; });
    const float lepd = opened->LepdETCumA().CalcValue();
    settings(&withLog, QStringLiteral("06:00:00"));
    // With o1 opened, the Settings boxes are still those of a fresh window. The new 6 hours goes
    // to the program's and the window's defaults, while the log keeps 8 hours, its label and its
    // LEP,d.
    EXPECT_EQ(withLog, fresh);
    EXPECT_FLOAT_EQ(Options().objLogOptions().ExposureTime, 6.0f);
    EXPECT_FLOAT_EQ(w.mObjOptions->objLogOptions().ExposureTime, 6.0f);
    EXPECT_FLOAT_EQ(opened->objLogOptions.ExposureTime, 8.0f) << "the opened log keeps its own";
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(w.lblExpTime(0)->text(), QStringLiteral("08:00:00"));
    EXPECT_EQ(opened->LepdETCumA().CalcValue(), lepd);

    ModalAnswer popup([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("txtExposureTime"))->setText(QStringLiteral("04:00:00"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    // The tab popup's Display Options edits the log itself: it takes 4 hours and is recalculated,
    // while both default sets keep their 6 hours.
    main.RunMenuCommand(M::TabPopup, 22);
    EXPECT_EQ(popup.shown, "frmOptions");
    EXPECT_FLOAT_EQ(opened->objLogOptions.ExposureTime, 4.0f);
    EXPECT_GE(changes, 1) << "recalculated";
    // Halving the exposure time lowers LEP,d by 10·log10(4/8), about 3.01 dB below the cumulative
    // Leq.
    EXPECT_NEAR(opened->LepdETCumA().CalcValue(), opened->LeqCumA(0).CalcValue() + 10.0 * std::log10(4.0 / 8.0), 0.01)
        << "LEP,d over the new exposure time";
    EXPECT_EQ(w.lblExpTime(0)->text(), QStringLiteral("04:00:00"));
    EXPECT_FLOAT_EQ(Options().objLogOptions().ExposureTime, 6.0f) << "the defaults keep theirs";
    EXPECT_FLOAT_EQ(w.mObjOptions->objLogOptions().ExposureTime, 6.0f);
}

// A new exposure time while a zoomed copy is shown: the copy and the opened log
// both take it, with their dose and LEP,d over it.
TEST_F(MenuCommandsTest, ChangeExposureTimeWhileZoomedRecalculatesBothLogs)
{
    mdiMain &main = shownMain();
    openLogs();
    frmExplorer &w = explorer(main);
    clickNode(w, QStringLiteral("L:a1"));
    const std::shared_ptr<clsLog> opened = log(QStringLiteral("L:a1"));
    auto copy = std::make_shared<clsLog>();
    // A zoomed copy of the opened log is built and shown; its cumulative Leq is set to the opened
    // log's.
    copy->Copy(*opened, 2, 6);
    copy->IsZoomed = true;
    copy->LeqCumA(0).setValue(opened->LeqCumA(0).CalcValue());
    w.SetDisplayLog(copy);

    ModalAnswer accept([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("txtExposureTime"))->setText(QStringLiteral("04:00:00"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    main.RunMenuCommand(M::View, 7);
    EXPECT_EQ(accept.shown, "frmExpTime");
    // Both the opened log and the shown copy must take the new time.
    for (const clsLog *l : {opened.get(), copy.get()}) {
        SCOPED_TRACE(l == opened.get() ? "opened log" : "zoomed copy");
        EXPECT_FLOAT_EQ(l->objLogOptions.ExposureTime, 4.0f);
        const double leq = l->LeqCumA(0).CalcValue();
        ASSERT_GT(leq, 0);
        EXPECT_NEAR(l->LepdETCumA().CalcValue(), leq + 10.0 * std::log10(4.0 / 8.0), 0.01);
        // Dose is 12.5·T·2^((Leq−Criterion)/Exchange), checked within 1%. With Leq 90, Criterion
        // 90, Exchange 3 and T = 4 it comes to 12.5·4·1 = 50.
        EXPECT_NEAR(l->DoseETCumA().CalcValue(), 12.5 * 4.0 * std::pow(2.0, (leq - l->Criterion) / l->Exchange),
                    0.01 * l->DoseETCumA().CalcValue());
    }
}

TEST_F(MenuCommandsTest, TheHelpMenuOpensTheHomePage)
{
    mdiMain &main = shownMain();
    QList<QUrl> opened;
    // URLs are recorded instead of opened; returning true reports the open as done.
    SetUrlOpener([&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    Options().HalwickHomePage = QStringLiteral("https://www.example.com/");
    main.mnuHelp(4)->trigger();
    // The opener is put back before the asserts, so a failing assert's early return cannot leave
    // the recorder in place for later tests.
    SetUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.example.com/")));
}

} // namespace
