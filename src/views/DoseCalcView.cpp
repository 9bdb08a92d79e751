#include "DoseCalcView.h"

#include "AppError.h"
#include "ControlGeometry.h"
#include "ExplorerViewHost.h"
#include "FlexGrid.h"
#include "MarkedText.h"
#include "NodeDrag.h"
#include "NodeKeys.h"
#include "ShellServices.h"
#include "TabSet.h"
#include "basCaptions.h"
#include "basDoseCells.h"
#include "basRowList.h"
#include "basShownText.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "basTimeText.h"
#include "clsDoseLogSample.h"
#include "clsLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

enum Column : int {
    colNumber = 0, colCriterion, colExchange, colDate, colTime, colNote, colLeq, colExpTime, colLepd, colDose,
    colIncluded, colCount
};

// Sample rows are this high; the heading and the TOTALS row keep the grid's own height.
constexpr int kSampleRowTwips = 315;
// SizeGridColumns: the first column's width and what is kept for the scroll bar.
constexpr int kFirstColumnTwips = 1750;
constexpr int kScrollBarTwips = 360;
// Column widths are shared among this many columns at most.
constexpr int kSizedColumns = 15;

std::function<QDateTime()> &doseCalcClock()
{
    static std::function<QDateTime()> fn;
    return fn;
}

QDateTime now()
{
    return doseCalcClock() ? doseCalcClock()() : QDateTime::currentDateTime();
}

QColor colourOf(qint32 rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString totalsCaption()
{
    return LoadResStringEx(4570);
}

// The log a drag from the tree carries, or none (another node, or a log that
// has gone since the drag began).
std::shared_ptr<clsLog> draggedLog(const QMimeData *data)
{
    const QString key = DraggedNodeKey(data);
    return IsLogNodeKey(key) ? FindNodeObjects(key).log : nullptr;
}

// Asks in the input box until take accepts the answer; each question after the
// first is titled as a selection error. False when the user cancels (an empty
// answer; with trimmed, one of blanks only too).
bool askUntilTaken(const QString &prompt, const QString &defaultText, bool trimmed,
                   const std::function<bool(const QString &)> &take)
{
    QString title = gStrAppTitle;
    for (;;) {
        QString answer = ShowInputBox(prompt, title, defaultText);
        if (trimmed)
            answer = answer.trimmed();
        if (answer.isEmpty())
            return false;
        if (take(answer))
            return true;
        title = LoadResStringEx(4562);
    }
}

// The row made when a calculator without rows gets a row inserted.
std::shared_ptr<clsDoseLogSample> defaultDoseSample()
{
    auto sample = std::make_shared<clsDoseLogSample>();
    sample->Criterion = 80;
    sample->Exchange = 3;
    const QDateTime at = now();
    sample->SampleDate.Day = qint16(at.date().day());
    sample->SampleDate.Month = qint16(at.date().month());
    sample->SampleDate.Year = qint16(at.date().year());
    sample->SampleTime.Hours = at.time().hour();
    sample->SampleTime.Mins = at.time().minute();
    sample->SampleTime.Secs = at.time().second();
    sample->Leq.setValue(90.0f);
    sample->Duration.setTime(QStringLiteral("00:01:00"));
    sample->IsIncluded = true;
    return sample;
}

// The rows made to show a log that holds none of its own, one set a log for
// every calculator showing it: an entry typed into the row in one window is
// typed into the same row as the other windows show it.
std::shared_ptr<DoseLogSamples> madeRowsOf(const std::shared_ptr<clsLog> &log)
{
    static std::vector<std::pair<std::weak_ptr<clsLog>, std::weak_ptr<DoseLogSamples>>> held;
    std::erase_if(held, [](const auto &e) { return e.first.expired() || e.second.expired(); });
    for (const auto &[of, rows] : held)
        if (of.lock() == log)
            return rows.lock();
    auto rows = std::make_shared<DoseLogSamples>();
    held.emplace_back(log, rows);
    return rows;
}

} // namespace

void SetDoseCalcClock(std::function<QDateTime()> fn)
{
    doseCalcClock() = std::move(fn);
}

void UpdateDoseTotals(ExplorerViewHost &host, const DoseLogSamples *rows)
{
    const std::shared_ptr<clsLog> &log = host.mObjLog();
    FlexGrid *grid = host.grdDose;
    if (!log || !grid)
        return;
    log->RecalcDoseTotals();
    DoseLogTotals totals;
    ::RecalcDoseTotals(rows ? *rows : log->DoseLogIntervals, totals);
    // Only a grid filled as a calculator ends with the TOTALS row. Once its last
    // sample row is gone it shows the totals of no rows, not those of the rows
    // that were deleted.
    const int last = grid->Rows() - 1;
    if (last < 1 || grid->TextMatrix(last, colNote) != totalsCaption())
        return;
    grid->SetTextMatrix(last, colLeq, QString());
    grid->SetTextMatrix(last, colExpTime, totals.TotalDuration.hh_mm_ss());
    grid->SetTextMatrix(last, colLepd, totals.TotalLex.Format(true, true));
    grid->SetTextMatrix(last, colDose, totals.TotalDose.Format(true, true));
}

DoseCalcView::DoseCalcView(ExplorerViewHost &host) : mHost(host)
{
    ConnectControls();
}

void DoseCalcView::ConnectControls()
{
    FlexGrid *grid = mHost.grdDose;
    // The editors lie inside the grid's cell area, so they scroll with their
    // cell, are clipped by the grid and go when the grid's tab is left.
    for (QWidget *editor : {static_cast<QWidget *>(mHost.txtEd), static_cast<QWidget *>(mHost.cboEd)}) {
        editor->setParent(grid->viewport());
        editor->hide();
        editor->installEventFilter(this);
    }
    mHost.cboEd->setEditable(true);
    mHost.cboEd->setInsertPolicy(QComboBox::NoInsert);
    // What is typed is the entry: a digit is never completed into a value of
    // the list the user did not type.
    mHost.cboEd->setCompleter(nullptr);
    // Keys an editor leaves unhandled would reach the grid through the cell
    // area and move its current cell or open another editor.
    grid->viewport()->installEventFilter(this);

    grid->setAcceptDrops(true);
    grid->viewport()->setAcceptDrops(true);

    connect(grid, &FlexGrid::Click, this, [this] { EditDoseCell(kCellEntry); });
    connect(grid, &FlexGrid::EnterCell, this, &DoseCalcView::grdDose_EnterCell);
    connect(grid, &FlexGrid::LeaveCell, this, &DoseCalcView::grdDose_LeaveCell);
    connect(grid, &FlexGrid::KeyPress, this, [this](int keyAscii) { EditDoseCell(keyAscii); });
    connect(grid, &FlexGrid::GotFocus, this, &DoseCalcView::grdDose_GotFocus);
    connect(grid, &FlexGrid::MouseDown, this, &DoseCalcView::grdDose_MouseDown);
    connect(grid, &FlexGrid::DragOver, this, &DoseCalcView::grdDose_DragOver);
    connect(grid, &FlexGrid::DragDrop, this, &DoseCalcView::grdDose_DragDrop);

    for (int i = 0; i <= 1; ++i)
        connect(mHost.cmdReset(i), &QPushButton::clicked, this, [this, i] { cmdReset_Click(i); });
    connect(mHost.chkSave, &QCheckBox::toggled, this, [this] { chkSave_Click(); });
}

// ---------------------------------------------------------------------------
// Filling

void DoseCalcView::FillDoseGrid(qint16 mode, bool elsewhere)
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    if (!log)
        return;
    FlexGrid *grid = mHost.grdDose;
    // The rows shown again: the current cell stays on its row, and an entry
    // being typed stays in its editor, as it was, over its row wherever that
    // row now is (the log's recalculation answering, a log dropped, rows
    // changed in another window).
    const bool again = mode == ShowRows && GridShowsOpenedLog();
    const TypedEntry typed = again ? EntryBeingTyped() : TypedEntry();
    // An editor that still holds its cell's text holds no entry: after the
    // redraw it shows the cell as it is then, never the text it opened with.
    const bool typedNothing = typed.editor && IsUnchangedEntry(typed.text);
    const int typedRow = grid->Row();
    const int typedCol = grid->Col();
    const std::shared_ptr<clsDoseLogSample> current = again ? ShownSample(typedRow) : nullptr;
    const bool typedFocused = typed.editor && typed.editor->hasFocus();
    const QLineEdit *typedLine = typed.editor == mHost.cboEd ? mHost.cboEd->lineEdit() : mHost.txtEd;
    const int typedCursor = typedLine ? typedLine->cursorPosition() : 0;
    const int typedSelection = typedLine ? typedLine->selectionStart() : -1;
    const int typedSelected = typedLine ? int(typedLine->selectedText().size()) : 0;
    mBlnFillingDoseGrid = true;

    grid->SetRedraw(false);
    grid->Clear();
    // Down to the heading, then one fresh row: the TOTALS row keeps the grid's height.
    grid->SetRows(1);
    grid->SetRows(2);
    grid->SetFixedRows(1);
    grid->SetCols(colCount);
    const auto columns = DoseGridColumns();
    for (int c = 0; c < colCount; ++c) {
        grid->SetTextMatrix(0, c, columns[std::size_t(c)].heading);
        grid->SetColWidth(c, columns[std::size_t(c)].width);
        grid->SetColAlignment(c, Qt::AlignCenter);
    }
    grid->SetCellBackColor(0, colLepd, 0, colDose, colourOf(gLngColourLightBlue));
    SizeGridColumns();

    const int k = log->DoseLogIntervals.count();
    // Rows made to show the log stay the same rows through the redraw.
    const std::shared_ptr<DoseLogSamples> madeBefore = std::exchange(mMadeRows, nullptr);
    mMadeFor.reset();
    if (mode == ResetToLog) {
        // The user's rows become the log's own row alone.
        log->DoseLogIntervals = DoseLogSamples();
        AddLogAsDoseSample(*log);
        log->MarkEdited();
    } else if (mode == RestoreFromFile) {
        log->CopyDoseLogSamples(true);
        log->MarkEdited();
    }
    // A log that had no rows gets its first rows kept for the "File" button.
    if (k == 0 && log->KeepDoseLogIntervals.isEmpty() && !log->DoseLogIntervals.isEmpty())
        log->CopyDoseLogSamples(false);
    bool madeNow = false;
    if (log->DoseLogIntervals.isEmpty()) {
        // Showing a log whose calculator has no rows edits nothing: its own row
        // is made to show it, the same row in every window. Rows deleted to the
        // last in another window are shown as none there are, until a window
        // makes the row again.
        mMadeRows = madeRowsOf(log);
        madeNow = mMadeRows->isEmpty() && !elsewhere;
        if (madeNow)
            mMadeRows->add(LogAsDoseSample(*log, *log));
        mMadeFor = log;
    }
    // The log's own rows show it as it is now, whichever command changed it.
    FollowOpenedLog();

    qint16 i = 0;
    mShownSamples.clear();
    for (const auto &entry : RowsOf(*log)) {
        ++i;
        grid->AddItem(entry.item ? entry.item->getLine(i) : QString::number(i), grid->Rows() - 1);
        grid->SetRowHeight(i, kSampleRowTwips);
        mShownSamples.push_back(entry.item);
    }
    grid->SetTextMatrix(grid->Rows() - 1, colNote, totalsCaption());
    if (mGridLog.lock() != log) {
        // A change of these rows in another window shows here too.
        disconnect(mRowsConnection);
        mRowsConnection = connect(log.get(), &clsLog::DoseRowsChanged, this, &DoseCalcView::FollowRowsChangedElsewhere);
    }
    mGridLog = log;
    UpdateDoseTotals();
    grid->SetRedraw(true);

    HideEditor(mHost.txtEd);
    HideEditor(mHost.cboEd);
    if (!elsewhere)
        mHost.FocusTabControl(grid);
    // The row shown again is found by its sample; a row without one (none is)
    // by its place alone.
    int row = 0;
    if (typed.editor && typed.sample)
        row = RowOfSample(typed.sample);
    else if (typed.editor)
        row = typedRow >= 1 && typedRow < grid->Rows() - 1 ? typedRow : 0;
    else if (current)
        row = RowOfSample(current);
    if (row >= 1) {
        grid->SetRow(row);
        grid->SetCol(typedCol);
    }
    if (typed.editor && row >= 1) {
        if (typedNothing) {
            OpenEditor(CellEntryText(), true);
        } else {
            OpenEditor(typed.text, false);
            QLineEdit *line = typed.editor == mHost.cboEd ? mHost.cboEd->lineEdit() : mHost.txtEd;
            if (typedSelection >= 0)
                line->setSelection(typedSelection, typedSelected);
            else
                line->setCursorPosition(typedCursor);
        }
        if (typedFocused)
            typed.editor->setFocus();
    }
    mBlnFillingDoseGrid = false;
    // A row made here is shown by every window that shows none: each edits the
    // rows it shows.
    if (mode != ShowRows || madeNow)
        TellOtherCalculators();
    // An entry whose row has gone (deleted, or the rows replaced, in another
    // window) has nowhere to be stored: the user is told what it was.
    if (typed.editor && row < 1 && !typedNothing)
        TellRowGone(typed.text, typedCol);
}

void DoseCalcView::FollowRowsChangedElsewhere()
{
    if (mBlnChangingRows || !GridShowsOpenedLog())
        return;
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    if (mHost.chkSave->isChecked() != log->SaveDoseCalc)
        mHost.chkSave->setChecked(log->SaveDoseCalc);
    FillDoseGrid(ShowRows, true);
}

void DoseCalcView::TellOtherCalculators()
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    if (!log)
        return;
    mBlnChangingRows = true;
    log->AmendedDoseRows();
    mBlnChangingRows = false;
}

void DoseCalcView::TellRowGone(const QString &entry, int col)
{
    const QString heading = col >= 0 && col < colCount ? DoseGridColumns()[std::size_t(col)].heading : QString();
    ShowMessage(FillMarks(LoadResStringEx(19605), ShownNote(entry.trimmed()), heading), MsgExclamation, gStrAppTitle);
}

std::shared_ptr<clsDoseLogSample> DoseCalcView::LogAsDoseSample(const clsLog &objLog, const clsLog &calculators)
{
    auto sample = std::make_shared<clsDoseLogSample>();
    objLog.TakeOwnRowValues(*sample);
    sample->IsIncluded = true;
    // The row of the calculator's own log follows that log.
    sample->OfLog = &objLog == &calculators;
    return sample;
}

void DoseCalcView::AddLogAsDoseSample(const clsLog &objLog)
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    if (!log)
        return;
    RowsToEdit(*log).add(LogAsDoseSample(objLog, *log));
}

DoseLogSamples &DoseCalcView::RowsOf(clsLog &log)
{
    if (log.DoseLogIntervals.isEmpty() && mMadeRows && mMadeFor.lock().get() == &log)
        return *mMadeRows;
    return log.DoseLogIntervals;
}

DoseLogSamples &DoseCalcView::RowsToEdit(clsLog &log)
{
    // The rows made to show the log become its own, the same samples, so that
    // every window goes on showing them.
    if (log.DoseLogIntervals.isEmpty() && mMadeRows && mMadeFor.lock().get() == &log)
        log.DoseLogIntervals = std::exchange(*mMadeRows, DoseLogSamples());
    mMadeFor.reset();
    log.MarkEdited();
    return log.DoseLogIntervals;
}

void DoseCalcView::FollowOpenedLog()
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    if (!log)
        return;
    log->FollowOwnDoseRows(RowsOf(*log));
}

void DoseCalcView::SizeGridColumns()
{
    // The first column gets its fixed width; the rest of the grid's width, less
    // room for the scroll bar, is shared in proportion to the designed widths.
    FlexGrid *grid = mHost.grdDose;
    const auto columns = DoseGridColumns();
    const double rest = TwipsRect(grid).width() - kFirstColumnTwips - kScrollBarTwips;
    const int last = std::min(grid->Cols(), kSizedColumns) - 1;
    double designed = 0;
    for (int c = 1; c <= last; ++c)
        designed += columns[std::size_t(c)].width;
    grid->SetColWidth(0, kFirstColumnTwips);
    if (rest <= 0 || designed <= 0)
        return;
    for (int c = 1; c <= last; ++c)
        grid->SetColWidth(c, int(columns[std::size_t(c)].width * rest / designed));
}

bool DoseCalcView::GridShowsOpenedLog() const
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    return log && mGridLog.lock() == log;
}

std::shared_ptr<clsDoseLogSample> DoseCalcView::SampleOfRow(int row, bool forEdit)
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    if (!log)
        return nullptr;
    bool ok = false;
    const int n = mHost.grdDose->TextMatrix(row, colNumber).trimmed().toInt(&ok);
    if (!ok || n < 1 || n > RowsOf(*log).count())
        return nullptr;
    return (forEdit ? RowsToEdit(*log) : RowsOf(*log)).item(n);
}

std::shared_ptr<clsDoseLogSample> DoseCalcView::ShownSample(int row) const
{
    return row >= 1 && row <= int(mShownSamples.size()) ? mShownSamples[std::size_t(row - 1)] : nullptr;
}

int DoseCalcView::RowOfSample(const std::shared_ptr<clsDoseLogSample> &sample) const
{
    const auto at = std::find(mShownSamples.begin(), mShownSamples.end(), sample);
    return sample && at != mShownSamples.end() ? int(at - mShownSamples.begin()) + 1 : 0;
}

bool DoseCalcView::IsRowOfOpenedLog(const std::shared_ptr<clsDoseLogSample> &sample)
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    if (!log)
        return false;
    for (const auto &entry : RowsOf(*log))
        if (entry.item == sample)
            return true;
    return false;
}

void DoseCalcView::WriteRowResults(int row, const clsDoseLogSample &sample)
{
    mHost.grdDose->SetTextMatrix(row, colLepd, sample.getLex().Format(true, true));
    mHost.grdDose->SetTextMatrix(row, colDose, sample.getDose().Format(true, true));
}

void DoseCalcView::RenumberRows(int fromRow)
{
    FlexGrid *grid = mHost.grdDose;
    for (int r = std::max(fromRow, 1); r <= grid->Rows() - 2; ++r)
        grid->SetTextMatrix(r, colNumber, QString::number(r));
}

void DoseCalcView::UpdateDoseTotals()
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    ::UpdateDoseTotals(mHost, log ? &RowsOf(*log) : nullptr);
}

// ---------------------------------------------------------------------------
// Editing

qint16 DoseCalcView::GetDoseCellMaxLength() const
{
    const FlexGrid *grid = mHost.grdDose;
    return ::GetDoseCellMaxLength(grid->Row(), grid->Col(), grid->Rows());
}

void DoseCalcView::EditDoseCell(int key)
{
    // A grid still showing another log's rows edits none of them.
    if (!GridShowsOpenedLog())
        return;
    const qint16 maxLength = GetDoseCellMaxLength();
    if (maxLength == 0)
        return;
    FlexGrid *grid = mHost.grdDose;
    const int col = grid->Col();

    if (key == kCellEntry && col == colIncluded) {
        grid->SetText(grid->Text() == gStrN ? gStrY : gStrN);
        if (const auto sample = SampleOfRow(grid->Row(), true)) {
            ::SetDoseSampleFromRow(*sample, col, grid->Text());
            UpdateDoseTotals();
            TellOtherCalculators();
        }
        return;
    }

    // Opened from the cell, the editor holds the cell's text selected, so that
    // typing replaces it; a key typed onto the cell is the entry's first.
    const bool fromCell = key == kCellEntry || (key >= 0 && key <= 31);
    OpenEditor(fromCell ? CellEntryText() : QString(QChar(char16_t(key))), fromCell);
    (col == colCriterion || col == colExchange ? static_cast<QWidget *>(mHost.cboEd) : mHost.txtEd)->setFocus();
}

void DoseCalcView::OpenEditor(const QString &text, bool selected)
{
    FlexGrid *grid = mHost.grdDose;
    const int col = grid->Col();
    QWidget *editor = nullptr;
    QLineEdit *line = nullptr;
    if (col == colCriterion || col == colExchange) {
        HideEditor(mHost.txtEd);
        QComboBox *combo = mHost.cboEd;
        combo->clear();
        if (col == colCriterion)
            combo->addItems({QStringLiteral("75"), QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90")});
        else
            combo->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
        combo->setEditText(text);
        line = combo->lineEdit();
        editor = combo;
    } else {
        HideEditor(mHost.cboEd);
        line = mHost.txtEd;
        // No more characters than the column's cells hold, or than the text it
        // opens with (a note read from a file may be longer): nothing is cut.
        line->setMaxLength(std::max(int(GetDoseCellMaxLength()), int(text.size())));
        line->setText(text);
        editor = line;
    }
    if (selected)
        line->selectAll();
    else
        line->setCursorPosition(int(text.size()));
    editor->setFont(grid->font());
    mTypedSample = ShownSample(grid->Row());
    PlaceEditor(editor);
    editor->show();
    editor->raise();
}

void DoseCalcView::PlaceEditor(QWidget *editor)
{
    // Over the current cell, inside its grid lines.
    const FlexGrid *grid = mHost.grdDose;
    editor->setGeometry(grid->visualRect(grid->model()->index(grid->Row() - grid->FixedRows(), grid->Col())));
}

void DoseCalcView::HideEditor(QWidget *editor)
{
    if (editor->isHidden())
        return;
    if (editor->hasFocus()) {
        mBlnHidingEditor = true;
        mHost.grdDose->setFocus();
        mBlnHidingEditor = false;
    }
    editor->hide();
}

DoseCalcView::TypedEntry DoseCalcView::EntryBeingTyped() const
{
    if (!mHost.txtEd->isHidden())
        return {mHost.txtEd, mHost.txtEd->text(), mTypedSample};
    if (!mHost.cboEd->isHidden())
        return {mHost.cboEd, mHost.cboEd->currentText(), mTypedSample};
    return {};
}

QString DoseCalcView::CellEntryText()
{
    // A note's cell shows it cut to a bounded length; its editor holds it whole,
    // so that an edit keeps what the cell does not show.
    FlexGrid *grid = mHost.grdDose;
    if (grid->Col() == colNote)
        if (const auto sample = SampleOfRow(grid->Row(), false))
            return sample->Note;
    return grid->Text();
}

bool DoseCalcView::IsUnchangedEntry(const QString &entry)
{
    // The cell's own text, as the editor opened with it, is no entry: a note
    // longer than a cell takes, read from a file, stays as it is, whether the
    // editor holds it as the cell shows it or whole.
    const FlexGrid *grid = mHost.grdDose;
    if (entry == grid->TextMatrix(grid->Row(), grid->Col()))
        return true;
    if (grid->Col() != colNote)
        return false;
    const auto sample = SampleOfRow(grid->Row(), false);
    return sample && entry == sample->Note;
}

QString DoseCalcView::RefusalOf(const QString &entry)
{
    const FlexGrid *grid = mHost.grdDose;
    const int col = grid->Col();
    if (IsUnchangedEntry(entry) || NormaliseDoseCellEntry(col, entry).valid)
        return QString();
    return FillMarks(LoadResStringEx(19602), ShownNote(entry.trimmed()), QString(),
                     DoseGridColumns()[std::size_t(col)].heading);
}

bool DoseCalcView::StoreEntryBeingTyped(bool tell)
{
    const TypedEntry typed = EntryBeingTyped();
    if (!typed.editor)
        return true;
    // Rows of a log closed or deleted since take no entry: their editor, no
    // longer shown, would otherwise refuse every command for good.
    if (!GridShowsOpenedLog()) {
        CommitDoseCellEdit();
        return true;
    }
    const QString why = RefusalOf(typed.text);
    if (why.isEmpty()) {
        CommitDoseCellEdit();
        return true;
    }
    if (tell) {
        // The entry is shown first, its window made the one worked in by its
        // editor taking the focus (never by a focus given back to the grid,
        // which would leave the cell), then the user is told.
        typed.editor->setFocus();
        ShowMessage(why + QLatin1Char(' ') + LoadResStringEx(19604), MsgExclamation, gStrAppTitle);
        typed.editor->setFocus();
    }
    return false;
}

void DoseCalcView::CommitDoseCellEdit()
{
    const TypedEntry typed = EntryBeingTyped();
    if (!typed.editor)
        return;
    HideEditor(typed.editor);
    // Rows of a log no longer opened take no entry (the grid is filled anew).
    if (!GridShowsOpenedLog())
        return;

    FlexGrid *grid = mHost.grdDose;
    const int row = grid->Row();
    const int col = grid->Col();
    // An entry that is no value of its column is dropped as the cell is left.
    if (IsUnchangedEntry(typed.text) || !RefusalOf(typed.text).isEmpty())
        return;
    // The entry goes to the row it was typed into, and to no other that has
    // come to its place.
    if (typed.sample && (ShownSample(row) != typed.sample || !IsRowOfOpenedLog(typed.sample))) {
        TellRowGone(typed.text, col);
        return;
    }
    const DoseCellEntry checked = NormaliseDoseCellEntry(col, typed.text);
    if (checked.text == grid->TextMatrix(row, col))
        return;
    grid->SetTextMatrix(row, col, checked.text);
    const auto sample = SampleOfRow(row, true);
    if (!sample)
        return;
    ::SetDoseSampleFromRow(*sample, col, checked.text);
    if (DoseColumnChangesTotals(col)) {
        WriteRowResults(row, *sample);
        UpdateDoseTotals();
    }
    TellOtherCalculators();
}

bool DoseCalcView::EditorKeyDown(QWidget *editor, int key)
{
    FlexGrid *grid = mHost.grdDose;
    const bool isText = editor == mHost.txtEd;
    const QLineEdit *line = isText ? mHost.txtEd : mHost.cboEd->lineEdit();
    switch (key) {
    case Qt::Key_Escape:
        HideEditor(editor);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid taking the focus stores the entry.
        grid->setFocus();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab leaves the calculator as it leaves any control: the entry is
        // stored as the grid takes the focus, which then moves on from it.
        grid->setFocus();
        grid->FocusNextControl(key == Qt::Key_Tab);
        return true;
    case Qt::Key_Down:
        if (!isText)
            return false;
        grid->setFocus();
        if (grid->Row() < grid->Rows() - 1)
            grid->SetRow(grid->Row() + 1);
        return true;
    case Qt::Key_Up:
        if (!isText)
            return false;
        grid->setFocus();
        if (grid->Row() > grid->FixedRows())
            grid->SetRow(grid->Row() - 1);
        return true;
    case Qt::Key_Left:
        if (line && line->cursorPosition() == 0 && grid->Col() >= 1) {
            grid->SetCol(grid->Col() - 1);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (line && grid->Col() < grid->Cols() - 1 && line->cursorPosition() >= line->text().size()) {
            grid->SetCol(grid->Col() + 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool DoseCalcView::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == mHost.grdDose->viewport())
        return keyEvent;
    if (event->type() == QEvent::KeyPress && (watched == mHost.txtEd || watched == mHost.cboEd))
        return EditorKeyDown(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event)->key());
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The grid's events

void DoseCalcView::grdDose_EnterCell()
{
    if (mBlnFillingDoseGrid)
        return;
    // The "Inc" mark toggles on a click only: a click that moves onto it raises
    // this event too, and keys that move onto it toggle nothing.
    if (mHost.grdDose->Col() == colIncluded)
        return;
    EditDoseCell(kCellEntry);
}

void DoseCalcView::grdDose_LeaveCell()
{
    if (!mBlnFillingDoseGrid)
        CommitDoseCellEdit();
}

void DoseCalcView::grdDose_GotFocus()
{
    // A right-click gives the grid the focus before its press arrives: the
    // press, which opens the popup, stores the entry or says why it cannot.
    if (!mBlnHidingEditor && !(QGuiApplication::mouseButtons() & Qt::RightButton))
        CommitDoseCellEdit();
}

void DoseCalcView::grdDose_MouseDown(Qt::MouseButton button, const QPoint &position)
{
    if (button != Qt::RightButton)
        return;
    // The entry being typed is stored first (the popup's commands act on the
    // rows); one its cell refuses keeps its editor, and no popup opens.
    if (!StoreEntryBeingTyped())
        return;
    FlexGrid *grid = mHost.grdDose;
    grid->setFocus();
    // The cell clicked becomes the current one, without an editor, so that the
    // row commands act on the row clicked; a click below the rows moves nothing.
    const QPoint at = grid->viewport()->mapFrom(grid, position);
    const int row = grid->rowAt(at.y());
    const int col = grid->columnAt(at.x());
    if (GridShowsOpenedLog() && row >= 0 && col >= 0) {
        mBlnFillingDoseGrid = true;
        grid->SetRow(row + grid->FixedRows());
        grid->SetCol(col);
        mBlnFillingDoseGrid = false;
    }
    mHost.TabControlPopUpMenu();
}

void DoseCalcView::grdDose_DragOver(QDragMoveEvent *event)
{
    if (mHost.mObjLog() && draggedLog(event->mimeData()))
        event->acceptProposedAction();
}

void DoseCalcView::grdDose_DragDrop(QDropEvent *event)
{
    const std::shared_ptr<clsLog> dropped = draggedLog(event->mimeData());
    if (!dropped || !mHost.mObjLog())
        return;
    event->acceptProposedAction();
    NodeDropped();
    AddLogAsDoseSample(*dropped);
    ShowDoseCalcTab(ShowRows);
    TellOtherCalculators();
}

// ---------------------------------------------------------------------------
// Rows

int DoseCalcView::RowCommandRow()
{
    if (!GridShowsOpenedLog())
        return 0;
    // An entry being typed belongs to the row it was typed in; one its cell
    // refuses stops the command.
    if (!StoreEntryBeingTyped())
        return 0;
    return mHost.grdDose->RowSel();
}

void DoseCalcView::DeleteRows()
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    FlexGrid *grid = mHost.grdDose;
    const int row = RowCommandRow();
    const int rowCount = grid->Rows() - 2;
    if (row < 1 || row > rowCount)
        return;

    std::vector<qint32> rows;
    if (!askUntilTaken(LoadResStringEx(4560), QString::number(row), false, [&](const QString &answer) {
            rows = ParseRowList(answer, rowCount);
            return !rows.empty();
        }))
        return;

    DoseLogSamples &samples = RowsToEdit(*log);
    mBlnFillingDoseGrid = true;
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        grid->RemoveItem(*r);
        if (*r <= samples.count())
            samples.remove(*r);
        if (*r <= qint32(mShownSamples.size()))
            mShownSamples.erase(mShownSamples.begin() + (*r - 1));
    }
    RenumberRows(rows.front());
    mBlnFillingDoseGrid = false;
    UpdateDoseTotals();
    TellOtherCalculators();
}

void DoseCalcView::InsertRows()
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    FlexGrid *grid = mHost.grdDose;
    const int r = RowCommandRow();
    // The TOTALS row may be chosen: the rows then go after the last sample.
    if (r < 1 || r > grid->Rows() - 1)
        return;

    qint32 count = 0;
    if (!askUntilTaken(LoadResStringEx(4561), QStringLiteral("1"), true, [&](const QString &answer) {
            count = ParseInsertRowCount(answer);
            return count != 0;
        }))
        return;

    // Every new row repeats the sample above the insertion point (the first one
    // when inserting at row 1) with no note, included.
    DoseLogSamples &samples = RowsToEdit(*log);
    mBlnFillingDoseGrid = true;
    for (qint32 i = 0; i < count; ++i) {
        std::shared_ptr<clsDoseLogSample> sample;
        if (samples.isEmpty()) {
            sample = defaultDoseSample();
            samples.add(sample);
        } else {
            const int source = std::clamp(r - 1, 1, samples.count());
            sample = std::make_shared<clsDoseLogSample>();
            if (const auto &from = samples.item(source))
                sample->Copy(*from);
            sample->Note.clear();
            sample->IsIncluded = true;
            // A row inserted is the user's, whichever row it repeats.
            sample->OfLog = false;
            if (r - 1 == 0)
                samples.add(sample, QString(), CollectionRef(1));
            else
                samples.add(sample, QString(), std::nullopt, CollectionRef(source));
        }
        grid->AddItem(sample->getLine(-1), r);
        grid->SetRowHeight(r, kSampleRowTwips);
        mShownSamples.insert(mShownSamples.begin() + std::min(r - 1, int(mShownSamples.size())), sample);
    }
    RenumberRows(r - 1);
    grid->SetRow(r);
    mBlnFillingDoseGrid = false;
    UpdateDoseTotals();
    TellOtherCalculators();
}

void DoseCalcView::SetLogExposureTime(float sngExposureTime, bool selectedRowOnShow)
{
    const std::shared_ptr<clsLog> log = mHost.mObjLog();
    const std::shared_ptr<clsLog> display = mHost.mObjDisplayLog();
    if (!log || !display)
        return;
    FlexGrid *grid = mHost.grdDose;
    // Given as the command with the calculator on show, the selected row takes
    // the new time too: the user picked it. Rows typed by hand change no other
    // way. The selected row is read first: the recalculation below redraws the
    // calculator when its tab shows.
    const bool onShow = selectedRowOnShow && mHost.tabLog->Tab() == eTabExpCalc && GridShowsOpenedLog();
    const int row = onShow ? grid->RowSel() : -1;
    const std::shared_ptr<clsDoseLogSample> picked = row >= 1 ? SampleOfRow(row) : nullptr;
    if (picked) {
        // A row typed by hand takes it as an edit; the log's own row follows the log.
        if (!picked->OfLog)
            log->MarkEdited();
        try {
            picked->Duration.setTime(FormatHHMMSS(sngExposureTime));
        } catch (const AppError &) {
            // No time of day: the row keeps its duration.
        }
    }

    // The log takes the time, and the zoomed copy shown, each worked out once:
    // the log first, so that the redraw the copy's pass brings shows its row new.
    log->MarkEdited();
    log->objLogOptions.ExposureTime = sngExposureTime;
    display->objLogOptions.ExposureTime = sngExposureTime;
    log->RecalcValues(0);
    FollowOpenedLog();
    if (display != log)
        display->RecalcValues(0);

    // A grid holding the log's rows shows them new whether or not its tab is on
    // show (a redraw has shown them already), and the row picked stays selected.
    if (!GridShowsOpenedLog())
        return;
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        const auto sample = SampleOfRow(r);
        if (sample && (sample->OfLog || sample == picked)) {
            const QStringList cells = sample->getLine(qint16(r)).split(QLatin1Char('\t'));
            for (int c = 0; c < std::min(int(cells.size()), grid->Cols()); ++c)
                grid->SetTextMatrix(r, c, cells[c]);
        }
    }
    if (onShow && row < grid->Rows() - 1) {
        mBlnFillingDoseGrid = true;
        grid->SetRow(row);
        mBlnFillingDoseGrid = false;
    }
    UpdateDoseTotals();
    if (picked)
        TellOtherCalculators();
}

// ---------------------------------------------------------------------------
// Buttons

void DoseCalcView::cmdReset_Click(int Index)
{
    // The rows are replaced: the entry being typed is stored first, as before
    // any command; one its cell refuses stops it.
    if (!StoreEntryBeingTyped())
        return;
    if (ShowMessage(LoadResStringEx(4812), MsgYesNo + MsgQuestion, gStrAppTitle) == AnswerNo)
        return;
    ShowDoseCalcTab(qint16(Index));
}

void DoseCalcView::chkSave_Click()
{
    const std::shared_ptr<clsLog> &log = mHost.mObjLog();
    if (log && log->SaveDoseCalc != mHost.chkSave->isChecked()) {
        log->SaveDoseCalc = mHost.chkSave->isChecked();
        log->MarkEdited();
        TellOtherCalculators();
    }
}
