#pragma once
// The "Exp Calc" tab: the exposure calculator. The grid grdDose shows the opened
// log's dose-log samples, one row each, numbered from 1, and a last TOTALS row
// with the exposure time, LEP,d and dose of the included rows. The rows live in
// the log (DoseLogIntervals); the grid shows them and every edit goes to both.
//
// The grid is edited as a spreadsheet that is always editing: entering a cell
// (mouse or arrow keys) lays its editor over it (cboEd for the criterion and
// the exchange rate, txtEd for the rest) holding the cell's text selected, so
// that typing replaces it; typing into a cell opens its editor with the typed
// character; leaving the cell or giving the grid the focus checks the entry and
// stores it; Esc drops it. A text editor takes no more characters than its
// column's cells hold (or than the cell holds already, a note read from a file
// being longer), so what it shows is what is stored; the combo boxes complete
// nothing. The "Inc" cell is not edited but toggled by a click (once per click,
// however the click moved the current cell), or typed into. A log dragged from
// the tree onto the grid becomes a new row.
//
// An entry belongs to the row it was typed into: a redraw of the rows (the
// log's recalculation answering, a log dropped, the rows changed in another
// window) keeps it in its editor over that row wherever the row now is; when
// the row has gone the user is told that it is not stored. Every calculator showing a log shows its rows
// as they now are: a change made in one is shown at once in the others
// (clsLog::DoseRowsChanged).
//
// The row commands (DeleteRows, InsertRows), SetLogExposureTime, the Reset and
// File buttons and the "Save to file?" box act on the same rows. A right-click
// on a row selects it (without an editor) for the row commands of the popup.

#include "ExplorerViews.h"

#include <QDateTime>
#include <QObject>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class ExplorerViewHost;
class QDragMoveEvent;
class QDropEvent;
#include "clsDoseLogSample.h"

class clsDoseLogSample;
class clsLog;

// The clock that dates a new row made from nothing (an insert into a
// calculator without rows). Tests set their own; an empty function restores
// the system's clock.
void SetDoseCalcClock(std::function<QDateTime()> clock);

// Recalculates the totals of the window's opened log's rows (or of the rows
// given) and writes them into the calculator's TOTALS row (while the grid holds
// a calculator). The intervals table calls it after it has been filled.
void UpdateDoseTotals(ExplorerViewHost &host, const DoseLogSamples *rows = nullptr);

class DoseCalcView : public QObject, public TabView {
    Q_OBJECT
public:
    // What ShowDoseCalcTab starts from.
    enum Mode : qint16 {
        ResetToLog = 0,        // one row made from the whole log ("Reset")
        RestoreFromFile = 1,   // the rows as the data file held them ("File")
        ShowRows = 2,          // the rows as they are
    };
    // EditDoseCell's key for a click or a cell entry, as against a typed character.
    static constexpr int kCellEntry = -1;

    explicit DoseCalcView(ExplorerViewHost &host);

    void Fill() override { ShowDoseCalcTab(ShowRows); }

    void ShowDoseCalcTab(qint16 mode) { FillDoseGrid(mode, false); }
    // Appends a row made from a whole log (its start, overall Leq, criterion,
    // exchange rate and exposure time) to the opened log's rows.
    void AddLogAsDoseSample(const clsLog &objLog);
    // A row made from a log for the calculator of another (or its own, whose
    // row follows it).
    static std::shared_ptr<clsDoseLogSample> LogAsDoseSample(const clsLog &objLog, const clsLog &calculators);

    // Editing the current cell.
    qint16 GetDoseCellMaxLength() const;
    void EditDoseCell(int key);
    void CommitDoseCellEdit();
    // Stores the entry being typed into a cell, as leaving the cell does, before
    // a command reads, writes or leaves the rows. An entry the cell refuses stays
    // in its editor, which takes the focus, and the user is told why (`tell`):
    // False then, and the command stops.
    bool StoreEntryBeingTyped(bool tell = true);
    void UpdateDoseTotals();

    // The row commands of the tab's popup menu and the exposure time.
    void DeleteRows();
    void InsertRows();
    // A new exposure time for the opened log and the zoomed copy shown, each
    // recalculated once. The log's own rows show it as it now is; a row typed by
    // hand takes the time only with the calculator on show, selected, and
    // `selectedRowOnShow` (the command given, not the log's option).
    void SetLogExposureTime(float sngExposureTime, bool selectedRowOnShow);

    // The tab's buttons (0 Reset, 1 File) and the "Save to file?" box.
    void cmdReset_Click(int Index);
    void chkSave_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectControls();
    void grdDose_EnterCell();
    void grdDose_LeaveCell();
    void grdDose_GotFocus();
    void grdDose_MouseDown(Qt::MouseButton button, const QPoint &position);
    void grdDose_DragOver(QDragMoveEvent *event);
    void grdDose_DragDrop(QDropEvent *event);
    bool EditorKeyDown(QWidget *editor, int key);

    // Fills the grid (ShowDoseCalcTab). For rows changed in another calculator
    // (`elsewhere`) the rows are shown as they now are, none made, and the
    // focus stays where the user works.
    void FillDoseGrid(qint16 mode, bool elsewhere);
    void FollowRowsChangedElsewhere();
    // Tells the other calculators showing the opened log that its rows changed.
    void TellOtherCalculators();
    // The opened log's own rows take its values as they are now.
    void FollowOpenedLog();
    // The sample a grid row shows (by the number in its first cell), or none.
    // For an edit (forEdit), the row of the log's own rows: rows made to show
    // the log become its own first.
    std::shared_ptr<clsDoseLogSample> SampleOfRow(int row, bool forEdit = false);
    // The rows the calculator shows for a log: its own, or, where it has none,
    // its own row made to show it, which the log holds only once the user edits
    // the rows (showing the calculator edits no log).
    DoseLogSamples &RowsOf(clsLog &log);
    // The log's own rows, to be edited now: the rows made to show it become its
    // own, and the log counts as edited.
    DoseLogSamples &RowsToEdit(clsLog &log);
    // Writes a row's LEP,d and Dose % from its sample.
    void WriteRowResults(int row, const clsDoseLogSample &sample);
    // The sample a grid row was filled with, as the row showed it until the
    // rows were changed (by this window or another); none for another row.
    std::shared_ptr<clsDoseLogSample> ShownSample(int row) const;
    // The grid row that shows a sample; 0 when none does.
    int RowOfSample(const std::shared_ptr<clsDoseLogSample> &sample) const;
    // Whether a sample is among the opened log's rows.
    bool IsRowOfOpenedLog(const std::shared_ptr<clsDoseLogSample> &sample);
    void RenumberRows(int fromRow);
    void SizeGridColumns();
    // Lays the editor of the current cell over it, holding `text`; the text
    // typed replaces it (selected) or follows it (`selected` False).
    void OpenEditor(const QString &text, bool selected);
    void PlaceEditor(QWidget *editor);
    // The editor shown over the current cell and what it holds; none while no
    // cell is being edited.
    struct TypedEntry {
        QWidget *editor = nullptr;
        QString text;
        // The row's sample the editor was opened on (none for a row that has none).
        std::shared_ptr<clsDoseLogSample> sample;
    };
    TypedEntry EntryBeingTyped() const;
    // The text an editor opened on the current cell holds.
    QString CellEntryText();
    // Whether an entry is what its cell holds, as the editor opened on it.
    bool IsUnchangedEntry(const QString &entry);
    // Why the current cell refuses an entry: "" when it takes it or the entry
    // is the cell's text as it is.
    QString RefusalOf(const QString &entry);
    // Tells that an entry is not stored, its row having gone from the rows
    // (`col` the column it was typed into).
    void TellRowGone(const QString &entry, int col);
    // Hides an editor; when it had the focus the grid takes it without
    // committing anything.
    void HideEditor(QWidget *editor);
    // The grid holds the rows of the opened log (it is not left over from a
    // log opened earlier in this window).
    bool GridShowsOpenedLog() const;
    // The selected row a row command acts on, once the entry being typed is
    // stored; 0 when the grid shows no rows of the opened log.
    int RowCommandRow();

    ExplorerViewHost &mHost;
    // True while the grid's rows are rebuilt or moved by code: the grid's cell
    // events are then no user's moves.
    bool mBlnFillingDoseGrid = false;
    // The grid takes the focus from an editor without committing it.
    bool mBlnHidingEditor = false;
    // The log whose rows the grid was last filled with.
    std::weak_ptr<clsLog> mGridLog;
    // The rows made to show a log whose calculator has none, and that log; every
    // calculator showing the log shows the same rows.
    std::shared_ptr<DoseLogSamples> mMadeRows;
    std::weak_ptr<clsLog> mMadeFor;
    // The samples of the grid's rows 1 to n, in order.
    std::vector<std::shared_ptr<clsDoseLogSample>> mShownSamples;
    // The sample of the row the editor shown was opened on.
    std::shared_ptr<clsDoseLogSample> mTypedSample;
    // This calculator tells of its own change of the rows, which it shows already.
    bool mBlnChangingRows = false;
    QMetaObject::Connection mRowsConnection;
};
