#pragma once
// The two grids of the Explorer window addressed alike: the exposure calculator
// is a FlexGrid, the intervals table a table view over its model whose header
// is row 0 (model row r is grid row r + 1). Sizes are in twips.

#include <QtGlobal>

class QTableView;

namespace ExplorerGrid {

int Rows(const QTableView *grid);
int Cols(const QTableView *grid);
int ColWidth(const QTableView *grid, int col);
void SetColWidth(QTableView *grid, int col, int twips);
// Height of the header row; 0 when the grid shows none.
int HeaderHeight(const QTableView *grid);
// The first scrolling row in view (1 when there is none).
int TopRow(const QTableView *grid);
// Scrolls so that row is the first in view, as far as the grid can scroll; a row
// outside 1 to Rows - 1 is refused.
void SetTopRow(QTableView *grid, int row);
bool Redraw(const QTableView *grid);
void SetRedraw(QTableView *grid, bool on);

} // namespace ExplorerGrid
