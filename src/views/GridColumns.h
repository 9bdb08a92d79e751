#pragma once
// Fits a grid's columns to its width: the first column is 1750 twips wide, and
// the width left beside it (less 360 twips for the vertical scroll bar) is shared
// among the other columns in proportion to their present widths. The shares are
// taken over the first 15 columns, so a grid of more columns keeps the later ones
// beyond the visible width, reached by scrolling. Works for any table view,
// FlexGrid included; the grid repaints once.

#include <QtGlobal>

#include <vector>

class QTableView;

// The column widths that spread a grid's columns over its width: the first
// column 1750, the others scaled so that the first 15 fill what is left after it
// and 360 for the scroll bar (columns beyond the 15th scaled alike). When the
// other columns of the first 15 have no width at all there is nothing to scale
// by: they are left as they are.
std::vector<qint32> SpreadGridColumns(double gridWidth, const std::vector<qint32> &widths);


void SizeGridColumns(QTableView &grd);
