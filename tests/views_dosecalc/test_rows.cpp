// The exposure calculator's rows: deleting and inserting through the popup
// commands with their input boxes, the exposure time, the Reset and File
// buttons and the "Save to file?" box.

#include "DoseCalcTesting.h"

#include <QCheckBox>
#include <QPushButton>

using namespace dosecalctest;

namespace {

// Fixture that builds logs with known rows and checks the calculator grid against them. Each test
// either opens the calculator on a log itself or goes through the Explorer tree and tabs.
class DoseRowsTest : public DoseCalcTest {
protected:
    // A log with rows noted "r1" to "rN".
    std::shared_ptr<clsLog> numberedLog(int n)
    {
        auto log = newLog(0, QStringLiteral("bb"));
        // The new log's rows are cleared, so the log holds exactly the n numbered rows. Each row
        // has the same levels and a 10-minute duration, so tests can tell rows apart only by their
        // notes.
        log->DoseLogIntervals.clear();
        for (int i = 1; i <= n; ++i) {
            const QByteArray note = "r" + QByteArray::number(i);
            auto s = sample({85, 3, 80.0f, "00:10:00", note.constData()});
            log->DoseLogIntervals.add(s);
        }
        // Runs after every row is added, so the copy taken here holds all n rows.
        // ResetAndFileAskFirst expects the File button to bring back exactly these rows.
        log->CopyDoseLogSamples(false);
        return log;
    }

    // Turns row numbers into the notes numberedLog gives them, e.g. {1, 3} becomes "r1", "r3".
    static QStringList numbered(QList<int> rows)
    {
        QStringList out;
        for (int r : rows)
            out << QStringLiteral("r%1").arg(r);
        return out;
    }

    // The grid's notes and numbers agree with the log's rows.
    static void expectGridMatchesLog(const frmExplorer &w, const clsLog &log)
    {
        // Asserted rather than expected, so a short grid stops the check before the loop reads
        // rows the log lacks.
        ASSERT_EQ(sampleRows(w), log.DoseLogIntervals.count());
        for (int r = 1; r <= sampleRows(w); ++r) {
            EXPECT_EQ(cell(w, r, No), QString::number(r));
            // Grid rows and log items are both counted from 1, so grid row r must show the log's
            // item r.
            EXPECT_EQ(cell(w, r, Note), log.DoseLogIntervals.item(r)->Note) << "row " << r;
        }
        // The TOTALS row sits directly under the last sample row. With no sample rows it is grid
        // row 1.
        EXPECT_EQ(cell(w, sampleRows(w) + 1, Note), QStringLiteral("TOTALS:"));
    }
};

// Ranges include both ends, order and repeats do not matter ("3:5,15,4" deletes the same rows as
// "15,3:5"), and spaces around the colon are accepted.
TEST_F(DoseRowsTest, RowListsChooseTheRowsToDelete)
{
    QList<int> all;
    for (int i = 1; i <= 20; ++i)
        all << i;
    auto without = [&](QList<int> gone) {
        QList<int> left;
        for (int i : all)
            if (!gone.contains(i))
                left << i;
        return numbered(left);
    };
    struct Case {
        const char *answer;
        QStringList left;
    } const cases[] = {
        {"1:10,15", without({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15})},
        {"15,3:5", without({3, 4, 5, 15})},
        {"3:5,15,4", without({3, 4, 5, 15})},
        {"5:5", without({5})},
        {"1 : 3", without({1, 2, 3})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        gColFiles.clear();
        auto log = numberedLog(20);
        frmExplorer &w = openCalc(log);
        select(w, 7, Leq);
        shell.inputPrompts.clear();
        shell.inputs = {QString::fromUtf8(c.answer)};
        // The right click opens the popup menu. Its Delete command is then called directly.
        clickCell(w, 7, Leq, Qt::RightButton);   // the popup menu's command follows
        w.DeleteRows();
        EXPECT_EQ(notes(*log), c.left);
        expectGridMatchesLog(w, *log);
        ASSERT_EQ(shell.inputPrompts.size(), 1);
        EXPECT_EQ(shell.inputPrompts[0].prompt, QStringLiteral("Enter the row numbers to be deleted (e.g. 1:10,15)"));
        EXPECT_EQ(shell.inputPrompts[0].title, QStringLiteral("CorvexPro"));
        EXPECT_EQ(shell.inputDefaults[0], QStringLiteral("7")) << "the selected row";
        // No cell editor is left open after the rows are deleted.
        EXPECT_EQ(editor(w), nullptr);
    }
}

TEST_F(DoseRowsTest, AListThatIsNoRowListIsAskedForAgain)
{
    auto log = numberedLog(20);
    frmExplorer &w = openCalc(log);
    select(w, 2, Leq);
    // These include an empty list item, a three-part range, a reversed range, rows outside 1 to
    // 20, and numbers too big for the row count.
    const QStringList wrong{",5", "5,", "5,,6", "1:2:3", "3:1", "0", "1a", "21", "99999", "99999999999999999999"};
    shell.inputs = wrong;
    // An empty answer acts as Cancel and ends the loop of prompts.
    shell.inputs << QString();   // then Cancel
    w.DeleteRows();
    // One first prompt plus one repeat after each of the ten wrong answers makes 11 prompts.
    // Prompt i is the one shown after wrong answer i-1.
    ASSERT_EQ(shell.inputPrompts.size(), wrong.size() + 1);
    EXPECT_EQ(shell.inputPrompts[0].title, QStringLiteral("CorvexPro"));
    for (int i = 1; i < shell.inputPrompts.size(); ++i) {
        EXPECT_EQ(shell.inputPrompts[i].title, QStringLiteral("Selection error - please re-enter")) << qPrintable(wrong[i - 1]);
        // The default stays the selected row on every repeat.
        EXPECT_EQ(shell.inputDefaults[i], QStringLiteral("2"));
    }
    EXPECT_EQ(log->DoseLogIntervals.count(), 20) << "cancelled: nothing deleted";
    expectGridMatchesLog(w, *log);
}

TEST_F(DoseRowsTest, DeletingEveryRowLeavesTheTotalsOfNoRowsAndAnInsertStartsAfresh)
{
    auto log = numberedLog(3);
    frmExplorer &w = openCalc(log);
    select(w, 1, Leq);
    shell.inputs = {QStringLiteral("1:3")};
    w.DeleteRows();
    EXPECT_EQ(sampleRows(w), 0);
    EXPECT_EQ(log->DoseLogIntervals.count(), 0);
    EXPECT_EQ(cell(w, 1, Note), QStringLiteral("TOTALS:"));
    // With no rows, the total time is zero and the other totals are blank.
    EXPECT_EQ(totals(w), QStringList({"00:00:00", "", ""}));

    // With no sample row there is nothing to delete.
    shell.inputPrompts.clear();
    // A second delete finds no sample row and shows no box at all.
    w.DeleteRows();
    EXPECT_TRUE(shell.inputPrompts.isEmpty());

    // An insert into the empty calculator makes the default row, now.
    shell.inputs = {QStringLiteral("2")};
    w.InsertRows();
    ASSERT_EQ(sampleRows(w), 2);
    const QStringList made{"80", "3", "06/05/2024", "07:08:09", "", "90.0", "00:01:00", "63.2", "2.1", "Y"};
    EXPECT_EQ(row(w, 1, Cri, Inc), made);
    EXPECT_EQ(row(w, 2, Cri, Inc), made);
    EXPECT_EQ(cell(w, 2, No), QStringLiteral("2"));
    EXPECT_EQ(log->DoseLogIntervals.item(1)->Leq.CalcValue(), 90.0f);
    // The two identical rows sum to 00:02:00 and the doses add (2.1 + 2.1 = 4.2). The combined
    // level is 3.0 above each row's level (63.2 to 66.2).
    EXPECT_EQ(totals(w), QStringList({"00:02:00", "66.2", "4.2"}));
}

TEST_F(DoseRowsTest, InsertedRowsRepeatTheRowAboveWithoutItsNote)
{
    struct Case {
        const char *what;
        int selected;   // 6 is the TOTALS row of five rows
        const char *count;
        QStringList notes;
    } const cases[] = {
        {"three at row 4", 4, "3", {"r1", "r2", "r3", "", "", "", "r4", "r5"}},
        {"at row 1: copies of the first", 1, "2", {"", "", "r1", "r2", "r3", "r4", "r5"}},
        {"at the TOTALS row: copies of the last", 6, " 1 ", {"r1", "r2", "r3", "r4", "r5", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gColFiles.clear();
        auto log = numberedLog(5);
        int i = 0;
        // Every row is excluded and given a distinct Leq (91.0 to 95.0). Any included row or
        // nonzero total must therefore come from the inserted rows, and each copy's Leq shows
        // which row it came from.
        for (const auto &e : log->DoseLogIntervals) {
            e.item->IsIncluded = false;
            e.item->Leq.setValue(91.0f + float(i++));
        }
        frmExplorer &w = openCalc(log);
        // The TOTALS row is selected in its Note column; sample rows are selected in their Leq
        // column.
        select(w, c.selected, c.selected == 6 ? Note : Leq);
        shell.inputs = {QString::fromUtf8(c.count)};
        w.InsertRows();

        EXPECT_EQ(notes(*log), c.notes);
        expectGridMatchesLog(w, *log);
        const int first = c.selected;
        // The count is trimmed as the code under test is expected to trim it, so " 1 " means one
        // row.
        const int n = QString::fromUtf8(c.count).trimmed().toInt();
        // Row 1 has no row above, so its copies take the first row's 91.0. Otherwise the source is
        // the row just above the insert: for "three at row 4", row 3 keeps 93.0 and rows 4 to 6
        // must show 93.0.
        const QString source = c.selected == 1 ? QStringLiteral("91.0") : cell(w, first - 1, Leq);
        for (int r = first; r < first + n; ++r) {
            EXPECT_EQ(cell(w, r, Leq), source) << "row " << r;
            EXPECT_EQ(cell(w, r, Inc), QStringLiteral("Y"));
            EXPECT_TRUE(log->DoseLogIntervals.item(r)->IsIncluded);
        }
        EXPECT_EQ(w.grdDose->Row(), first) << "the first inserted row is selected";
        EXPECT_EQ(editor(w), nullptr);
        // The original rows are all excluded, so a nonzero total time proves the inserted rows are
        // included.
        EXPECT_NE(totals(w)[0], QStringLiteral("00:00:00")) << "the new rows count";
        EXPECT_EQ(shell.inputPrompts.last().prompt, QStringLiteral("Enter the row numbers to be inserted (1 to 100)"));
        EXPECT_EQ(shell.inputDefaults.last(), QStringLiteral("1"));
    }
}

TEST_F(DoseRowsTest, InsertCountsAreWholeNumbersFromOneToAHundred)
{
    auto log = numberedLog(1);
    frmExplorer &w = openCalc(log);
    select(w, 1, Leq);
    // Counts above 100, fractions, zero and text are refused. The final 100 is accepted.
    shell.inputs = {QStringLiteral("101"), QStringLiteral("1.5"), QStringLiteral("0"), QStringLiteral("abc"),
                    QStringLiteral("100")};
    w.InsertRows();
    ASSERT_EQ(shell.inputPrompts.size(), 5);
    EXPECT_EQ(shell.inputPrompts[0].title, QStringLiteral("CorvexPro"));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(shell.inputPrompts[i].title, QStringLiteral("Selection error - please re-enter"));
    // One original row plus 100 inserted rows gives 101.
    EXPECT_EQ(sampleRows(w), 101);
    expectGridMatchesLog(w, *log);

    // Cancel inserts nothing.
    shell.inputs.clear();
    // No answers left means the box is cancelled, so the row count stays at 101.
    w.InsertRows();
    EXPECT_EQ(sampleRows(w), 101);
}

TEST_F(DoseRowsTest, TheExposureTimeGoesToTheSelectedRowWithItsResults)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 5, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}, {80, 4, 70.0f, "00:30:00"}});
    frmExplorer &w = openCalc(log);
    select(w, 1, Note);
    w.SetLogExposureTime(7.5f);

    EXPECT_EQ(log->objLogOptions.ExposureTime, 7.5f);
    EXPECT_EQ(w.grdDose->Row(), 1) << "the row stays selected through the redraw";
    EXPECT_EQ(row(w, 1, ExpTime, Dose), QStringList({"07:30:00", "94.7", "187.5"}));
    EXPECT_EQ(log->DoseLogIntervals.item(1)->Duration.hh_mm_ss(), QStringLiteral("07:30:00"));
    // The total time is the new 07:30:00 plus the other two rows' 01:30:00 and 00:30:00.
    EXPECT_EQ(totals(w), QStringList({"09:30:00", "94.9", "226.1"}));
    EXPECT_EQ(editor(w), nullptr);

    // With the TOTALS row selected only the log's exposure time changes.
    select(w, 4, Note);
    w.SetLogExposureTime(2.0f);
    EXPECT_EQ(log->objLogOptions.ExposureTime, 2.0f);
    EXPECT_EQ(row(w, 1, ExpTime, Dose), QStringList({"07:30:00", "94.7", "187.5"}));
    EXPECT_EQ(totals(w), QStringList({"09:30:00", "94.9", "226.1"}));
}

TEST_F(DoseRowsTest, AGridLeftFromAnotherLogChangesNoRowOfTheOpenedOne)
{
    auto first = newLog(0, QStringLiteral("first"));
    giveRows(*first, {{90, 3, 95.0f, "06:00:00"}});
    auto second = newLog(0, QStringLiteral("second"));
    giveRows(*second, {{85, 3, 88.0f, "01:30:00"}});
    auto set = newDataSet(QStringLiteral("Meter"), QStringLiteral("S1"), {first, second});
    auto file = addFile(QStringLiteral("/d/two.xml"), {set});
    frmExplorer &w = activeWindow();
    click(w, keyOf(*first, *set, *file));
    clickTab(w, eTabExpCalc);
    select(w, 1, Note);
    // Leaving the calculator tab and opening the second log means the grid still shows the first
    // log's rows.
    clickTab(w, eTabCumulativeData);
    click(w, keyOf(*second, *set, *file));
    ASSERT_EQ(w.mObjLog(), second);

    w.SetLogExposureTime(4.0f);
    EXPECT_EQ(second->objLogOptions.ExposureTime, 4.0f);
    // The second log's row duration is untouched even though its exposure time changed.
    EXPECT_EQ(second->DoseLogIntervals.item(1)->Duration.hh_mm_ss(), QStringLiteral("01:30:00"));
    shell.inputs = {QStringLiteral("1")};
    w.DeleteRows();
    w.InsertRows();
    // Neither DeleteRows nor InsertRows shows a box, because the grid offers no row of the opened
    // log.
    EXPECT_TRUE(shell.inputPrompts.isEmpty()) << "no rows of this log are shown to choose from";
    EXPECT_EQ(second->DoseLogIntervals.count(), 1);
}

TEST_F(DoseRowsTest, ResetAndFileAskFirst)
{
    auto log = numberedLog(2);   // the rows the file held
    frmExplorer &w = openCalc(log);
    shell.inputs = {QStringLiteral("1")};
    select(w, 1, Leq);
    // Inserting a row first makes the log differ from the two rows the file held.
    w.InsertRows();
    ASSERT_EQ(notes(*log), QStringList({"", "r1", "r2"}));

    struct Step {
        int button;   // 0 Reset, 1 File
        qint16 answer;
        QStringList notes;
        const char *leq;   // the first row's Leq
    } const steps[] = {
        {0, AnswerNo, {"", "r1", "r2"}, "80.0"},
        {0, AnswerYes, {""}, "70.0"},        // one row of the whole log
        {1, AnswerNo, {""}, "70.0"},
        {1, AnswerYes, {"r1", "r2"}, "80.0"},   // the rows as the file held them
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(::testing::Message() << s.button << " " << s.answer);
        shell.messages.clear();
        shell.answers = {s.answer};
        QTest::mouseClick(w.cmdReset(s.button), Qt::LeftButton);
        ASSERT_EQ(shell.messages.size(), 1);
        EXPECT_EQ(shell.messages[0].prompt, QStringLiteral("Are you sure?"));
        EXPECT_EQ(shell.messages[0].style, MsgYesNo + MsgQuestion);
        EXPECT_EQ(shell.messages[0].title, QStringLiteral("CorvexPro"));
        EXPECT_EQ(notes(*log), s.notes);
        expectGridMatchesLog(w, *log);
        EXPECT_EQ(cell(w, 1, Leq), QLatin1String(s.leq));
    }
    // Reset replaced the rows, but the file's two rows survive it, which is why the File step
    // could restore them.
    EXPECT_EQ(log->KeepDoseLogIntervals.count(), 2) << "the file's rows are still kept";
}

TEST_F(DoseRowsTest, SaveToFileFollowsTheBoxAndTheOpenedLog)
{
    auto first = newLog(0, QStringLiteral("first"));
    auto second = newLog(0, QStringLiteral("second"));
    second->SaveDoseCalc = true;
    auto set = newDataSet(QStringLiteral("Meter"), QStringLiteral("S1"), {first, second});
    auto file = addFile(QStringLiteral("/d/two.xml"), {set});
    frmExplorer &w = activeWindow();
    click(w, keyOf(*first, *set, *file));
    clickTab(w, eTabExpCalc);
    // The box is shown on the calculator tab, unchecked for a log whose SaveDoseCalc is false.
    ASSERT_TRUE(w.chkSave->isVisible());
    EXPECT_FALSE(w.chkSave->isChecked());
    QTest::mouseClick(w.chkSave, Qt::LeftButton);
    EXPECT_TRUE(first->SaveDoseCalc);
    click(w, keyOf(*second, *set, *file));
    // The box follows each opened log's own SaveDoseCalc. Clicking it changes only that log, so
    // the first log keeps its true.
    EXPECT_TRUE(w.chkSave->isChecked());
    QTest::mouseClick(w.chkSave, Qt::LeftButton);
    EXPECT_FALSE(second->SaveDoseCalc);
    EXPECT_TRUE(first->SaveDoseCalc);
    click(w, keyOf(*first, *set, *file));
    EXPECT_TRUE(w.chkSave->isChecked());
}

} // namespace
