// The window's layout pass: tree | splitter | start page or tab set, with the
// display options and the summary panels in a strip below the tab set, and
// each tab's content filling the tab set. Everything is worked out in twips.

#include "frmExplorer.h"

#include "ChartControl.h"
#include "ControlGeometry.h"
#include "FlexGrid.h"
#include "TabSet.h"
#include "Twips.h"
#include "clsOptions.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

void frmExplorer::SizeControls(qint32 lngPos)
{
    const bool hiddenPanels = mObjOptions && mObjOptions->DefaultCumulativePanel == clsOptions::ePanelHidden;
    const bool displayed = IsLogDisplayed();
    const double P = hiddenPanels ? 3915.0 : std::max(double(lngPos), 1000.0);
    const double A = std::max(PixelsToTwips(width(), this) - (P + 164), 5500.0);
    const double H = std::max(PixelsToTwips(height(), this), 4395.0);
    const double T = std::max(hiddenPanels && displayed ? H - 30 : H - 1455, 5425.0);
    const double B = H - 1455;

    // Outer frame.
    MoveTwips(tvwTreeView, 0, 0, P, hiddenPanels && displayed ? H - 1455 : H - 30);
    MoveTwips(imgSplitter, P, 0, 72, H);
    MoveTwips(picDefault, P + 85, 0, A - 240, H - 30);
    PlaceStartPageButtons();
    MoveTwips(tabLog, P + 85, 0, A - 240, T);

    // The tabs' content: full width F, or N beside a side frame of 1950.
    const double F = A - 480;
    const double N = A - 2310 - 240;
    const double zoomWidth = gBlnShowZoomPanel ? N : F;
    for (int t : {eTabFullLog, eTabCumulativeGraph, eTabNoiseRating, eTabCompareHPD})
        MoveTwips(picTab(t), 120, 120, t == eTabNoiseRating || t == eTabCompareHPD ? F : zoomWidth, T - 540);
    MoveTwips(picTab(eTabIntervalsGraph), 120, 120, N, T - 540);
    for (int t = 0; t < kExplorerTabCount; ++t)
        if (ChartControl *chart = chaTab(t))
            MoveTwips(chart, 0, 0, TwipsRect(picTab(t)).width(), T - 540);
    MoveTwips(fraTable, 120, 120, zoomWidth, 555);
    const QRectF grid = TwipsRect(grdTable);
    MoveTwips(grdTable, 120, grid.top(), zoomWidth, T - 540 - grid.top());
    MoveTwips(fraDose, 120, 120, F, 555);
    MoveTwips(grdDose, 120, 720, F, T - 1140);
    MoveTwips(fraInterval, A - 2310, 120, 1950, T - 540);
    MoveTwips(lstInterval, 120, 360, 1710, T - 1020);
    MoveTwips(fraZoom, A - 2310, 120, 1950, T - 540);
    SetTopTwips(cmdApplyChanges, T - 795);
    SetTopTwips(cmdRevertChanges, T - 795);

    // The strip below the tab set.
    const double displayLeft = hiddenPanels ? 0 : P + 85;
    MoveTwips(fraDisplayBy, displayLeft, B + 120, 3915, 1335);
    MoveTwips(fraDfltCum, displayLeft + 3915 + 105, B + 120, 1755, 1335);
    if (!hiddenPanels) {
        const double x = displayLeft + 3915 + 105 + 1755 + 105;
        for (int i : {0, 2, 3})
            MoveTwips(fraDefaultData(i), x, T + 120, TwipsRect(fraDefaultData(i)).width(), 1735);
        MoveTwips(fraDefaultData(1), x + TwipsRect(fraDefaultData(0)).width() + 105, T + 120,
                  TwipsRect(fraDefaultData(1)).width(), 1735);
    }
}

void frmExplorer::PlaceStartPageButtons()
{
    // Two rows of three buttons of 3300 by 1755, a tenth of a button apart,
    // centred on the page.
    const QRectF page = TwipsRect(picDefault);
    const double top0 = page.height() < 3685.5 ? 0 : std::nearbyint((page.height() - 3685.5) / 2);
    const double left0 = page.width() < 10560 ? 0 : std::nearbyint((page.width() - 10560) / 2);
    for (int i = 0; i < StartPage::ButtonCount; ++i) {
        const double top = i < 3 ? top0 : std::nearbyint(top0 + 1755 * 1.1);
        const double left = std::nearbyint(left0 + (i % 3) * 3300 * 1.1);
        MoveTwips(picDefault->normal(i), left, top, 3300, 1755);
        MoveTwips(picDefault->hover(i), left, top, 3300, 1755);
    }
    picDefault->HideHoverPictures();
}
