/*
 * Each accessor hands the call to the FlexGrid when the grid is one, and otherwise works on the
 * plain table view through its model, horizontal header, vertical header and scroll bar. On that
 * plain path the header is row 0, so model row r is grid row r + 1, and pixel sizes convert to and
 * from rounded twips.
 */
#include "ExplorerGrids.h"

#include "FlexGrid.h"
#include "Twips.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace ExplorerGrid {

namespace {

const FlexGrid *flex(const QTableView *grid)
{
    return qobject_cast<const FlexGrid *>(grid);
}

FlexGrid *flex(QTableView *grid)
{
    return qobject_cast<FlexGrid *>(grid);
}

int modelRows(const QTableView *grid)
{
    return grid->model() ? grid->model()->rowCount(grid->rootIndex()) : 0;
}

} // namespace

int Rows(const QTableView *grid)
{
    if (const FlexGrid *g = flex(grid))
        return g->Rows();
    // The header row is counted too, so a view with no model or an empty one reports 1 row.
    return modelRows(grid) + 1;
}

int Cols(const QTableView *grid)
{
    if (const FlexGrid *g = flex(grid))
        return g->Cols();
    return grid->model() ? grid->model()->columnCount(grid->rootIndex()) : 0;
}

int ColWidth(const QTableView *grid, int col)
{
    if (const FlexGrid *g = flex(grid))
        return g->ColWidth(col);
    // A column outside the model's range reports width 0.
    if (col < 0 || col >= Cols(grid))
        return 0;
    return RoundTwips(PixelsToTwips(grid->columnWidth(col), grid));
}

void SetColWidth(QTableView *grid, int col, int twips)
{
    if (FlexGrid *g = flex(grid)) {
        g->SetColWidth(col, twips);
        return;
    }
    // A column outside the range is ignored, and a negative width becomes 0 pixels.
    if (col >= 0 && col < Cols(grid))
        grid->setColumnWidth(col, qMax(0, TwipsToPixels(twips, grid)));
}

int HeaderHeight(const QTableView *grid)
{
    if (const FlexGrid *g = flex(grid))
        return g->FixedRows() > 0 ? g->RowHeight(0) : 0;
    const QHeaderView *header = grid->horizontalHeader();
    if (header->isHidden())
        return 0;
    // A header that is neither hidden nor visible yet has no laid-out height, so its size hint
    // gives the height.
    const int pixels = header->isVisible() ? header->height() : header->sizeHint().height();
    return RoundTwips(PixelsToTwips(pixels, grid));
}

int TopRow(const QTableView *grid)
{
    if (const FlexGrid *g = flex(grid))
        return g->TopRow();
    const int row = grid->rowAt(0);
    // rowAt(0) is the model row at the top of the viewport, or -1 when none is there; for example,
    // model row 4 gives grid row 5.
    return row < 0 ? 1 : row + 1;
}

void SetTopRow(QTableView *grid, int row)
{
    if (FlexGrid *g = flex(grid)) {
        g->SetTopRow(row);
        return;
    }
    if (row < 1 || row >= Rows(grid))
        return;
    // The scroll range follows the rows only after a layout pass; bring it up to
    // date so that rows just added can be scrolled to.
    grid->doItemsLayout();
    const QHeaderView *rows = grid->verticalHeader();
    QScrollBar *bar = grid->verticalScrollBar();
    // In per-item mode the scroll bar counts rows, so it takes the row's visual index; otherwise
    // it counts pixels, so it takes the row's position. Grid row r is model row r - 1.
    if (grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        bar->setValue(rows->visualIndex(row - 1));
    else
        bar->setValue(rows->sectionPosition(row - 1));
}

bool Redraw(const QTableView *grid)
{
    if (const FlexGrid *g = flex(grid))
        return g->Redraw();
    return grid->updatesEnabled();
}

void SetRedraw(QTableView *grid, bool on)
{
    if (FlexGrid *g = flex(grid)) {
        g->SetRedraw(on);
        return;
    }
    grid->setUpdatesEnabled(on);
    // Turning updates back on repaints the viewport, so changes made while updates were off are
    // shown.
    if (on)
        grid->viewport()->update();
}

} // namespace ExplorerGrid
