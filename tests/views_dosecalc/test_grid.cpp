// The exposure calculator's grid: its rows and totals, the "Inc" mark, editing
// in place with the keys of its editors, and a log dropped from the tree.

#include "DoseCalcTesting.h"

#include "NodeDrag.h"
#include "WorkerThread.h"
#include "basDoseCells.h"
#include "basNumbers.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

using namespace dosecalctest;

namespace {

class DoseGridTest : public DoseCalcTest {};

TEST_F(DoseGridTest, RowsShowTheirResultsAndTheTotalsOfTheIncludedRows)
{
    struct Case {
        const char *what;
        std::initializer_list<Row> rows;
        QList<QStringList> results;   // LEP,d and Dose % of each row
        QStringList totals;
    } const cases[] = {
        {"three criteria",
         {{90, 5, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}, {80, 4, 70.0f, "00:30:00"}},
         {{"93.8", "150.0"}, {"80.7", "37.5"}, {"58.0", "1.1"}},
         {"08:00:00", "94.0", "188.6"}},
        {"one criterion",
         {{85, 3, 90.0f, "04:00:00"}, {85, 3, 85.0f, "02:00:00"}, {85, 3, 80.0f, "02:00:00"}},
         {{"87.0", "158.7"}, {"79.0", "25.0"}, {"74.0", "7.9"}},
         {"08:00:00", "87.8", "191.6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto log = newLog(0, QStringLiteral("bb"));
        giveRows(*log, c.rows);
        frmExplorer &w = openCalc(log);
        ASSERT_EQ(sampleRows(w), 3);
        for (int r = 1; r <= 3; ++r) {
            EXPECT_EQ(cell(w, r, No), QString::number(r));
            EXPECT_EQ(row(w, r, Lepd, Dose), c.results[r - 1]) << "row " << r;
            EXPECT_EQ(cell(w, r, Inc), QStringLiteral("Y"));
            EXPECT_EQ(w.grdDose->RowHeight(r), 315);
        }
        EXPECT_EQ(cell(w, 1, Date), QStringLiteral("04/03/2024"));
        EXPECT_EQ(cell(w, 1, Time), QStringLiteral("09:00:00"));
        EXPECT_EQ(cell(w, 4, Note), QStringLiteral("TOTALS:"));
        EXPECT_EQ(cell(w, 4, Leq), QString());
        EXPECT_EQ(totals(w), c.totals);
    }
}

TEST_F(DoseGridTest, ALogWithoutRowsShowsOneRowOfTheWholeLog)
{
    auto log = newLog(0, QStringLiteral("bb"));   // starts 01/03/2024 08:00:00, Leq 70.0, 90 dB and 3 dB
    // Its dose over the exposure time worked out, as the log shows it.
    log->RecalcValues(0);
    frmExplorer &w = openCalc(log);

    const QStringList headings{"No.", "Criterion", "Exch Rate", "Date", "Time", "Note", "Leq", "Exp Time", "LEP,d",
                               "Dose %", "Inc"};
    EXPECT_EQ(row(w, 0), headings);
    for (int c = No; c <= Inc; ++c) {
        const QColor expected = c == Lepd || c == Dose ? QColor(185, 228, 255) : QColor();
        EXPECT_EQ(w.grdDose->CellBackColorAt(0, c), expected) << c;
        EXPECT_FALSE(w.grdDose->CellBackColorAt(1, c).isValid()) << c;
        EXPECT_EQ(w.grdDose->ColAlignment(c), Qt::AlignCenter) << c;
    }
    EXPECT_NEAR(w.grdDose->ColWidth(No), 1750, 15) << "to the pixel";

    ASSERT_EQ(sampleRows(w), 1);
    EXPECT_EQ(row(w, 1), QStringList({"1", "90", "3", "01/03/2024", "08:00:00", "", "70.0", "08:00:00", "70.0", "1.0",
                                      "Y"}));
    // The row is made to show the log: the log holds no row of it, and is not
    // edited, until the user edits the rows.
    EXPECT_TRUE(log->DoseLogIntervals.isEmpty());
    EXPECT_FALSE(log->IsEdited());
    EXPECT_EQ(totals(w), QStringList({"08:00:00", "70.0", "1.0"}));
}

TEST_F(DoseGridTest, OneClickOnAnIncCellTogglesItOnceAndKeysOntoItToggleNothing)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 5, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}, {80, 4, 70.0f, "00:30:00"}});
    frmExplorer &w = openCalc(log);
    select(w, 1, Leq);

    // A click that moves onto the cell.
    clickCell(w, 3, Inc);
    EXPECT_EQ(cell(w, 3, Inc), QStringLiteral("N"));
    EXPECT_FALSE(log->DoseLogIntervals.item(3)->IsIncluded);
    EXPECT_EQ(row(w, 3, Lepd, Dose), QStringList({"58.0", "1.1"})) << "the row's own results stay";
    EXPECT_EQ(totals(w), QStringList({"07:30:00", "94.0", "187.5"}));
    EXPECT_EQ(editor(w), nullptr);

    // A click on the current cell.
    clickCell(w, 3, Inc);
    EXPECT_EQ(cell(w, 3, Inc), QStringLiteral("Y"));
    EXPECT_EQ(totals(w), QStringList({"08:00:00", "94.0", "188.6"}));

    // Arrows onto the cell toggle nothing; typing into it edits.
    clickCell(w, 2, ExpTime);
    ASSERT_EQ(editor(w), w.txtEd);
    press(Qt::Key_Right);   // the caret is at the end: on to LEP,d
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(w.grdDose->Col(), int(Inc));
    EXPECT_EQ(cell(w, 2, Inc), QStringLiteral("Y"));
    type(QStringLiteral("n"));
    ASSERT_EQ(editor(w), w.txtEd);
    EXPECT_EQ(editorText(w), QStringLiteral("n"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 2, Inc), QStringLiteral("N"));
    EXPECT_FALSE(log->DoseLogIntervals.item(2)->IsIncluded);
    EXPECT_EQ(totals(w), QStringList({"06:30:00", "93.8", "151.1"}));
    type(QStringLiteral("x"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 2, Inc), QStringLiteral("N")) << "neither Y nor N: dropped";
}

TEST_F(DoseGridTest, EntriesAreCheckedAndStoredInTheCellAndTheSample)
{
    struct Case {
        const char *what;
        int col;
        const char *keys;
        Qt::Key leave;          // Enter, Esc, or Down (a move to the next row)
        const char *cell;       // the cell afterwards
        bool resultsChange;     // LEP,d and Dose % of the row change
    } const cases[] = {
        {"criterion 8 is none", Cri, "8", Qt::Key_Return, "90", false},
        {"criterion 85", Cri, "85", Qt::Key_Return, "85", true},
        {"criterion 85x stores its number", Cri, "85x", Qt::Key_Return, "85", true},
        {"criterion dropped by Esc", Cri, "85", Qt::Key_Escape, "90", false},
        {"exchange rate", Ex, "5", Qt::Key_Return, "5", true},
        {"exchange rate 6 is none", Ex, "6", Qt::Key_Return, "3", false},
        {"date", Date, "5/3/2024", Qt::Key_Return, "05/03/2024", false},
        {"time", Time, "9:05", Qt::Key_Down, "09:05:00", false},
        {"time of day ends before 24:00:00", Time, "24:00:00", Qt::Key_Return, "09:00:00", false},
        {"exposure time of a whole day", ExpTime, "24:00:00", Qt::Key_Return, "24:00:00", true},
        {"note", Note, "  Press shop ", Qt::Key_Down, "Press shop", false},
        {"Leq rounded", Leq, "92.46", Qt::Key_Return, "92.5", true},
        {"Leq beyond a level", Leq, "1E+40", Qt::Key_Return, "95.0", false},
        {"Leq not a number", Leq, "9x", Qt::Key_Return, "95.0", false},
    };
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}});
    frmExplorer &w = openCalc(log);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}});
        view(w).ShowDoseCalcTab(DoseCalcView::ShowRows);
        clsDoseLogSample &sample = *log->DoseLogIntervals.item(1);
        const QStringList before = row(w, 1, Lepd, Dose);
        const QStringList totalsBefore = totals(w);

        select(w, 1, c.col);
        type(QString::fromUtf8(c.keys).left(1));
        ASSERT_NE(editor(w), nullptr);
        EXPECT_EQ(editor(w), c.col == Cri || c.col == Ex ? static_cast<QWidget *>(w.cboEd) : w.txtEd);
        EXPECT_EQ(editorText(w), QString::fromUtf8(c.keys).left(1)) << "the typed key replaces the cell";
        type(QString::fromUtf8(c.keys).mid(1));
        press(c.leave);

        EXPECT_EQ(cell(w, 1, c.col), QLatin1String(c.cell));
        EXPECT_EQ(sample.getLine(1).split(QLatin1Char('\t')).at(c.col), QLatin1String(c.cell))
            << "the sample holds what the cell shows";
        EXPECT_EQ(row(w, 1, Lepd, Dose) != before, c.resultsChange);
        EXPECT_EQ(totals(w) != totalsBefore, c.resultsChange);
        if (c.resultsChange) {
            EXPECT_EQ(row(w, 1, Lepd, Dose),
                      QStringList({sample.getLex().Format(true, true), sample.getDose().Format(true, true)}));
        }
        if (c.leave == Qt::Key_Down) {
            EXPECT_EQ(w.grdDose->Row(), 2);
            EXPECT_EQ(editorText(w), cell(w, 2, c.col)) << "the cell below is being edited";
            press(Qt::Key_Escape);
        }
        EXPECT_EQ(editor(w), nullptr);
    }
}

// The editor opens holding the cell's text selected: typing replaces it, End or
// a click into the editor edits at its end. It takes no more characters than
// its cell: a key typed past them is not taken, so what the editor shows is
// what is stored, and nothing typed is thrown away after.
TEST_F(DoseGridTest, TheEditorHoldsTheCellsTextSelectedAndTakesNoMoreThanItsCell)
{
    enum Start { Typing, End, ClickAtTheEnd };
    struct Case {
        const char *what;
        int col;
        Start start;
        const char *keys;
        const char *shown;   // what the editor holds before Enter
        const char *cell;    // afterwards
    } const cases[] = {
        {"a Leq typed over", Leq, Typing, "92.5", "92.5", "92.5"},
        {"a Leq edited at its end", Leq, End, "\b5", "78.5", "78.5"},
        {"a Leq edited after a click at its end", Leq, ClickAtTheEnd, "\b5", "78.5", "78.5"},
        {"a criterion typed over", Cri, Typing, "85", "85", "85"},
        {"an exposure time typed over", ExpTime, Typing, "2:30:00", "2:30:00", "02:30:00"},
        {"a note typed over", Note, Typing, "Yard", "Yard", "Yard"},
        {"a Leq typed past its cell", Leq, Typing, "100.25", "100.2", "100.2"},
        {"a time typed past its cell", Time, End, "5", "09:00:00", "09:00:00"},
        {"an exposure time typed past its cell", ExpTime, Typing, "12:30:005", "12:30:00", "12:30:00"},
        {"a date typed past its cell", Date, Typing, "05/03/20245", "05/03/2024", "05/03/2024"},
    };
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 78.9f, "06:00:00", "Press shop"}});
    frmExplorer &w = openCalc(log);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        giveRows(*log, {{90, 3, 78.9f, "06:00:00", "Press shop"}});
        view(w).ShowDoseCalcTab(DoseCalcView::ShowRows);
        shell.messages.clear();
        const QString before = cell(w, 1, c.col);
        clickCell(w, 1, c.col);
        ASSERT_NE(editor(w), nullptr);
        QLineEdit *line = editor(w) == w.cboEd ? w.cboEd->lineEdit() : w.txtEd;
        EXPECT_EQ(line->text(), before);
        EXPECT_EQ(line->selectedText(), before) << "the cell's text is selected";
        if (c.start == End) {
            press(Qt::Key_End);
        } else if (c.start == ClickAtTheEnd) {
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 2, line->height() / 2));
        }
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(line->text(), QLatin1String(c.shown));
        press(Qt::Key_Return);
        EXPECT_EQ(editor(w), nullptr);
        EXPECT_EQ(cell(w, 1, c.col), QLatin1String(c.cell));
        EXPECT_EQ(log->DoseLogIntervals.item(1)->getLine(1).split(QLatin1Char('\t')).at(c.col), QLatin1String(c.cell))
            << "the row holds what the cell shows";
        EXPECT_TRUE(shell.messages.isEmpty()) << shell.messages.value(0).prompt.toStdString();
    }
}

// Each text editor takes as many characters as its column's cells hold; the
// combo boxes of the criterion and the exchange rate take an entry of any
// length, whose leading number is read.
TEST_F(DoseGridTest, EachEditorTakesTheLengthOfItsColumn)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 78.9f, "06:00:00", "Press shop"}, {85, 3, 88.0f, "01:30:00"}});
    frmExplorer &w = openCalc(log);
    for (const int c : {int(Date), int(Time), int(Note), int(Leq), int(ExpTime)}) {
        SCOPED_TRACE(c);
        clickCell(w, 1, c);
        ASSERT_EQ(editor(w), w.txtEd);
        EXPECT_EQ(w.txtEd->maxLength(), GetDoseCellMaxLength(1, c, w.grdDose->Rows()));
        press(Qt::Key_Escape);
    }
    // The "Inc" mark, typed into: one character.
    clickCell(w, 1, ExpTime);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Right);
    ASSERT_EQ(w.grdDose->Col(), int(Inc));
    type(QStringLiteral("ny"));
    ASSERT_EQ(editor(w), w.txtEd);
    EXPECT_EQ(w.txtEd->maxLength(), 1);
    EXPECT_EQ(editorText(w), QStringLiteral("n"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 1, Inc), QStringLiteral("N"));
    EXPECT_FALSE(log->DoseLogIntervals.item(1)->IsIncluded);

    // A criterion typed on past two characters.
    select(w, 2, Cri);
    type(QStringLiteral("90 dB"));
    ASSERT_EQ(editor(w), w.cboEd);
    EXPECT_EQ(editorText(w), QStringLiteral("90 dB"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 2, Cri), QStringLiteral("90"));
    EXPECT_TRUE(shell.messages.isEmpty());
}

// The criterion's and the exchange rate's combo boxes complete nothing: what is
// typed into them is what they hold, and an entry that is no value of the
// column is dropped as the cell is left.
TEST_F(DoseGridTest, TheComboBoxesCompleteNothing)
{
    struct Case {
        const char *what;
        int col;
        const char *keys;   // typed into the editor opened by a click
        Qt::Key leave;
        const char *cell;      // afterwards
        bool resultsChange;    // the row's LEP,d and Dose %
    } const cases[] = {
        {"8, left with Enter", Cri, "8", Qt::Key_Return, "90", false},
        {"8, left with Tab", Cri, "8", Qt::Key_Tab, "90", false},
        {"7, left with Enter", Cri, "7", Qt::Key_Return, "90", false},
        {"8 and 5, Enter", Cri, "85", Qt::Key_Return, "85", true},
        {"an exchange rate", Ex, "5", Qt::Key_Return, "5", true},
        {"an exchange rate of none", Ex, "6", Qt::Key_Return, "3", false},
    };
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}});
    frmExplorer &w = openCalc(log);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        giveRows(*log, {{90, 3, 95.0f, "06:00:00"}});
        view(w).ShowDoseCalcTab(DoseCalcView::ShowRows);
        const QStringList results = row(w, 1, Lepd, Dose);
        clickCell(w, 1, c.col);
        ASSERT_EQ(editor(w), w.cboEd);
        EXPECT_EQ(w.cboEd->completer(), nullptr);
        type(QString::fromUtf8(c.keys));
        EXPECT_EQ(editorText(w), QLatin1String(c.keys)) << "nothing completed";
        EXPECT_EQ(w.cboEd->lineEdit()->selectedText(), QString());
        press(c.leave);
        EXPECT_EQ(editor(w), nullptr);
        EXPECT_EQ(cell(w, 1, c.col), QLatin1String(c.cell));
        EXPECT_EQ(log->DoseLogIntervals.item(1)->getLine(1).split(QLatin1Char('\t')).at(c.col), QLatin1String(c.cell));
        EXPECT_EQ(row(w, 1, Lepd, Dose) != results, c.resultsChange);
    }
}

// A note's cell shows it cut to a bounded length, with a mark; its editor holds
// it whole. A note read from a file may be longer than a typed one can be: its
// editor takes as many characters as the note has, so nothing of it is cut and
// it can be shortened, never lengthened.
TEST_F(DoseGridTest, ALongNoteIsEditedWhole)
{
    const struct {
        const char *what;
        int length;          // of the note the row holds
        const char *keys;    // typed at the editor's end
        int maxLength;       // the editor's
        int kept;            // characters of the note kept
        const char *added;   // what the note holds after them
    } cases[] = {
        {"a note the cell shows cut, edited at its end", 230, "X", 256, 230, "X"},
        {"a note as long as a typed one may be", 256, "X", 256, 256, ""},
        {"a longer note, left as it opened", 300, "", 300, 300, ""},
        {"a longer note, a character typed at its end", 300, "X", 300, 300, ""},
        {"a longer note, its last character typed over", 300, "\bY", 300, 299, "Y"},
    };
    auto log = newLog(0, QStringLiteral("bb"));
    frmExplorer &w = openCalc(log);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString note;
        for (int i = 0; note.size() < c.length; ++i)
            note += QString::number(i % 10);
        giveRows(*log, {{90, 3, 78.9f, "06:00:00", "x"}});
        log->DoseLogIntervals.item(1)->Note = note;
        view(w).ShowDoseCalcTab(DoseCalcView::ShowRows);
        shell.messages.clear();
        ASSERT_NE(cell(w, 1, Note), note) << "the cell shows the note cut";
        clickCell(w, 1, Note);
        ASSERT_NE(editor(w), nullptr);
        EXPECT_EQ(w.txtEd->text(), note);
        EXPECT_EQ(w.txtEd->maxLength(), c.maxLength);
        press(Qt::Key_End);
        type(QString::fromUtf8(c.keys));
        press(Qt::Key_Return);
        EXPECT_EQ(log->DoseLogIntervals.item(1)->Note, note.left(c.kept) + QString::fromUtf8(c.added));
        EXPECT_TRUE(shell.messages.isEmpty());
    }
}

TEST_F(DoseGridTest, DatesAreReadDayFirstUnderAMonthFirstLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}});
    frmExplorer &w = openCalc(log);

    select(w, 1, Date);
    type(QStringLiteral("5/3/2024"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 1, Date), QStringLiteral("05/03/2024"));
    const clsDate &date = log->DoseLogIntervals.item(1)->SampleDate;
    EXPECT_EQ(date.Day, 5);
    EXPECT_EQ(date.Month, 3);

    // Entering and leaving the cell keeps it.
    clickCell(w, 1, Date);
    EXPECT_EQ(editorText(w), QStringLiteral("05/03/2024"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 1, Date), QStringLiteral("05/03/2024"));
    EXPECT_EQ(date.Day, 5);
    EXPECT_EQ(date.Month, 3);
    QLocale::setDefault(saved);
}

TEST_F(DoseGridTest, ComputedAndTotalsCellsOpenNoEditor)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}});
    frmExplorer &w = openCalc(log);
    const struct {
        int row, col;
    } cells[] = {{1, No}, {1, Lepd}, {1, Dose}, {2, Note}, {2, ExpTime}, {2, Inc}};
    for (const auto &c : cells) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.col);
        clickCell(w, c.row, c.col);
        EXPECT_EQ(editor(w), nullptr);
        type(QStringLiteral("7"));
        EXPECT_EQ(editor(w), nullptr);
    }
    EXPECT_EQ(cell(w, 2, Inc), QString());
    EXPECT_EQ(row(w, 1), QStringList({"1", "90", "3", "04/03/2024", "09:00:00", "", "95.0", "06:00:00", "93.8",
                                      "238.1", "Y"}));
}

TEST_F(DoseGridTest, EditorKeysMoveLikeASpreadsheet)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 4, 88.0f, "01:30:00"}});
    frmExplorer &w = openCalc(log);
    FlexGrid *g = w.grdDose;

    // Delete types no character (some keyboards report it as DEL), so it opens nothing.
    select(w, 1, Leq);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QCoreApplication::sendEvent(g, &del);
    EXPECT_EQ(editor(w), nullptr);
    EXPECT_EQ(cell(w, 1, Leq), QStringLiteral("95.0"));

    // Up stops at the first row; Down goes on to the TOTALS row, which opens nothing.
    clickCell(w, 1, Leq);
    press(Qt::Key_Up);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(editor(w), nullptr);
    clickCell(w, 1, Leq);
    press(Qt::Key_Down);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(editorText(w), QStringLiteral("88.0"));
    press(Qt::Key_Down);
    EXPECT_EQ(g->Row(), 3);
    EXPECT_EQ(editor(w), nullptr);

    // Left moves on only from the start of the text, Right only from its end.
    clickCell(w, 2, Date);
    press(Qt::Key_Left);
    EXPECT_EQ(g->Col(), int(Date)) << "the caret moved within the text";
    w.txtEd->setCursorPosition(0);
    press(Qt::Key_Left);
    EXPECT_EQ(g->Col(), int(Ex));
    ASSERT_EQ(editor(w), w.cboEd);
    EXPECT_EQ(editorText(w), QStringLiteral("4"));
    EXPECT_EQ(w.cboEd->count(), 3);
    press(Qt::Key_Right);
    EXPECT_EQ(g->Col(), int(Date));
    EXPECT_EQ(editor(w), w.txtEd);

    // In the combo box Up and Down choose from its list; the row stays.
    clickCell(w, 1, Cri);
    ASSERT_EQ(editor(w), w.cboEd);
    EXPECT_EQ(w.cboEd->count(), 4);
    press(Qt::Key_Down);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(editor(w), w.cboEd);
    press(Qt::Key_Return);
    EXPECT_NE(cell(w, 1, Cri), QStringLiteral("90"));
    EXPECT_EQ(QString::number(log->DoseLogIntervals.item(1)->Criterion), cell(w, 1, Cri));
    EXPECT_EQ(w.cboEd->count(), 4) << "Enter adds nothing to the list";
}

// Tab leaves the calculator for the window's next control, Shift+Tab for the
// one before it (the "File" button), Ctrl with either likewise, from the grid
// and from an entry, which is stored; the arrow keys stay within the grid. The
// intervals table lets Tab go on too.
TEST_F(DoseGridTest, TabLeavesTheGridForTheNextControl)
{
    auto log = newLog(0, QStringLiteral("bb"), 5);
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 4, 88.0f, "01:30:00"}});
    frmExplorer &w = openCalc(log);
    struct Case {
        const char *what;
        bool entry;   // an entry is being typed
        Qt::Key key;
        Qt::KeyboardModifiers keys;
        bool back;    // to the control before the grid
    } const cases[] = {
        {"Tab from the grid", false, Qt::Key_Tab, Qt::NoModifier, false},
        {"Shift+Tab from the grid", false, Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Ctrl+Tab from the grid", false, Qt::Key_Tab, Qt::ControlModifier, false},
        {"Ctrl+Shift+Tab from the grid", false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, true},
        {"Tab from an entry", true, Qt::Key_Tab, Qt::NoModifier, false},
        {"Shift+Tab from an entry", true, Qt::Key_Backtab, Qt::ShiftModifier, true},
        {"Ctrl+Tab from an entry", true, Qt::Key_Tab, Qt::ControlModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 4, 88.0f, "01:30:00"}});
        view(w).ShowDoseCalcTab(DoseCalcView::ShowRows);
        select(w, 1, Leq);
        ASSERT_EQ(QApplication::focusWidget(), w.grdDose);
        if (c.entry) {
            type(QStringLiteral("2"));
            ASSERT_EQ(editor(w), w.txtEd);
        }
        QTest::keyClick(QApplication::focusWidget(), c.key, c.keys);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_FALSE(focus == w.grdDose || w.grdDose->isAncestorOf(focus) || focus == w.txtEd || focus == w.cboEd)
            << "the focus stayed on the calculator";
        EXPECT_EQ(editor(w), nullptr);
        EXPECT_EQ(w.grdDose->Row(), 1);
        EXPECT_EQ(w.grdDose->Col(), int(Leq));
        if (c.back)
            EXPECT_EQ(focus, w.cmdReset(1));
        if (c.entry) {
            EXPECT_EQ(cell(w, 1, Leq), QStringLiteral("2.0")) << "the entry was stored";
            EXPECT_EQ(log->DoseLogIntervals.item(1)->getLine(1).split(QLatin1Char('\t')).at(Leq), QStringLiteral("2.0"));
        }
    }

    clickTab(w, eTabIntervalsTable);
    w.grdTable->setFocus();
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.grdTable);
}

TEST_F(DoseGridTest, EditorsLieExactlyOverTheirCell)
{
    auto log = newLog(0, QStringLiteral("bb"));
    log->DoseLogIntervals.clear();
    for (int i = 0; i < 40; ++i)
        log->DoseLogIntervals.add(sample({85, 3, 80.0f + float(i % 10), "00:10:00"}));
    frmExplorer &w = openCalc(log);
    FlexGrid *g = w.grdDose;
    // The cell inside its grid lines.
    auto inner = [&](int r, int c) { return cellRect(w, r, c); };

    for (int c : {int(Cri), int(Note)}) {
        clickCell(w, 3, c);
        QWidget *e = editor(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->parentWidget(), g->viewport());
        EXPECT_EQ(e->geometry(), inner(3, c));
        EXPECT_EQ(e->font(), g->font());
    }
    // Scrolling takes the editor along with its cell.
    g->verticalScrollBar()->setValue(2);
    EXPECT_EQ(editor(w)->geometry(), inner(3, Note));
    // A cell further down is brought into view first.
    press(Qt::Key_Escape);
    clickCell(w, 38, Leq);
    ASSERT_EQ(editor(w), w.txtEd);
    EXPECT_EQ(w.txtEd->geometry(), inner(38, Leq));
    EXPECT_TRUE(g->viewport()->rect().contains(w.txtEd->geometry()));
}

// A right-click makes the cell clicked the current one, without an editor, the
// entry being typed stored first, and shows the tab's popup.
TEST_F(DoseGridTest, TheRightButtonChoosesTheCellClickedAndShowsTheTabsPopup)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}});
    frmExplorer &w = openCalc(log);
    clickCell(w, 1, Leq);
    w.txtEd->selectAll();
    type(QStringLiteral("80"));
    clickCell(w, 2, Note, Qt::RightButton);
    EXPECT_EQ(host.tabPopups, 1);
    EXPECT_EQ(w.grdDose->Row(), 2);
    EXPECT_EQ(w.grdDose->Col(), int(Note));
    EXPECT_EQ(editor(w), nullptr);
    EXPECT_EQ(cell(w, 1, Leq), QStringLiteral("80.0"));
    EXPECT_EQ(log->DoseLogIntervals.item(1)->getLine(1).split(QLatin1Char('\t')).at(Leq), QStringLiteral("80.0"));
    EXPECT_TRUE(shell.messages.isEmpty());
}

// The popup's row commands act on the row right-clicked, on a calculator just
// shown too, where no cell has been clicked yet.
TEST_F(DoseGridTest, ThePopupsRowCommandsActOnTheRowRightClicked)
{
    struct Case {
        const char *what;
        int row;                 // right-clicked
        bool insert;             // Insert Row(s), else Delete Row(s)
        const char *proposed;    // what the command's box proposes
        const char *answer;
        QStringList notes;       // the rows' notes afterwards
    } const cases[] = {
        {"insert at the second row", 2, true, "1", "1", {"a", "", "b", "c"}},
        {"delete the third row", 3, false, "3", "3", {"a", "b"}},
        {"insert on the TOTALS row", 4, true, "1", "2", {"a", "b", "c", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        windows.clear();
        host.windows.clear();
        shell.inputDefaults.clear();
        auto log = newLog(0, QStringLiteral("bb"));
        giveRows(*log, {{90, 3, 95.0f, "06:00:00", "a"}, {85, 3, 88.0f, "01:30:00", "b"},
                        {80, 3, 70.0f, "00:30:00", "c"}});
        frmExplorer &w = openCalc(log);
        host.onTabPopup = [&w, &c] { c.insert ? w.InsertRows() : w.DeleteRows(); };
        shell.inputs = {QString::fromLatin1(c.answer)};
        clickCell(w, c.row, No, Qt::RightButton);
        host.onTabPopup = nullptr;
        EXPECT_EQ(shell.inputDefaults, QStringList{QString::fromLatin1(c.proposed)});
        EXPECT_EQ(notes(*log), c.notes);
        EXPECT_EQ(sampleRows(w), c.notes.size());
    }
}

// A drag from the tree over the grid and its drop, as the platform delivers
// them: the drop goes to the widget that took the drag when it came in.
struct Dragged {
    explicit Dragged(const QString &key) { SetNodeDragData(data, key); }
    bool over(FlexGrid *g)
    {
        const QPoint at = g->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(g->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(g->viewport(), &move);
        return enter.isAccepted() && move.isAccepted();
    }
    bool drop(FlexGrid *g)
    {
        QDropEvent drop(QPointF(g->viewport()->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(g->viewport(), &drop);
        return drop.isAccepted();
    }
    QMimeData data;
};

// A redraw of the rows (the log's recalculation answering, a log dropped on the
// grid) keeps the entry being typed in its editor: the keys typed on go on
// with it.
TEST_F(DoseGridTest, ARedrawOfTheRowsKeepsTheEntryBeingTyped)
{
    auto other = newLog(0, QStringLiteral("other"));
    auto set = newDataSet(QStringLiteral("Other"), QStringLiteral("S2"), {other});
    auto file = addFile(QStringLiteral("/d/other.xml"), {set});
    struct Case {
        const char *what;
        std::function<void(frmExplorer &, clsLog &)> redraw;
        int rows;   // sample rows afterwards
    } const cases[] = {
        {"the log recalculated", [](frmExplorer &, clsLog &log) { log.RecalcValues(0); }, 2},
        {"a log dropped on the grid",
         [&](frmExplorer &w, clsLog &) {
             Dragged logNode(keyOf(*other, *set, *file));
             ASSERT_TRUE(logNode.over(w.grdDose));
             ASSERT_TRUE(logNode.drop(w.grdDose));
         },
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto log = newLog(0, QStringLiteral("bb"));
        giveRows(*log, {{90, 3, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}});
        frmExplorer &w = openCalc(log);
        select(w, 2, Leq);
        type(QStringLiteral("9"));
        ASSERT_EQ(editorText(w), QStringLiteral("9"));
        c.redraw(w, *log);
        ASSERT_EQ(sampleRows(w), c.rows);
        EXPECT_EQ(editor(w), w.txtEd);
        EXPECT_EQ(editorText(w), QStringLiteral("9"));
        type(QStringLiteral("2.5"));
        press(Qt::Key_Return);
        EXPECT_EQ(cell(w, 2, Leq), QStringLiteral("92.5"));
        EXPECT_EQ(log->DoseLogIntervals.item(2)->getLine(2).split(QLatin1Char('\t')).at(Leq), QStringLiteral("92.5"));
        windows.clear();
        host.windows.clear();
    }
}

// An editor left as it opened holds no entry: a redraw that changes its cell
// shows the cell's new text, and leaving it stores nothing, so the log's own
// row goes on following the log.
TEST_F(DoseGridTest, AnEditorLeftAsItOpenedShowsItsCellAsARedrawLeavesIt)
{
    auto log = newLog(0, QStringLiteral("bb"));
    frmExplorer &w = openCalc(log);
    clickCell(w, 1, ExpTime);
    ASSERT_EQ(editor(w), w.txtEd);
    ASSERT_EQ(editorText(w), cell(w, 1, ExpTime));
    log->objLogOptions.ExposureTime = 4.5f;
    log->RecalcValues(0);
    ASSERT_EQ(cell(w, 1, ExpTime), QStringLiteral("04:30:00"));
    EXPECT_EQ(editorText(w), QStringLiteral("04:30:00"));
    press(Qt::Key_Return);
    EXPECT_EQ(cell(w, 1, ExpTime), QStringLiteral("04:30:00"));
    EXPECT_TRUE(log->DoseLogIntervals.isEmpty()) << "nothing typed makes the log hold rows of its own";
    log->objLogOptions.ExposureTime = 6.0f;
    log->RecalcValues(0);
    EXPECT_EQ(cell(w, 1, ExpTime), QStringLiteral("06:00:00")) << "the row still follows the log";
}

TEST_F(DoseGridTest, ALogDroppedFromTheTreeBecomesTheLastRow)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 3, 95.0f, "06:00:00"}});
    auto other = newLog(1, QStringLiteral("oct"));
    other->Criterion = 85;
    other->Exchange = 5;
    other->StartDate.setDate(QStringLiteral("02/04/2024"));
    other->StartTime.setTime(QStringLiteral("13:30:00"));
    other->objLogOptions.ExposureTime = 2.5f;
    other->RecalcValues(0);
    auto set = newDataSet(QStringLiteral("Other"), QStringLiteral("S2"), {other});
    auto file = addFile(QStringLiteral("/d/other.xml"), {set});
    frmExplorer &w = openCalc(log);

    Dragged fileNode(FileNodeKey(file->FileId));
    EXPECT_FALSE(fileNode.over(w.grdDose)) << "only a log can be dropped";
    EXPECT_FALSE(fileNode.drop(w.grdDose));
    EXPECT_EQ(sampleRows(w), 1);

    Dragged logNode(keyOf(*other, *set, *file));
    EXPECT_TRUE(logNode.over(w.grdDose));
    EXPECT_TRUE(logNode.drop(w.grdDose));
    ASSERT_EQ(sampleRows(w), 2);
    EXPECT_EQ(row(w, 2, No, ExpTime), QStringList({"2", "85", "5", "02/04/2024", "13:30:00", "", "70.0", "02:30:00"}));
    EXPECT_EQ(log->DoseLogIntervals.count(), 2);
    EXPECT_EQ(other->DoseLogIntervals.count(), 0) << "the row joins the displayed log's calculator";
    EXPECT_EQ(totals(w), QStringList({"08:30:00", "93.8", "242.0"}));
    EXPECT_EQ(cell(w, 3, Note), QStringLiteral("TOTALS:"));

    // A key whose log has gone adds nothing.
    Dragged gone(LogNodeKey(NodeTag::Broadband, 999, set->InsDataId, file->FileId));
    EXPECT_FALSE(gone.over(w.grdDose));
    EXPECT_FALSE(gone.drop(w.grdDose));
    EXPECT_EQ(sampleRows(w), 2);
}

// A log recalculated since it was read (a range left out, another criterion)
// joins the calculator with the Leq it has now, as its panels show it, whether
// it is the log's own first row or a log dropped from the tree; and with its
// dose, or none where it shows none (never one worked out of its Leq), which
// adds nothing to the total.
TEST_F(DoseGridTest, ARowMadeFromALogTakesTheLeqItHasNow)
{
    auto log = newLog(0, QStringLiteral("bb"));   // Leq 70.0 as read
    log->LeqCumA(0).setCalcValue(73.0f);
    log->RecalcValues(0);
    auto other = newLog(0, QStringLiteral("other"));
    other->LeqCumA(0).setCalcValue(76.0f);
    other->RecalcValues(0);
    auto noDose = newLog(0, QStringLiteral("no dose"));   // Leq 70.0, its dose not worked out
    auto set = newDataSet(QStringLiteral("Other"), QStringLiteral("S2"), {other, noDose});
    auto file = addFile(QStringLiteral("/d/other.xml"), {set});
    frmExplorer &w = openCalc(log);
    ASSERT_EQ(sampleRows(w), 1);
    EXPECT_EQ(row(w, 1, Leq, Dose), QStringList({"73.0", "08:00:00", "73.0", "2.0"}));

    Dragged logNode(keyOf(*other, *set, *file));
    ASSERT_TRUE(logNode.over(w.grdDose));
    ASSERT_TRUE(logNode.drop(w.grdDose));
    ASSERT_EQ(sampleRows(w), 2);
    EXPECT_EQ(row(w, 2, Leq, Dose), QStringList({"76.0", "08:00:00", "76.0", "3.9"}));

    Dragged noDoseNode(keyOf(*noDose, *set, *file));
    ASSERT_TRUE(noDoseNode.over(w.grdDose));
    ASSERT_TRUE(noDoseNode.drop(w.grdDose));
    ASSERT_EQ(sampleRows(w), 3);
    EXPECT_EQ(row(w, 3, Leq, Dose), QStringList({"70.0", "08:00:00", "70.0", ""}));
    EXPECT_EQ(totals(w), QStringList({"24:00:00", "78.4", "5.9"}));
}

// One hour at 100 dB, then one at 70 dB, in one-minute intervals: criterion
// 90, a working day of 2 hours, recalculated by the real worker as on opening.
// An octave log has all of it in its 125 Hz band.
std::shared_ptr<clsLog> loudThenQuiet(qint16 exchange, qint16 mode = 0)
{
    auto log = newLog(mode, QStringLiteral("bb"), 120);
    const int band = mode == 0 ? 0 : log->e(QStringLiteral("125"));
    log->Interval = 60;
    log->Criterion = 90;
    log->Exchange = exchange;
    log->objLogOptions.ExposureTime = 2;
    log->EndDate.setDate(QStringLiteral("01/03/2024"));
    log->EndTime.setTime(QStringLiteral("10:00:00"));
    const double day = log->StartDate.getDate();
    for (qint32 n = 1; n <= 120; ++n) {
        LogInterval &r = log->LogIntervals.Record(n);
        const double level = n <= 60 ? 100 : 70;
        r.mObjLeqA.set(0, level);
        r.mObjLeqAv.set(0, level);
        r.mObjLeqA.set(band, level);
        r.mObjLeqAv.set(band, level);
        r.mLngInterval = 60;
        r.SampleDate = day;
        r.SampleTime = 8 * 3600 + 60 * (n - 1);
    }
    InstallIntervalWorker();
    log->RecalcValues(4);
    WaitForRecalculation(*log, 20000);
    EXPECT_FALSE(log->IsRecalculating());
    return log;
}

// Every column shows what its title says, under every exchange rate: the row
// Reset makes of a log shows the log's energy Leq and LEP,d and carries the
// log's dose (the sum of its intervals' doses under 4 and 5 dB), and the totals'
// LEP,d is the energy sum of the rows'. By hand, for 1 h at 100 dB and 1 h at
// 70 dB, criterion 90, over the 2 hours measured and worked:
//   Leq   = 10 lg((10^10 + 10^7) / 2)          = 96.99 dB
//   LEP,d = 96.99 + 10 lg(2/8)                   = 90.97 dB
//   dose  = 12.5 % × (2^(10/q) + 2^(-20/q)) per hour, q the exchange rate:
//           5 dB 12.5 × (4 + 1/16) = 50.78 %, 4 dB 12.5 × (5.657 + 0.031) = 71.10 %;
//           3 dB from the Leq, 25 % × 2^(6.99/3) = 125.82 %.
// A second row typed in, 6 h at 85 dB: LEP,d 85 + 10 lg(6/8) = 83.75 dB, dose
// 75 % × 2^(-5/q): 37.50 % (5 dB), 31.53 % (4 dB), 23.62 % (3 dB). Totals: 8 h,
// LEP,d 10 lg(10^9.097 + 10^8.375) = 91.73 dB (ISO 9612), and the doses added:
// 88.28 %, 102.63 %, 149.44 %.
TEST_F(DoseGridTest, ARowMadeFromALogCarriesItsDoseUnderEveryExchangeRate)
{
    struct Case {
        qint16 exchange;
        const char *dose, *secondDose, *totalDose;
    };
    const Case cases[] = {
        {5, "50.8", "37.5", "88.3"},
        {4, "71.1", "31.5", "102.6"},
        {3, "125.8", "23.6", "149.4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exchange);
        gColFiles.clear();
        auto log = loudThenQuiet(c.exchange);
        giveRows(*log, {{80, 3, 90.0f, "01:00:00", "from the file"}});
        frmExplorer &w = openCalc(log);
        shell.answers = {AnswerYes};
        QTest::mouseClick(w.cmdReset(0), Qt::LeftButton);
        ASSERT_EQ(sampleRows(w), 1);
        EXPECT_EQ(row(w, 1, Cri, Ex), QStringList({"90", QString::number(c.exchange)}));
        EXPECT_EQ(row(w, 1, Leq, Dose), QStringList({"97.0", "02:00:00", "91.0", QString::fromLatin1(c.dose)}));
        // As the log shows them.
        EXPECT_EQ(cell(w, 1, Lepd), FormatPattern(log->LepdETCumA().CalcValue(), QStringLiteral("##0.0")));
        EXPECT_EQ(cell(w, 1, Dose), FormatPattern(log->DoseETCumA().CalcValue(), QStringLiteral("##0.0")));

        // A second row, inserted after it and typed in: a level typed is its one level.
        select(w, 2, Note);
        shell.inputs = {QStringLiteral("1")};
        w.InsertRows();
        ASSERT_EQ(sampleRows(w), 2);
        select(w, 2, Leq);
        type(QStringLiteral("85"));
        press(Qt::Key_Return);
        select(w, 2, ExpTime);
        type(QStringLiteral("06:00:00"));
        press(Qt::Key_Return);
        EXPECT_EQ(row(w, 2, Leq, Dose), QStringList({"85.0", "06:00:00", "83.8", QString::fromLatin1(c.secondDose)}));
        EXPECT_EQ(totals(w), QStringList({"08:00:00", "91.7", QString::fromLatin1(c.totalDose)}));

        // Another exchange rate typed into the log's row: its dose is that of its
        // Leq in that rate (3 dB: 125.82 %), the log's level of the old rate gone.
        select(w, 1, Ex);
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        EXPECT_EQ(row(w, 1, Leq, Dose), QStringList({"97.0", "02:00:00", "91.0", "125.8"}));
        windows.clear();
        host.windows.clear();
    }
}

// A log whose bands are shown in Z or C makes the row of its A-weighted level,
// the one its dose and LEP,d are of, not of the shown bands' sum (the 125 Hz
// third is 16.1 dB more unweighted, 0.2 dB more C-weighted).
TEST_F(DoseGridTest, ARowMadeFromAConvertedLogIsOfItsAWeightedLevel)
{
    for (const char *weighting : {"Z", "C"}) {
        SCOPED_TRACE(weighting);
        gColFiles.clear();
        auto log = loudThenQuiet(3, clsLogShared::modeThirdOctave());
        frmExplorer &w = openCalc(log);
        log->ShowFreqWeightA(QString::fromLatin1(weighting));
        ASSERT_GT(log->ShownLeqCumA(0).CalcValue(), 97.1f) << "the shown bands' sum shows";
        shell.answers = {AnswerYes};
        QTest::mouseClick(w.cmdReset(0), Qt::LeftButton);
        ASSERT_EQ(sampleRows(w), 1);
        EXPECT_EQ(row(w, 1, Leq, Dose), QStringList({"97.0", "02:00:00", "91.0", "125.8"}));
        EXPECT_EQ(cell(w, 1, Lepd), FormatPattern(log->LepdETCumA().CalcValue(), QStringLiteral("##0.0")));
        windows.clear();
        host.windows.clear();
    }
}

TEST_F(DoseGridTest, TheIntervalsTableBringsTheTotalsUpToDate)
{
    auto log = newLog(0, QStringLiteral("bb"));
    giveRows(*log, {{90, 5, 95.0f, "06:00:00"}, {85, 3, 88.0f, "01:30:00"}});
    frmExplorer &w = openCalc(log);
    log->DoseLogIntervals.item(1)->IsIncluded = false;
    UpdateDoseTotals(w);
    EXPECT_EQ(totals(w), QStringList({"01:30:00", "80.7", "37.5"}));
}

} // namespace
