// One log's exposure calculator in two Explorer windows: what one window does to
// the rows shows in the other at once, and an entry being typed in one stays
// with the row it was typed into, wherever that row moves, or is said not to be
// stored when the row has gone.

#include "DoseCalcTesting.h"

#include <QPushButton>

using namespace dosecalctest;

namespace {

class TwoCalculatorsTest : public DoseCalcTest {
protected:
    // A log with rows noted "r1" to "rN" (none for 0), on show in two windows;
    // the second is the one the user worked in last.
    std::pair<frmExplorer *, frmExplorer *> openTwice(int rows)
    {
        log = newLog(0, QStringLiteral("bb"));
        log->DoseLogIntervals.clear();
        for (int i = 1; i <= rows; ++i) {
            const QByteArray note = "r" + QByteArray::number(i);
            log->DoseLogIntervals.add(sample({85, 3, 80.0f + float(i), "00:10:00", note.constData()}));
        }
        log->CopyDoseLogSamples(false);
        auto set = newDataSet(QStringLiteral("Meter"), QStringLiteral("S1"), {log});
        auto file = addFile(QStringLiteral("/d/calc.xml"), {set});
        frmExplorer *windows[2];
        for (frmExplorer *&w : windows) {
            w = &activeWindow();
            click(*w, keyOf(*log, *set, *file));
            clickTab(*w, eTabExpCalc);
        }
        return {windows[0], windows[1]};
    }

    // Every row of a window's grid, its cells joined.
    static QStringList allRows(const frmExplorer &w)
    {
        QStringList out;
        for (int r = 0; r < w.grdDose->Rows(); ++r)
            out << row(w, r).join(QLatin1Char('|'));
        return out;
    }

    // The rows' notes as a window shows them.
    static QStringList notesShown(const frmExplorer &w)
    {
        QStringList out;
        for (int r = 1; r <= sampleRows(w); ++r)
            out << cell(w, r, Note);
        return out;
    }

    // Rows chosen in the box of the window's Delete Row(s) or Insert Row(s),
    // the row clicked first.
    void rowCommand(frmExplorer &w, int row, bool insert, const QString &answer)
    {
        activate(w);
        select(w, row, No);
        shell.inputs = {answer};
        insert ? w.InsertRows() : w.DeleteRows();
    }

    // Makes a window the one with the keyboard focus, as a click on it does.
    static void activate(frmExplorer &w)
    {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // A note typed into a row's cell, not left.
    static void typeNote(frmExplorer &w, int row, const QString &text)
    {
        activate(w);
        clickCell(w, row, Note);
        ASSERT_EQ(editor(w), w.txtEd);
        type(text);
    }

    std::shared_ptr<clsLog> log;
};

// The rows move under an entry being typed in the first window (the second
// deletes or inserts rows above it): the entry goes on with its row and is
// stored there.
TEST_F(TwoCalculatorsTest, AnEntryGoesOnWithItsRowWhenTheOtherWindowMovesIt)
{
    struct Case {
        const char *what;
        bool insert;
        int row;               // clicked in the second window
        const char *answer;
        int typedRowAfter;     // where the first window's entry is then
        QStringList notes;     // afterwards
    } const cases[] = {
        {"a row above deleted", false, 1, "1", 2, {"r2", "typed", "r4", "r5"}},
        {"two rows above deleted", false, 1, "1:2", 1, {"typed", "r4", "r5"}},
        {"a row below deleted", false, 5, "5", 3, {"r1", "r2", "typed", "r4"}},
        {"rows inserted above", true, 1, "2", 5, {"", "", "r1", "r2", "typed", "r4", "r5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] = openTwice(5);
        typeNote(*first, 3, QStringLiteral("typed"));
        rowCommand(*second, c.row, c.insert, QString::fromLatin1(c.answer));

        EXPECT_EQ(allRows(*first), allRows(*second));
        ASSERT_EQ(editor(*first), first->txtEd) << "the entry stays in its editor";
        EXPECT_EQ(first->txtEd->text(), QStringLiteral("typed"));
        EXPECT_EQ(first->grdDose->Row(), c.typedRowAfter);
        EXPECT_EQ(first->txtEd->geometry(), cellRect(*first, c.typedRowAfter, Note));
        activate(*first);
        ASSERT_EQ(QApplication::focusWidget(), first->txtEd);
        press(Qt::Key_Return);
        EXPECT_EQ(notes(*log), c.notes);
        EXPECT_EQ(notesShown(*first), c.notes);
        EXPECT_EQ(allRows(*second), allRows(*first));
        EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.value(0).prompt.toStdString();
        windows.clear();
        host.windows.clear();
    }
}

// A row picked in the first window (for the popup's row commands) stays
// picked when the second window moves it: the command acts on it.
TEST_F(TwoCalculatorsTest, ARowPickedStaysPickedWhenTheOtherWindowMovesIt)
{
    const auto [first, second] = openTwice(5);
    activate(*first);
    select(*first, 4, No);
    rowCommand(*second, 1, false, QStringLiteral("1"));
    EXPECT_EQ(first->grdDose->Row(), 3);
    EXPECT_EQ(cell(*first, 3, Note), QStringLiteral("r4"));

    activate(*first);
    shell.inputDefaults.clear();
    shell.inputs = {QStringLiteral("3")};
    first->DeleteRows();
    EXPECT_EQ(shell.inputDefaults, QStringList{QStringLiteral("3")});
    EXPECT_EQ(notes(*log), QStringList({"r2", "r3", "r5"}));
    EXPECT_EQ(allRows(*second), allRows(*first));
}

// The row an entry is being typed into goes in the other window: the entry is
// not stored, and the user is told which entry it was; an editor left as it
// opened held no entry and tells nothing.
TEST_F(TwoCalculatorsTest, AnEntryWhoseRowHasGoneIsSaidNotToBeStored)
{
    struct Case {
        const char *what;
        std::function<void(frmExplorer &)> change;
        QStringList notes;   // afterwards
    } const cases[] = {
        {"its row deleted", [this](frmExplorer &w) { rowCommand(w, 3, false, QStringLiteral("2:3")); },
         {"r1", "r4", "r5"}},
        {"the rows reset",
         [this](frmExplorer &w) {
             shell.answers = {AnswerYes};
             QTest::mouseClick(w.cmdReset(0), Qt::LeftButton);
         },
         {""}},
    };
    for (const Case &c : cases) {
        for (const bool typed : {true, false}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(typed ? "an entry typed" : "an editor as it opened");
            const auto [first, second] = openTwice(5);
            if (typed) {
                typeNote(*first, 3, QStringLiteral("typed"));
            } else {
                activate(*first);
                clickCell(*first, 3, Note);
            }
            shell.messages.clear();
            c.change(*second);
            EXPECT_EQ(editor(*first), nullptr);
            EXPECT_EQ(notes(*log), c.notes);
            EXPECT_EQ(allRows(*first), allRows(*second));
            QStringList said;
            for (const FakeShell::Message &m : shell.messages)
                if (m.prompt != QStringLiteral("Are you sure?"))
                    said << m.prompt;
            EXPECT_EQ(said, typed ? QStringList{QStringLiteral("\"typed\", typed under \"Note\", is not stored: its row is "
                                                               "no longer in the calculator.")}
                                  : QStringList());
            windows.clear();
            host.windows.clear();
        }
    }
}

// A log without rows shows the row made from it in both windows; an entry
// typed into it in one window while the other edits it lands on the one row
// the log then holds.
TEST_F(TwoCalculatorsTest, BothWindowsShowOneRowMadeFromALogWithoutRows)
{
    const auto [first, second] = openTwice(0);
    ASSERT_EQ(sampleRows(*first), 1);
    activate(*first);
    clickCell(*first, 1, Leq);
    type(QStringLiteral("88"));
    typeNote(*second, 1, QStringLiteral("noted"));
    press(Qt::Key_Return);
    ASSERT_EQ(log->DoseLogIntervals.count(), 1);
    EXPECT_EQ(cell(*first, 1, Note), QStringLiteral("noted"));
    ASSERT_EQ(editor(*first), first->txtEd);
    EXPECT_EQ(first->txtEd->text(), QStringLiteral("88"));
    activate(*first);
    ASSERT_EQ(QApplication::focusWidget(), first->txtEd);
    press(Qt::Key_Return);
    ASSERT_EQ(log->DoseLogIntervals.count(), 1);
    EXPECT_EQ(log->DoseLogIntervals.item(1)->Note, QStringLiteral("noted"));
    EXPECT_EQ(cell(*second, 1, Leq), QStringLiteral("88.0"));
    EXPECT_EQ(allRows(*first), allRows(*second));
    EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.value(0).prompt.toStdString();
}

// The window's own Reset and File buttons store the entry being typed first, as
// every command does: one its cell refuses stops them, said, and stays.
TEST_F(TwoCalculatorsTest, ResetAndFileStoreTheEntryBeingTypedFirst)
{
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        const auto [first, second] = openTwice(3);
        (void)first;
        activate(*second);
        clickCell(*second, 2, Leq);
        type(QStringLiteral("9x"));
        shell.messages.clear();
        shell.answers = {AnswerYes};
        QTest::mouseClick(second->cmdReset(button), Qt::LeftButton);
        QStringList said;
        for (const FakeShell::Message &m : shell.messages)
            said << m.prompt;
        EXPECT_EQ(said, QStringList{QStringLiteral("\"9x\" is no value of \"Leq\". It stays in its cell, not stored: "
                                                   "correct it, or press Esc to drop it, and try again.")});
        EXPECT_EQ(notes(*log), QStringList({"r1", "r2", "r3"}));
        ASSERT_EQ(editor(*second), second->txtEd);
        EXPECT_EQ(second->txtEd->text(), QStringLiteral("9x"));
        windows.clear();
        host.windows.clear();
    }
}

// A log without rows, its made row deleted in the first window: both show no
// rows. The first then redraws its calculator alone (as a recalculation does),
// which makes the row anew: the second shows that row too, and what it does
// next lands on the rows it shows.
TEST_F(TwoCalculatorsTest, AnInsertInOneWindowAddsOnlyTheRowsItShows)
{
    struct Case {
        const char *what;
        std::function<void(frmExplorer &)> change;   // in the second window
        int logRows;                                 // the log's rows afterwards
        int shownRows;                               // both windows' rows afterwards
    } const cases[] = {
        {"a row inserted", [this](frmExplorer &w) { rowCommand(w, 1, true, QStringLiteral("1")); }, 2, 2},
        {"the made row deleted", [this](frmExplorer &w) { rowCommand(w, 1, false, QStringLiteral("1")); }, 0, 0},
        {"a note typed",
         [this](frmExplorer &w) {
             typeNote(w, 1, QStringLiteral("noted"));
             press(Qt::Key_Return);
         },
         1, 1},
        {"Reset",
         [this](frmExplorer &w) {
             shell.answers = {AnswerYes};
             QTest::mouseClick(w.cmdReset(0), Qt::LeftButton);
         },
         1, 1},
        {"File",
         [this](frmExplorer &w) {
             shell.answers = {AnswerYes};
             QTest::mouseClick(w.cmdReset(1), Qt::LeftButton);
         },
         0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto [first, second] = openTwice(0);
        rowCommand(*first, 1, false, QStringLiteral("1"));
        ASSERT_EQ(sampleRows(*first), 0);
        ASSERT_EQ(sampleRows(*second), 0);
        activate(*first);
        view(*first).ShowDoseCalcTab(DoseCalcView::ShowRows);
        ASSERT_EQ(sampleRows(*first), 1) << "a calculator without rows shows the row made from its log";
        EXPECT_EQ(allRows(*second), allRows(*first));

        c.change(*second);
        EXPECT_EQ(log->DoseLogIntervals.count(), c.logRows);
        EXPECT_EQ(sampleRows(*second), c.shownRows);
        EXPECT_EQ(allRows(*first), allRows(*second));
        for (const FakeShell::Message &m : shell.messages)
            EXPECT_EQ(m.prompt, QStringLiteral("Are you sure?"));
        windows.clear();
        host.windows.clear();
    }
}

} // namespace
