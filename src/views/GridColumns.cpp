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

void SizeGridColumns(QTableView &grd)
{
    const int cols = grd.model() ? grd.model()->columnCount() : 0;
    if (cols == 0)
        return;
    const bool updates = grd.updatesEnabled();
    grd.setUpdatesEnabled(false);
    const int n = cols <= 15 ? cols : 15;
    grd.setColumnWidth(0, TwipsToPixels(1750, &grd));
    const double avail = std::nearbyint(TwipsRect(&grd).width() - 1750 - 360);
    double s = 0;
    for (int i = 1; i < n; ++i)
        s += columnTwips(grd, i);
    if (s > 0)
        for (int i = 1; i < cols; ++i)
            grd.setColumnWidth(i, std::max(0, TwipsToPixels(std::nearbyint(columnTwips(grd, i) / s * avail), &grd)));
    grd.setUpdatesEnabled(updates);
}
