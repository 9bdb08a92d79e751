#pragma once
// Fits a grid's columns to its width: the first column is 1750 twips wide, and
// the width left beside it (less 360 twips for the vertical scroll bar) is shared
// among the other columns in proportion to their present widths. The shares are
// taken over the first 15 columns, so a grid of more columns keeps the later ones
// beyond the visible width, reached by scrolling. Works for any table view,
// FlexGrid included; the grid repaints once.

class QTableView;

void SizeGridColumns(QTableView &grd);
