#pragma once
// The small grids of the windows (the intervals table, the exposure calculator):
// a QTableWidget addressed as the drawing code addresses its grids.
//
// Rows and columns are numbered from 0 including the fixed ones. With FixedRows 1
// (the default) row 0 is the heading row: it is the table's header, so it stays in
// view while the rows scroll. FixedCols (0 by default) columns at the left take the
// heading colour and never become the current cell by mouse or keys.
//
// Row/Col name the current cell, which Text reads and writes; one cell is selected
// at a time, so RowSel/ColSel name the same cell. Moving the current cell, by code
// or by the user, raises LeaveCell while Row/Col still name the old cell, then
// EnterCell. Setting Row to the heading row is allowed (its cells can be written).
//
// Sizes are in twips: ColWidth, RowHeight (row 0: the heading) and the current
// cell's CellLeft/CellTop/CellWidth/CellHeight from the grid's top left corner.
// CellBackColor is the colour given to a cell, invalid when none was given.
// Redraw false suspends painting until it is set true again. The table is never
// edited in place: the windows lay their own editors over a cell.
//
// Tab and Shift+Tab (with Ctrl too) move the focus on to the window's next or
// previous control, as from any other control; the arrow keys move between cells.

#include <QTableWidget>
#include <QVector>

class QDragMoveEvent;
class QDropEvent;

class FlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget *parent = nullptr);

    int Rows() const { return rowCount() + mFixedRows; }
    void SetRows(int rows);
    int Cols() const { return columnCount(); }
    void SetCols(int cols);
    int FixedRows() const { return mFixedRows; }
    void SetFixedRows(int rows);   // 0 or 1
    int FixedCols() const { return mFixedCols; }
    void SetFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString &text);
    QString Text() const { return TextMatrix(mRow, mCol); }
    void SetText(const QString &text) { SetTextMatrix(mRow, mCol, text); }

    int Row() const { return mRow; }
    void SetRow(int row) { MoveTo(row, mCol); }
    int Col() const { return mCol; }
    void SetCol(int col) { MoveTo(mRow, col); }
    int RowSel() const { return mRow; }
    void SetRowSel(int row) { SetRow(row); }
    int ColSel() const { return mCol; }
    void SetColSel(int col) { SetCol(col); }

    // A row from tab-separated cells, added at the end or inserted as row index.
    // Cells beyond the last column are dropped; missing ones stay empty.
    void AddItem(const QString &item, int index = -1);
    void RemoveItem(int index);
    // Empties every cell and its colour; rows, columns and sizes stay.
    void Clear();

    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    Qt::Alignment ColAlignment(int col) const;
    void SetColAlignment(int col, Qt::Alignment alignment);

    QColor CellBackColor() const { return CellBackColorAt(mRow, mCol); }
    void SetCellBackColor(const QColor &colour) { SetCellBackColor(mRow, mCol, mRow, mCol, colour); }
    QColor CellBackColorAt(int row, int col) const;
    // Every cell of the range from (row1, col1) to (row2, col2), corners included.
    void SetCellBackColor(int row1, int col1, int row2, int col2, const QColor &colour);

    bool Redraw() const { return mRedraw; }
    void SetRedraw(bool on);
    // The first scrolling row in view.
    int TopRow() const;
    void SetTopRow(int row);

    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // Typed characters are the windows' own (KeyPress): the grid never jumps to
    // a cell whose text starts with them.
    void keyboardSearch(const QString &) override {}

    // Moves the keyboard focus from the grid on to the next control of the
    // window (`next`) or to the previous one, as Tab and Shift+Tab do.
    void FocusNextControl(bool next);

signals:
    void EnterCell();
    void LeaveCell();
    void Click();
    // The character code of a typed key (13 for Enter), before the grid moves on it.
    void KeyPress(int keyAscii);
    void GotFocus();
    // Any button pressed over the cells; the position in the grid's pixels. Only
    // the left button moves the current cell.
    void MouseDown(Qt::MouseButton button, const QPoint &position);
    // A drag over or dropped on the grid; a handler that takes it accepts the event.
    void DragOver(QDragMoveEvent *event);
    void DragDrop(QDropEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void MoveTo(int row, int col);
    void FollowCurrentCell(int row, int col);
    void ShowCurrentCell();
    QTableWidgetItem *CellItem(int row, int col) const;
    QTableWidgetItem *EnsureCellItem(int row, int col);
    QTableWidgetItem *EnsureCellItemAt(int tableRow, int col);
    void StyleItem(QTableWidgetItem *item, int col, bool heading) const;
    void EnsureHeaderItems();
    QRect CellRect() const;

    int mFixedRows = 1;
    int mFixedCols = 0;
    int mRow = 0;
    int mCol = 0;
    bool mRedraw = true;
    bool mMoving = false;
    QVector<Qt::Alignment> mAlignments;
};
