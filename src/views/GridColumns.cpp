/*
 * Computes the twips widths that fit a grid's columns to its width, then applies them in pixels.
 * SizeGridColumns reads the present widths, has SpreadGridColumns scale them, and writes them back
 * with updates off.
 */
#include "GridColumns.h"

#include "ControlGeometry.h"
#include "Twips.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace {

double columnTwips(const QTableView &grd, int col)
{
    return double(RoundTwips(PixelsToTwips(grd.columnWidth(col), &grd)));
}

} // namespace

std::vector<qint32> SpreadGridColumns(double gridWidth, const std::vector<qint32> &widths)
{
    std::vector<qint32> result = widths;
    if (result.empty())
        return result;
    const std::size_t cols = result.size();
    const std::size_t n = std::min<std::size_t>(cols, 15);
    result[0] = 1750;
    // Example: with gridWidth 7110 and widths {1000, 1000, 3000}, avail is 7110 − 1750 − 360 =
    // 5000 and s is 4000. The later columns become 1250 and 3750.
    const qint32 avail = RoundTwips(gridWidth - result[0] - 360);
    qint64 s = 0;
    for (std::size_t i = 1; i < n; ++i)
        s += result[i];
    // A single column, or free columns that are all 0 wide, leaves only the first column set to
    // 1750.
    if (s == 0)
        return result;
    for (std::size_t i = 1; i < cols; ++i)
        result[i] = RoundTwips(double(result[i]) / double(s) * avail);
    return result;
}

void SizeGridColumns(QTableView &grd)
{
    const int cols = grd.model() ? grd.model()->columnCount() : 0;
    if (cols == 0)
        return;
    const bool updates = grd.updatesEnabled();
    // Updates stay off while the widths change, so the grid repaints once, then return to their
    // previous state.
    grd.setUpdatesEnabled(false);
    std::vector<qint32> widths(std::size_t(cols), 0);
    for (int i = 0; i < cols; ++i)
        widths[std::size_t(i)] = qint32(columnTwips(grd, i));
    const std::vector<qint32> spread = SpreadGridColumns(TwipsRect(&grd).width(), widths);
    for (int i = 0; i < cols; ++i)
        grd.setColumnWidth(i, std::max(0, TwipsToPixels(spread[std::size_t(i)], &grd)));
    grd.setUpdatesEnabled(updates);
}
