// An entry being typed into the exposure calculator, its cell not yet left, is
// stored by every command that reads, writes or leaves the log's data, given as
// the user gives it while the cell's editor is open. An entry the cell refuses
// stops the command with a message and stays in its editor to be corrected;
// corrected, the same command stores it and goes on.

#include "CommandsTesting.h"

#include "DropTesting.h"
#include "FlexGrid.h"
#include "PdfText.h"
#include "ScriptedPrinterChooser.h"
#include "TabSet.h"
#include "clsDoseLogSample.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

using namespace commandstest;

namespace {

namespace M = MenuCode;

enum Col { No = 0, Leq = 6 };

// What a case's command and checks work with.
struct Scene {
    mdiMain *main = nullptr;   // while it is loaded
    frmExplorer *w = nullptr;
    QString path;              // the data file
    QByteArray bytes;          // what it held when opened
    QString otherPath;         // the name Save As is answered with
    QString pdf;               // the file Print is answered with
    int popups = 0;            // popups that opened
    std::unique_ptr<shelltest::ScriptedSessionEnd> logout;
};

struct Case {
    const char *what;
    // The command, given as the user gives it with the cell's editor open.
    void (*give)(Scene &);
    // Whether it went on: what it does is there.
    bool (*wentOn)(Scene &);
    // The Leq the log has after it, where the command shows it (the file
    // written, the page printed, the clipboard, the cell shown again).
    QString (*stored)(Scene &);
    // It asks whether to save the changed file (answered Yes).
    bool asksToSave = false;
    // It reads what it printed back (pdftotext).
    bool readsPdf = false;
};

// The Leq of the first calculator row of the first log a data file holds.
QString savedLeq(const QString &path)
{
    clsFile file;
    file.FileName = path;
    if (!QFile::exists(path) || !file.FileOpen() || file.InstrumentDatas.isEmpty())
        return QStringLiteral("(no file)");
    const auto &logs = file.InstrumentDatas.item(1)->Locations;
    if (logs.isEmpty() || logs.item(1)->DoseLogIntervals.isEmpty())
        return QStringLiteral("(no row)");
    return QString::number(double(logs.item(1)->DoseLogIntervals.item(1)->Leq.Value()), 'f', 1);
}

QString shownLeq(Scene &r)
{
    return r.w->grdDose->TextMatrix(1, Leq);
}

// The program runs with its file open.
bool fileOpen(const Scene &)
{
    mdiMain *main = LoadedMainWindow();
    return main && main->isVisible() && gColFiles.count() == 1;
}

// Where a node of the tree shows, its branches opened.
QPoint nodeAt(frmExplorer &w, const QString &symbol)
{
    QTreeWidgetItem *n = w.tvwTreeView->FindNode(key(symbol));
    if (!n)
        return QPoint();
    for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
        p->setExpanded(true);
    w.tvwTreeView->scrollToItem(n);
    return w.tvwTreeView->visualItemRect(n).center();
}

// Clicks the node of a log in the tree, as the user does.
void clickLogNode(frmExplorer &w, const QString &symbol)
{
    const QPoint at = nodeAt(w, symbol);
    ASSERT_FALSE(at.isNull()) << qPrintable(symbol);
    QTest::mouseClick(w.tvwTreeView->viewport(), Qt::LeftButton, {}, at);
}

void clickTab(frmExplorer &w, int t)
{
    QTabBar *bar = w.tabLog->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(t).center());
}

const Case kCases[] = {
    {"File > Save, by its key",
     [](Scene &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); },
     [](Scene &r) { return shelltest::readBytes(r.path) != r.bytes; },
     [](Scene &r) { return savedLeq(r.path); }},
    {"File > Save As",
     [](Scene &r) { r.main->RunMenuCommand(M::File, 7); },
     [](Scene &r) { return QFile::exists(r.otherPath); },
     [](Scene &r) { return savedLeq(r.otherPath); }},
    {"File > Close",
     [](Scene &r) { r.main->RunMenuCommand(M::File, 3); },
     [](Scene &r) { return !fileOpen(r); },
     [](Scene &r) { return savedLeq(r.path); },
     true},
    {"File > Close All",
     [](Scene &r) { r.main->RunMenuCommand(M::File, 4); },
     [](Scene &r) { return !fileOpen(r); },
     [](Scene &r) { return savedLeq(r.path); },
     true},
    {"File > Exit",
     [](Scene &r) { r.main->RunMenuCommand(M::File, 16); },
     [](Scene &r) { return !fileOpen(r); },
     [](Scene &r) { return savedLeq(r.path); },
     true},
    {"the main window's close box",
     [](Scene &r) { r.main->close(); },
     [](Scene &r) { return !fileOpen(r); },
     [](Scene &r) { return savedLeq(r.path); },
     true},
    {"the desktop session ending",
     [](Scene &r) { r.main->CommitSessionData(*r.logout); },
     [](Scene &r) { return r.logout->cancelled == 0 && gColFiles.isEmpty(); },
     [](Scene &r) { return savedLeq(r.path); },
     true},
    {"File > Print > Current View",
     [](Scene &r) { r.main->RunMenuCommand(M::Print, 5); },
     [](Scene &r) { return QFile::exists(r.pdf); },
     [](Scene &r) {
         const PdfText pdf = ReadPdfText(r.pdf);
         return pdf.find(QStringLiteral("99.0")) ? QStringLiteral("99.0") : pdf.pageText(1);
     },
     false, true},
    {"Edit > Copy, the tab strip clicked first",
     [](Scene &r) {
         // The editor's own keys copy its text: the calculator's tab, clicked
         // where it is, makes the command the calculator's.
         clickTab(*r.w, eTabExpCalc);
         r.main->RunMenuCommand(M::Edit, 1);
     },
     [](Scene &) { return QGuiApplication::clipboard()->text() != QStringLiteral("kept"); },
     [](Scene &) {
         // The first line is the heading, the second the first row.
         const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
         return lines.value(1).split(QLatin1Char('\t')).value(Leq);
     }},
    {"another log clicked in the tree, then the log again",
     [](Scene &r) {
         clickLogNode(*r.w, QStringLiteral("L:a2"));
         if (OpenedLogKey(r.w) == key(QStringLiteral("L:a2")))
             clickLogNode(*r.w, QStringLiteral("L:a1"));
     },
     [](Scene &r) { return !r.w->txtEd->isVisible(); },
     shownLeq},
    {"the log's node dragged with Shift onto its data set, a copy",
     [](Scene &r) {
         frmExplorer &w = *r.w;
         PressToDrag(w.tvwTreeView->viewport(), Qt::ShiftModifier, nodeAt(w, QStringLiteral("L:a1")));
         QMimeData dragged;
         SetNodeDragData(dragged, key(QStringLiteral("L:a1")));
         DropOn(w.tvwTreeView->viewport(), nodeAt(w, QStringLiteral("I:Site")), dragged,
                Qt::CopyAction | Qt::MoveAction);
     },
     [](Scene &) { return gColFiles.count() == 1 && gColFiles.item(1)->InstrumentDatas.item(1)->Locations.count() == 3; },
     [](Scene &) {
         // The copy goes beside the log it came from: both hold the entry.
         QStringList leqs;
         for (const auto &log : gColFiles.item(1)->InstrumentDatas.item(1)->Locations)
             if (log.item->Name == QStringLiteral("a1"))
                 leqs << (log.item->DoseLogIntervals.isEmpty()
                              ? QStringLiteral("(no row)")
                              : QString::number(double(log.item->DoseLogIntervals.item(1)->Leq.Value()), 'f', 1));
         return leqs.size() == 2 && leqs.first() == leqs.last() ? leqs.first() : leqs.join(QLatin1Char(' '));
     }},
    {"another tab clicked, then the calculator's again",
     [](Scene &r) {
         clickTab(*r.w, eTabFullLog);
         if (r.w->tabLog->Tab() == eTabFullLog)
             clickTab(*r.w, eTabExpCalc);
     },
     [](Scene &r) { return !r.w->txtEd->isVisible(); },
     shownLeq},
    {"the popup's Insert Row(s), opened on the TOTALS row",
     [](Scene &r) {
         PopupAnswer popup(QStringLiteral("Insert Row(s)"));
         // Through the window, as the pointer's click comes: the grid takes the
         // focus before the press reaches it.
         FlexGrid *g = r.w->grdDose;
         QWidget *top = g->window();
         const QPoint at = g->viewport()->mapTo(top, g->visualRect(g->model()->index(1, No)).center());
         QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
         // The popup is answered from the event loop it runs in, if it opens.
         QCoreApplication::processEvents();
         r.popups += popup.answered ? 1 : 0;
     },
     [](Scene &r) { return r.popups > 0; },
     [](Scene &r) {
         // The row inserted repeats the row before it as it now is.
         const FlexGrid *g = r.w->grdDose;
         return g->Rows() == 4 && g->TextMatrix(2, Leq) == shownLeq(r) ? shownLeq(r) : QStringLiteral("(no row)");
     }},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

// The calculator of a log whose file holds its row, its Leq cell clicked and
// its text replaced by what is no level, not left.
class TypingTest : public CommandsTest {
protected:
    void openTyping(Scene &r)
    {
        auto a1 = makeLog(0, QStringLiteral("a1"), 12);
        auto row = std::make_shared<clsDoseLogSample>();
        row->Criterion = 90;
        row->Exchange = 3;
        row->Leq.setValue(85.0f);
        row->Duration.setTime(QStringLiteral("08:00:00"));
        row->IsIncluded = true;
        a1->DoseLogIntervals.add(row);
        a1->SaveDoseCalc = true;
        r.path = writeDataFile(QStringLiteral("site.xml"), {makeDataSet(QStringLiteral("Site"), QStringLiteral("421"),
                                                                        {a1, makeLog(0, QStringLiteral("a2"), 12)})});
        r.otherPath = dir.filePath(QStringLiteral("other.xml"));
        r.pdf = dir.filePath(QStringLiteral("view.pdf"));
        r.logout = std::make_unique<shelltest::ScriptedSessionEnd>(true);
        r.bytes = shelltest::readBytes(r.path);

        mdiMain &main = activeMain();
        r.main = &main;
        ASSERT_TRUE(main.OpenFile(r.path, true));
        ASSERT_TRUE(waitUntil([&main] { return !main.tmrTimer().isActive() && NoLogsBusy(gColFiles); }));
        frmExplorer &w = explorer(main);
        r.w = &w;
        clickNode(w, QStringLiteral("L:a1"));
        ASSERT_EQ(OpenedLogKey(&w), key(QStringLiteral("L:a1")));
        clickTab(w, eTabExpCalc);
        ASSERT_TRUE(w.IsTabDoseCalc());
        ASSERT_EQ(shownLeq(r), QStringLiteral("85.0"));
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

        FlexGrid *g = w.grdDose;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, Leq)).center());
        ASSERT_EQ(QApplication::focusWidget(), w.txtEd);
        QTest::keyClick(w.txtEd, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.txtEd, QStringLiteral("9x"));
    }

    static std::string refusal()
    {
        return "\"9x\" is no value of \"Leq\". It stays in its cell, not stored: correct it, or press Esc to drop it, "
               "and try again.";
    }
};

class EntryBeingTypedTest : public TypingTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EntryBeingTypedTest, IsStoredFirstOrStopsTheCommandWhenRefused)
{
    const Case &c = GetParam();
    if (c.readsPdf && !PdfToolsAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Scene r;
    ScriptedPrinterChooser chooser;
    ASSERT_NO_FATAL_FAILURE(openTyping(r));
    frmExplorer &w = *r.w;
    const QString before = shownLeq(r);

    // Refused: said, the command does not go on, and the entry stays to be
    // corrected, the cell and the file as they were.
    c.give(r);
    EXPECT_EQ(prompts().join(QStringLiteral(" | ")).toStdString(), refusal());
    EXPECT_FALSE(c.wentOn(r));
    ASSERT_TRUE(fileOpen(r));
    EXPECT_FALSE(gColFiles.item(1)->IsChanged());
    EXPECT_EQ(shelltest::readBytes(r.path), r.bytes);
    EXPECT_TRUE(script.fileDialogs.isEmpty());
    EXPECT_TRUE(chooser.presets.isEmpty());
    EXPECT_EQ(w.tabLog->Tab(), eTabExpCalc);
    EXPECT_EQ(OpenedLogKey(&w), key(QStringLiteral("L:a1")));
    EXPECT_EQ(ExplorerTree::Key(w.SelectedNode()), key(QStringLiteral("L:a1")));
    EXPECT_EQ(shownLeq(r), before);
    ASSERT_TRUE(w.txtEd->isVisible());
    EXPECT_EQ(w.txtEd->text(), QStringLiteral("9x"));
    EXPECT_EQ(QApplication::focusWidget(), w.txtEd);

    // Corrected, the same command stores it first and goes on.
    QTest::keyClick(w.txtEd, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w.txtEd, QStringLiteral("99"));
    script.messages.clear();
    script.answers = {AnswerYes};
    script.fileNames = {r.otherPath};
    script.inputs = {QStringLiteral("1")};
    chooser.answers = {{r.pdf}};
    r.logout = std::make_unique<shelltest::ScriptedSessionEnd>(true);
    c.give(r);
    EXPECT_TRUE(c.wentOn(r));
    EXPECT_EQ(c.stored(r).toStdString(), "99.0");
    EXPECT_EQ(prompts().join(QStringLiteral(" | ")).toStdString(),
              c.asksToSave ? "Do you want to save the changes made to 'site.xml'" : "");
}

// The tree's Delete key deletes a log as the Delete command does: the entry
// being typed is stored first, and one refused stops it. A log gone from under
// an open editor (its window let go of it) leaves no editor behind that would
// refuse every later command.
TEST_F(TypingTest, TheTreesDeleteKeyStoresFirstAndNoLogGoneLeavesAnEditorBehind)
{
    Scene r;
    ASSERT_NO_FATAL_FAILURE(openTyping(r));
    frmExplorer &w = *r.w;
    const auto logs = [] { return gColFiles.item(1)->InstrumentDatas.item(1)->Locations.count(); };
    // The log's own node clicked again opens nothing new, so stores nothing.
    clickLogNode(w, QStringLiteral("L:a1"));
    ASSERT_EQ(QApplication::focusWidget(), w.tvwTreeView);
    QTest::keyClick(w.tvwTreeView, Qt::Key_Delete);
    EXPECT_EQ(prompts().join(QStringLiteral(" | ")).toStdString(), refusal());
    EXPECT_EQ(logs(), 2);
    EXPECT_EQ(w.txtEd->text(), QStringLiteral("9x"));

    // Dropped with Esc, the key deletes the log.
    QTest::keyClick(w.txtEd, Qt::Key_Escape);
    script.messages.clear();
    script.answers = {AnswerOk};
    clickLogNode(w, QStringLiteral("L:a1"));
    QTest::keyClick(w.tvwTreeView, Qt::Key_Delete);
    EXPECT_EQ(logs(), 1);
    EXPECT_FALSE(w.txtEd->isVisible());

    // The other log's entry, typed, then the log let go of as a closing file
    // lets go of it: nothing is left to refuse a command.
    clickLogNode(w, QStringLiteral("L:a2"));
    clickTab(w, eTabExpCalc);
    FlexGrid *g = w.grdDose;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, Leq)).center());
    ASSERT_EQ(QApplication::focusWidget(), w.txtEd);
    QTest::keyClicks(w.txtEd, QStringLiteral("9x"));
    script.messages.clear();
    w.ReleaseClosedLog();
    EXPECT_TRUE(r.main->StoreEntriesBeingTyped());
    EXPECT_EQ(prompts().join(QStringLiteral(" | ")).toStdString(), "");
    EXPECT_TRUE(w.txtEd->isHidden());
}

// Commands that touch no data leave an entry being typed, refused or not, in
// its editor, as it was, with the keyboard focus: Esc still drops it.
TEST_F(TypingTest, CommandsThatTouchNoDataLeaveTheEntryAsItIs)
{
    Scene r;
    ASSERT_NO_FATAL_FAILURE(openTyping(r));
    for (const int item : {3, 4, 5, 6}) {
        SCOPED_TRACE(item);
        // Chosen from the menu bar, as the user does.
        QAction *command = r.main->mnuWindow(item);
        auto *menu = qobject_cast<QMenu *>(command->parent());
        ASSERT_NE(menu, nullptr);
        QMenuBar *bar = r.main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }));
        EXPECT_EQ(prompts().join(QStringLiteral(" | ")).toStdString(), "");
        EXPECT_TRUE(r.w->txtEd->isVisible());
        EXPECT_EQ(r.w->txtEd->text(), QStringLiteral("9x"));
        EXPECT_EQ(QApplication::focusWidget(), r.w->txtEd) << "the entry keeps the keyboard focus";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(r.w->txtEd->isVisible()) << "Esc dropped the entry";
    EXPECT_EQ(shownLeq(r), QStringLiteral("85.0"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts().join(QStringLiteral(" | ")).toStdString(), "");
    EXPECT_EQ(shelltest::readBytes(r.path), r.bytes) << "nothing to save";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, EntryBeingTypedTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *ch = info.param.what; *ch; ++ch)
                                 if (std::isalnum(static_cast<unsigned char>(*ch)))
                                     name += *ch;
                             return name;
                         });

} // namespace
