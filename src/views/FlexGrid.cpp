/*
 * Implements FlexGrid on a QTableWidget by keeping two row numberings apart: grid rows count the
 * heading, which lives in the horizontal header items while FixedRows is 1, and table rows start
 * below it. mRow and mCol hold the current cell in grid numbering. ShowCurrentCell copies that
 * cell into the table's current cell under the mMoving guard, and moves the user makes come back
 * through currentCellChanged to FollowCurrentCell and MoveTo, which raise LeaveCell and EnterCell.
 * Cell items are made on demand and styled by StyleItem from the column's alignment, whether the
 * column is fixed, and the colour stored under kGivenColourRole.
 */
#include "FlexGrid.h"

#include "Twips.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// The colour given to a cell, kept apart from the brush it is painted with: cells
// of fixed columns are painted in the heading colour without having been given one.
constexpr int kGivenColourRole = Qt::UserRole + 1;
// The alignment of a column never given one, also used for any column beyond mAlignments.
const Qt::Alignment kDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

FlexGrid::FlexGrid(QWidget *parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    // A minimum of 1 lets SetRowHeight bring a row down to a single pixel.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setTabKeyNavigation(false);

    // Current-cell moves the table makes on its own, by mouse or keys, come back into mRow/mCol
    // here. FollowCurrentCell drops the moves that ShowCurrentCell makes, using mMoving.
    connect(this, &QTableWidget::currentCellChanged, this,
            [this](int row, int col, int, int) { FollowCurrentCell(row, col); });
    connect(this, &QTableWidget::cellClicked, this, [this](int, int) { emit Click(); });

    // Columns come first, so the header items that serve as heading cells exist from the start.
    // With FixedRows 1, SetRows(2) leaves one table row under the heading.
    SetCols(2);
    SetRows(2);
}

// ---------------------------------------------------------------- size

void FlexGrid::SetRows(int rows)
{
    // There are never fewer rows than fixed ones. With FixedRows 1, SetRows(0) keeps the heading
    // and leaves no table row, and SetRows(5) gives 4 table rows.
    rows = std::max(rows, mFixedRows);
    setRowCount(rows - mFixedRows);
    // A current row that was cut off moves to the new last row without LeaveCell or EnterCell. If
    // only the heading is left, ShowCurrentCell clears the table's current cell.
    if (mRow >= rows)
        mRow = rows - 1;
    ShowCurrentCell();
}

void FlexGrid::SetCols(int cols)
{
    cols = std::max(cols, 0);
    setColumnCount(cols);
    mAlignments.resize(cols, kDefaultAlignment);
    // Every column needs a header item, because CellItem and SetFixedRows use it as the heading
    // cell without a null check.
    EnsureHeaderItems();
    if (mCol >= cols)
        mCol = std::max(cols - 1, 0);
    ShowCurrentCell();
}

void FlexGrid::SetFixedRows(int rows)
{
    // Values other than 0 and 1 are clamped. The switch keeps the grid numbering: the row moving
    // between table and header stays row 0, so Rows() and mRow name the same cells as before.
    rows = std::clamp(rows, 0, 1);
    if (rows == mFixedRows)
        return;
    EnsureHeaderItems();
    if (rows == 1) {
        // The first row becomes the heading.
        if (rowCount() == 0)
            insertRow(0);
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem *heading = horizontalHeaderItem(c);
            const QTableWidgetItem *cell = item(0, c);
            heading->setText(cell ? cell->text() : QString());
            // The given colour moves with the text, so CellBackColorAt(0, c) answers the same
            // before and after.
            heading->setData(kGivenColourRole, cell ? cell->data(kGivenColourRole) : QVariant());
            StyleItem(heading, c, true);
        }
        removeRow(0);
    } else {
        // Going back to 0, the heading moves down into a new first table row. Its header item is
        // emptied but kept, so every column still has one.
        insertRow(0);
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem *heading = horizontalHeaderItem(c);
            QTableWidgetItem *cell = EnsureCellItemAt(0, c);
            cell->setText(heading->text());
            cell->setData(kGivenColourRole, heading->data(kGivenColourRole));
            StyleItem(cell, c, false);
            heading->setText(QString());
            heading->setData(kGivenColourRole, QVariant());
            StyleItem(heading, c, true);
        }
    }
    mFixedRows = rows;
    horizontalHeader()->setVisible(mFixedRows > 0);
    ShowCurrentCell();
}

void FlexGrid::SetFixedCols(int cols)
{
    // At least one column stays free: with 3 columns, SetFixedCols(5) gives 2. With no columns the
    // result is 0.
    cols = std::clamp(cols, 0, std::max(columnCount() - 1, 0));
    if (cols == mFixedCols)
        return;
    mFixedCols = cols;
    // Every existing cell is restyled at once. Cells created later get the same look through
    // StyleItem.
    for (int r = 0; r < Rows(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (QTableWidgetItem *cell = CellItem(r, c))
                StyleItem(cell, c, r < mFixedRows);
        }
    }
    // A current cell that now sits in a fixed column moves to the first free column, which raises
    // LeaveCell and EnterCell.
    if (mCol < mFixedCols && columnCount() > mFixedCols)
        MoveTo(mRow, mFixedCols);
}

// ---------------------------------------------------------------- cells

QTableWidgetItem *FlexGrid::CellItem(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= columnCount())
        return nullptr;
    // The result is null for a body cell that was never written. The heading cell always exists,
    // through EnsureHeaderItems.
    return row < mFixedRows ? horizontalHeaderItem(col) : item(row - mFixedRows, col);
}

// Takes a table row, not a grid row. A new item is styled before it is placed, so it gets its
// column's alignment and fixed look.
QTableWidgetItem *FlexGrid::EnsureCellItemAt(int tableRow, int col)
{
    QTableWidgetItem *cell = item(tableRow, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        StyleItem(cell, col, false);
        setItem(tableRow, col, cell);
    }
    return cell;
}

QTableWidgetItem *FlexGrid::EnsureCellItem(int row, int col)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= columnCount())
        return nullptr;
    if (row < mFixedRows)
        return horizontalHeaderItem(col);
    return EnsureCellItemAt(row - mFixedRows, col);
}

void FlexGrid::StyleItem(QTableWidgetItem *cell, int col, bool heading) const
{
    // Flags are set only on body cells. Fixed body cells are enabled but not selectable, which
    // keeps a click from making them current.
    cell->setTextAlignment(col < mAlignments.size() ? mAlignments[col] : kDefaultAlignment);
    const bool fixed = col < mFixedCols;
    if (!heading)
        cell->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // A given colour wins. Without one, a fixed body cell takes the palette's button brush, and
    // any other cell an empty brush, which paints the view's default.
    const QColor given = cell->data(kGivenColourRole).value<QColor>();
    if (given.isValid())
        cell->setBackground(given);
    else if (fixed && !heading)
        cell->setBackground(palette().button());
    else
        cell->setBackground(QBrush());
}

void FlexGrid::EnsureHeaderItems()
{
    for (int c = 0; c < columnCount(); ++c) {
        if (!horizontalHeaderItem(c)) {
            auto *heading = new QTableWidgetItem;
            heading->setTextAlignment(mAlignments.value(c, kDefaultAlignment));
            setHorizontalHeaderItem(c, heading);
        }
    }
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    const QTableWidgetItem *cell = CellItem(row, col);
    return cell ? cell->text() : QString();
}

void FlexGrid::SetTextMatrix(int row, int col, const QString &text)
{
    if (QTableWidgetItem *cell = EnsureCellItem(row, col))
        cell->setText(text);
}

void FlexGrid::AddItem(const QString &itemText, int index)
{
    // A negative index appends. Any other index is clamped between the first table row and the
    // end, so with FixedRows 1, AddItem(s, 0) inserts at row 1, under the heading.
    const int row = index < 0 ? Rows() : std::clamp(index, mFixedRows, Rows());
    const int tableRow = row - mFixedRows;
    insertRow(tableRow);
    // On a two-column grid, "a\t\tc" writes "a" to column 0. The empty cell gets no item, and "c"
    // is dropped.
    const QStringList cells = itemText.split(QLatin1Char('\t'));
    const int filled = std::min<int>(int(cells.size()), columnCount());
    for (int c = 0; c < filled; ++c) {
        if (!cells[c].isEmpty())
            EnsureCellItemAt(tableRow, c)->setText(cells[c]);
    }
    // The insert shifts the table's current cell. This puts it back on grid row mRow, which may
    // now hold the new row, and raises no cell events.
    ShowCurrentCell();
}

void FlexGrid::RemoveItem(int index)
{
    if (index < mFixedRows || index >= Rows())
        return;
    removeRow(index - mFixedRows);
    // Removing the last row moves the current row up, without cell events.
    if (mRow >= Rows())
        mRow = Rows() - 1;
    ShowCurrentCell();
}

void FlexGrid::Clear()
{
    // clearContents deletes the body items, with their text and colours, but not the header items.
    // Those are emptied and restyled here so that they stay in place.
    clearContents();
    for (int c = 0; c < columnCount(); ++c) {
        QTableWidgetItem *heading = horizontalHeaderItem(c);
        heading->setText(QString());
        heading->setData(kGivenColourRole, QVariant());
        StyleItem(heading, c, true);
    }
}

// ---------------------------------------------------------------- sizes and looks

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= columnCount())
        return 0;
    return RoundTwips(PixelsToTwips(columnWidth(col), this));
}

void FlexGrid::SetColWidth(int col, int twips)
{
    if (col >= 0 && col < columnCount())
        setColumnWidth(col, std::max(0, TwipsToPixels(twips, this)));
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    if (row < mFixedRows) {
        const QHeaderView *header = horizontalHeader();
        // A hidden header has no height to read, so its size hint is used.
        const int pixels = header->isVisible() ? header->height() : header->sizeHint().height();
        return RoundTwips(PixelsToTwips(pixels, this));
    }
    return RoundTwips(PixelsToTwips(rowHeight(row - mFixedRows), this));
}

void FlexGrid::SetRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // The heading height is set as the header's fixed height. Any row gets at least 1 pixel.
    const int pixels = std::max(1, TwipsToPixels(twips, this));
    if (row < mFixedRows)
        horizontalHeader()->setFixedHeight(pixels);
    else
        setRowHeight(row - mFixedRows, pixels);
}

Qt::Alignment FlexGrid::ColAlignment(int col) const
{
    return mAlignments.value(col, kDefaultAlignment);
}

void FlexGrid::SetColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= columnCount())
        return;
    mAlignments[col] = alignment;
    // Existing cells, the heading included, are realigned now. Cells made later take mAlignments
    // through StyleItem.
    for (int r = 0; r < Rows(); ++r) {
        if (QTableWidgetItem *cell = CellItem(r, col))
            cell->setTextAlignment(alignment);
    }
}

QColor FlexGrid::CellBackColorAt(int row, int col) const
{
    const QTableWidgetItem *cell = CellItem(row, col);
    // Reads the given colour, not the painted brush, so a fixed cell painted in the button colour
    // answers invalid.
    return cell ? cell->data(kGivenColourRole).value<QColor>() : QColor();
}

void FlexGrid::SetCellBackColor(int row1, int col1, int row2, int col2, const QColor &colour)
{
    // Corners may come in either order and are clipped to the grid: (3, 2) to (1, -1) covers rows
    // 1–3 and columns 0–2. An invalid colour removes the given one, so the cell returns to its
    // default or fixed look.
    const int rowFrom = std::max(std::min(row1, row2), 0);
    const int rowTo = std::min(std::max(row1, row2), Rows() - 1);
    const int colFrom = std::max(std::min(col1, col2), 0);
    const int colTo = std::min(std::max(col1, col2), columnCount() - 1);
    for (int r = rowFrom; r <= rowTo; ++r) {
        for (int c = colFrom; c <= colTo; ++c) {
            QTableWidgetItem *cell = EnsureCellItem(r, c);
            cell->setData(kGivenColourRole, colour.isValid() ? QVariant(colour) : QVariant());
            StyleItem(cell, c, r < mFixedRows);
        }
    }
}

void FlexGrid::SetRedraw(bool on)
{
    if (on == mRedraw)
        return;
    mRedraw = on;
    setUpdatesEnabled(on);
    // Turning updates back on repaints the viewport once, so it shows everything changed in the
    // meantime.
    if (on)
        viewport()->update();
}

int FlexGrid::TopRow() const
{
    if (rowCount() == 0)
        return mFixedRows;
    // In ScrollPerItem mode the scroll bar's value counts table rows. Value 3 with FixedRows 1
    // gives grid row 4.
    return verticalScrollBar()->value() + mFixedRows;
}

void FlexGrid::SetTopRow(int row)
{
    if (row < mFixedRows || row >= Rows())
        return;
    // The scroll range follows the rows only after a layout pass; bring it up to
    // date so a row just added can be scrolled to at once.
    updateGeometries();
    verticalScrollBar()->setValue(row - mFixedRows);
}

QRect FlexGrid::CellRect() const
{
    // The whole cell as the sizes give it, its grid line included.
    if (mRow < mFixedRows) {
        const QHeaderView *header = horizontalHeader();
        // The header's position inside the grid is added to the section offset, so heading rects
        // share the body cells' origin.
        return QRect(header->x() + header->sectionViewportPosition(mCol), header->y(), columnWidth(mCol),
                     header->height());
    }
    // Viewport positions are mapped into the grid, so the header and frame above and to the left
    // are counted.
    const QPoint corner = viewport()->mapTo(this, QPoint(columnViewportPosition(mCol),
                                                          rowViewportPosition(mRow - mFixedRows)));
    return QRect(corner, QSize(columnWidth(mCol), rowHeight(mRow - mFixedRows)));
}

int FlexGrid::CellLeft() const
{
    return RoundTwips(PixelsToTwips(CellRect().left(), this));
}

int FlexGrid::CellTop() const
{
    return RoundTwips(PixelsToTwips(CellRect().top(), this));
}

int FlexGrid::CellWidth() const
{
    return RoundTwips(PixelsToTwips(CellRect().width(), this));
}

int FlexGrid::CellHeight() const
{
    return RoundTwips(PixelsToTwips(CellRect().height(), this));
}

// ---------------------------------------------------------------- the current cell

void FlexGrid::MoveTo(int row, int col)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= columnCount())
        return;
    if (row == mRow && col == mCol)
        return;
    // Code may move to the heading row or into a fixed column, which the mouse and keys cannot.
    emit LeaveCell();
    mRow = row;
    mCol = col;
    ShowCurrentCell();
    emit EnterCell();
}

void FlexGrid::FollowCurrentCell(int row, int col)
{
    // Moves of the table's own current cell that this class makes are not news.
    if (mMoving || row < 0 || col < 0)
        return;
    // The guard also drops -1, which comes when the table's current cell is cleared. Table row 0
    // is grid row 1 when FixedRows is 1.
    MoveTo(row + mFixedRows, col);
}

void FlexGrid::ShowCurrentCell()
{
    // The currentCellChanged raised by the calls below finds mMoving set, so FollowCurrentCell
    // does not call MoveTo again.
    mMoving = true;
    if (mRow >= mFixedRows && mRow < Rows() && mCol < columnCount())
        setCurrentCell(mRow - mFixedRows, mCol);
    else
        setCurrentIndex(QModelIndex());
    mMoving = false;
}

// ---------------------------------------------------------------- events

void FlexGrid::FocusNextControl(bool next)
{
    // focusNextPrevChild is protected in QWidget. This wrapper lets window code move the focus on
    // from the grid.
    focusNextPrevChild(next);
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    // Tab with Ctrl, which a window otherwise leaves to the control, leaves the
    // grid as Tab does (Tab alone never reaches here); it types nothing.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // Backtab and Shift+Tab go to the previous control. The event is accepted so the table
        // does not handle it as well.
        FocusNextControl(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    // Delete comes with the DEL character on some keyboards; it types nothing.
    const QString text = event->text();
    // Only the first character is reported. Keys without text, such as the arrows, raise no
    // KeyPress.
    if (!text.isEmpty() && text.at(0) != QChar(0x7f))
        emit KeyPress(text.at(0).unicode());
    QTableWidget::keyPressEvent(event);
}

void FlexGrid::focusInEvent(QFocusEvent *event)
{
    QTableWidget::focusInEvent(event);
    emit GotFocus();
}

void FlexGrid::mousePressEvent(QMouseEvent *event)
{
    // The press position arrives in viewport coordinates and is mapped into the grid's, the same
    // origin as CellLeft and CellTop.
    emit MouseDown(event->button(), viewport()->mapTo(this, event->position().toPoint()));
    // The right button opens a popup for the current cell; it does not move it.
    if (event->button() == Qt::RightButton)
        return;
    // columnAt gives -1 past the last column, so a press there still reaches the base class.
    if (columnAt(int(event->position().x())) < mFixedCols && columnAt(int(event->position().x())) >= 0)
        return;   // fixed columns never become the current cell
    QTableWidget::mousePressEvent(event);
}

QModelIndex FlexGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    // A keyboard move that lands in a fixed column goes to the first free column of that row. With
    // 2 fixed columns, Left from column 2 stays on column 2.
    if (next.isValid() && next.column() < mFixedCols && columnCount() > mFixedCols)
        next = model()->index(next.row(), mFixedCols);
    return next;
}

void FlexGrid::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is handled as a move, so both raise DragOver.
    dragMoveEvent(event);
}

void FlexGrid::dragMoveEvent(QDragMoveEvent *event)
{
    // The event is ignored first, so a drag that no handler accepts is refused.
    event->ignore();
    emit DragOver(event);
}

void FlexGrid::dropEvent(QDropEvent *event)
{
    event->ignore();
    emit DragDrop(event);
}
