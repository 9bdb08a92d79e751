// The layout pass of the Explorer window: the outer frame (tree, splitter, start
// page, tab set, summary strip) and the content of the tab pages. The labels of
// the Cumultv (Data) panels are in CumulativePanelLayout.cpp.
//
// Positions are twips held as doubles. Where a quantity is rounded it becomes a
// whole twip with halves going to the even neighbour (RoundTwips), and the order
// of the steps is kept: a step may read what an earlier one set.

#include "ExplorerLayout.h"

#include "Twips.h"

#include <algorithm>
#include <cmath>

namespace {

using LP = LayoutProperty;

// The frames below the tab set, and the band they take: 120 above them, 30
// below them.
constexpr qint32 kStripFrameHeight = 1335;
constexpr qint32 kStripBand = 120 + kStripFrameHeight + 30;

void set(ExplorerLayout &out, const char *control, int index, LayoutProperty property, double value)
{
    out.steps.push_back({QString::fromLatin1(control), index, property, value});
}

void set(ExplorerLayout &out, const char *control, LayoutProperty property, double value)
{
    set(out, control, -1, property, value);
}

// The start page's six buttons, in the order they fill the grid row by row,
// each with its hover twin.
const char *const kStartButtons[][2] = {
    {"imgDownload", "imgDownloadHov"}, {"imgOpenFile", "imgOpenFileHov"}, {"imgSettings", "imgSettingsHov"},
    {"imgUpdateHPD", "imgUpdateHPDHov"}, {"imgManual", "imgManualHov"}, {"imgProducts", "imgProductsHov"},
};

// A grid of 2 rows by 3 buttons of 3300 by 1755, a tenth of a button apart,
// centred on a page of the given size (at its top left when the page is smaller).
void PlaceStartPageButtons(ExplorerLayout &out, double pageWidth, double pageHeight)
{
    constexpr double kButtonWidth = 3300, kButtonHeight = 1755;
    // Steps and sizes in tenths of a button, kept exact (1755 * 1.1 is 1930.5,
    // a half that must reach the rounding as one).
    constexpr double kStepAcross = kButtonWidth + 330, kStepDown = kButtonHeight + 175.5;
    constexpr double kGridWidth = 3 * kButtonWidth + 2 * 330, kGridHeight = 2 * kButtonHeight + 175.5;
    const double top0 = pageHeight < kGridHeight ? 0 : RoundTwips((pageHeight - kGridHeight) / 2);
    const double left0 = pageWidth < kGridWidth ? 0 : RoundTwips((pageWidth - kGridWidth) / 2);
    double top = top0;
    int button = 0;
    for (int row = 1; row <= 2; ++row) {
        if (row > 1)
            top = RoundTwips(top + kStepDown);
        double left = left0;
        for (int column = 1; column <= 3; ++column, ++button) {
            if (column > 1)
                left = RoundTwips(left + kStepAcross);
            for (const char *image : kStartButtons[button]) {
                set(out, image, LP::Left, left);
                set(out, image, LP::Top, top);
                set(out, image, LP::Width, kButtonWidth);
                set(out, image, LP::Height, kButtonHeight);
            }
            set(out, kStartButtons[button][1], -1, LP::Hide, 0);
        }
    }
}

} // namespace

std::optional<double> ExplorerLayout::value(const QString &control, int index, LayoutProperty property) const
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (it->property == property && it->index == index && it->control == control)
            return it->value;
    return std::nullopt;
}

bool ExplorerLayout::hides(const QString &control, int index) const
{
    return std::any_of(steps.begin(), steps.end(), [&](const LayoutStep &s) {
        return s.property == LayoutProperty::Hide && s.index == index && s.control == control;
    });
}

ExplorerLayout ComputeExplorerLayout(const ExplorerLayoutInput &in)
{
    ExplorerLayout out;
    out.steps.reserve(480);

    // The tree's width, at least 1000; the hidden-panel mode puts the display
    // options under the tree, which then takes exactly their width.
    qint32 P = std::max(in.lngPos, qint32(1000));
    double displayLeft;
    if (in.hiddenPanelMode) {
        P = 3915;
        displayLeft = 0;
    } else {
        displayLeft = P + 85;
    }
    set(out, "fraDisplayBy", LP::Left, displayLeft);

    set(out, "tvwTreeView", LP::Left, 0);
    set(out, "tvwTreeView", LP::Width, P);
    set(out, "imgSplitter", LP::Left, P);
    set(out, "imgSplitter", LP::Width, 72);
    set(out, "picDefault", LP::Left, P + 85);
    set(out, "tabLog", LP::Left, P + 85);

    // The right-hand column ends 30 inside the window's right edge, as the tree
    // and the start page end 30 above its bottom (the tab set is A - 240 wide
    // from P + 85); too narrow a window lets it run past its edge.
    const double A = std::max(in.Width - P + 125, 5500.0);
    const double rightWidth = RoundTwips(A - 240);
    set(out, "picDefault", LP::Width, rightWidth);
    set(out, "tabLog", LP::Width, rightWidth);

    // The heights, which the Cumultv (Data) page's width depends on: a page
    // shorter than its panels has a scroll bar down beside them.
    // The strip below the tab set holds its frames, 1335 high, 120 below the tab
    // set and 30 above the window's bottom edge: all of each frame shows.
    const qint32 H = std::max(RoundTwips(in.ScaleHeight), qint32(4395));
    const bool displayOptionsUnderTree = in.hiddenPanelMode && in.logDisplayed;
    const qint32 T = std::max(displayOptionsUnderTree ? H - 30 : H - kStripBand, qint32(5425));
    const bool pageScrolls = in.cumulativeDataBottom + 120 > T - 855;

    LayOutTabPagesAcross(out, A, in);
    LayOutCumulativePanelsAcross(out, A, pageScrolls ? in.scrollBarWidth : 0, in.showZoomPanel);

    // The strip below the tab set, from the splitter: display options, the
    // panel choice 105 to their right, then the summary panels 105 further.
    set(out, "fraDisplayBy", LP::Width, 3915);
    set(out, "fraDfltCum", LP::Width, 1755);
    const double choiceLeft = RoundTwips(displayLeft + 3915 + 105);
    set(out, "fraDfltCum", LP::Left, choiceLeft);
    const double x = RoundTwips(choiceLeft + 1755 + 105);
    for (int i : {0, 2, 3})
        set(out, "fraDefaultData", i, LP::Left, x);
    set(out, "fraDefaultData", 1, LP::Left, in.fraDefaultData0Width + x + 105);

    set(out, "tvwTreeView", LP::Top, 0);
    set(out, "tvwTreeView", LP::Height, displayOptionsUnderTree ? H - kStripBand : H - 30);
    set(out, "imgSplitter", LP::Top, 0);
    set(out, "imgSplitter", LP::Height, H);
    set(out, "picDefault", LP::Top, 0);
    set(out, "picDefault", LP::Height, H - 30);

    PlaceStartPageButtons(out, rightWidth, H - 30);

    set(out, "tabLog", LP::Top, 0);
    set(out, "tabLog", LP::Height, T);
    const qint32 B = H - kStripBand;

    LayOutCumulativePanelsDown(out, T);
    LayOutTabPagesDown(out, T);

    // Under the tab set the strip starts 120 below it, as the summary panels
    // beside it do: a window too short for both lets the strip run past its
    // bottom edge instead of over the tabs. Under the tree it follows the bottom.
    const qint32 stripTop = displayOptionsUnderTree ? B : T;
    set(out, "fraDisplayBy", LP::Top, stripTop + 120);
    set(out, "fraDisplayBy", LP::Height, kStripFrameHeight);
    set(out, "fraDfltCum", LP::Top, stripTop + 120);
    set(out, "fraDfltCum", LP::Height, kStripFrameHeight);
    // The summary panels are as high as the frames beside them: their three
    // rows end 1260 down.
    if (!in.hiddenPanelMode) {
        for (int i = 0; i <= 3; ++i) {
            set(out, "fraDefaultData", i, LP::Top, T + 120);
            set(out, "fraDefaultData", i, LP::Height, kStripFrameHeight);
        }
    }

    out.P = P;
    out.A = A;
    out.H = H;
    out.T = T;
    out.B = B;
    return out;
}

// ---------------------------------------------------------------------------
// The tab pages. The tab set is A - 240 wide; its content keeps 120 from either
// side, F wide, or N wide beside a 1950-wide side frame at A - 2310.

void LayOutTabPagesAcross(ExplorerLayout &out, double A, const ExplorerLayoutInput &in)
{
    const double F = A - 480;
    const double N = A - kSideFrameFromRight - 240;

    set(out, "fraTable", LP::Left, 120);
    set(out, "grdTable", LP::Left, 120);
    set(out, "fraDose", LP::Left, 120);
    set(out, "grdDose", LP::Left, 120);
    set(out, "picTab", 0, LP::Left, 120);
    set(out, "chaTab", 0, LP::Left, 0);

    const auto zoomable = [&](double width) {
        set(out, "fraTable", LP::Width, width);
        set(out, "grdTable", LP::Width, width);
        set(out, "picTab", 0, LP::Width, width);
        set(out, "chaTab", 0, LP::Width, width);
        set(out, "picTab", 3, LP::Width, width);
        set(out, "chaTab", 3, LP::Width, width);
    };
    if (in.showZoomPanel) {
        zoomable(N);
        set(out, "fraZoom", LP::Left, A - kSideFrameFromRight);
        set(out, "fraZoom", LP::Width, 1950);
        set(out, "optZoom", 0, LP::Left, 120);
        set(out, "optZoom", 1, LP::Left, 810);
        set(out, "optZoom", 0, LP::Width, 735);
        set(out, "optZoom", 1, LP::Width, 735);
        for (int i = 0; i <= 1; ++i) {
            set(out, "lblZoom", i, LP::Left, 120);
            set(out, "lstZoom", i, LP::Left, 120);
            set(out, "lblZoom", i, LP::Width, 1710);
            set(out, "lstZoom", i, LP::Width, 1710);
        }
        set(out, "cmdApplyZoom", LP::Left, 480);
        set(out, "cmdApplyZoom", LP::Width, 1095);
    } else {
        zoomable(F);
    }

    set(out, "fraDose", LP::Width, F);
    set(out, "grdDose", LP::Width, F);
    set(out, "grdTable", LP::SizeGridColumns, 0);
    set(out, "grdDose", LP::SizeGridColumns, 0);

    // The interval chart always leaves room for its interval list.
    set(out, "picTab", 2, LP::Left, 120);
    set(out, "picTab", 2, LP::Width, N);
    set(out, "chaTab", 2, LP::Left, 0);
    set(out, "chaTab", 2, LP::Width, N);
    set(out, "fraInterval", LP::Left, A - kSideFrameFromRight);
    set(out, "fraInterval", LP::Width, 1950);
    set(out, "lstInterval", LP::Left, 120);
    set(out, "lstInterval", LP::Width, 1710);

    set(out, "picTab", 3, LP::Left, 120);
    set(out, "chaTab", 3, LP::Left, 0);

    set(out, "picTab", 4, LP::Left, 120);
    set(out, "picTab", 4, LP::Width, F);
    set(out, "chaTab", 4, LP::Left, 0);
    set(out, "chaTab", 4, LP::Width, F);

    set(out, "picTab", 5, LP::Left, 120);
    set(out, "picTab", 5, LP::Width, F);
    set(out, "cmdHPD", LP::Left, 240);
    set(out, "cmdHPD", LP::Top, 240);
    set(out, "fraHPD", LP::Left, 240);
    set(out, "fraHPD", LP::Top, 240 + in.cmdHPDHeight + 240);
    // The comparison chart starts right of the protector's results when they show.
    const double x = in.fraHPDVisible ? RoundTwips(240 + in.fraHPDWidth + 480) : 0;
    set(out, "chaTab", 5, LP::Left, x);
    set(out, "chaTab", 5, LP::Width, F - x);
}

void LayOutTabPagesDown(ExplorerLayout &out, qint32 T)
{
    set(out, "picTab", 0, LP::Top, 120);
    set(out, "chaTab", 0, LP::Top, 0);
    // The grid's Top is left as the channel choice above it has it (120 or 720).
    set(out, "fraTable", LP::Height, 555);
    set(out, "grdTable", LP::Height, T - 1140);
    set(out, "picTab", 0, LP::Height, T - 540);
    set(out, "chaTab", 0, LP::Height, T - 540);

    set(out, "fraDose", LP::Top, 120);
    set(out, "grdDose", LP::Top, 720);
    set(out, "fraDose", LP::Height, 555);
    set(out, "grdDose", LP::Height, T - 1140);

    // The zoom lists share the frame's height; the button sits 90 below the second.
    set(out, "fraZoom", LP::Top, 120);
    set(out, "fraZoom", LP::Height, T - 540);
    set(out, "optZoom", 0, LP::Top, 360);
    set(out, "optZoom", 1, LP::Top, 360);
    set(out, "lblZoom", 0, LP::Top, 720);
    set(out, "lstZoom", 0, LP::Top, 960);
    const qint32 z = RoundTwips((T - 2520) / 2.0);
    set(out, "lstZoom", 0, LP::Height, z);
    set(out, "lstZoom", 1, LP::Height, z);
    const qint32 y = z + 1200;
    set(out, "lblZoom", 1, LP::Top, y);
    set(out, "lstZoom", 1, LP::Top, y + 240);
    set(out, "cmdApplyZoom", LP::Top, y + z + 330);

    set(out, "picTab", 2, LP::Top, 120);
    set(out, "picTab", 2, LP::Height, T - 540);
    set(out, "chaTab", 2, LP::Top, 0);
    set(out, "chaTab", 2, LP::Height, T - 540);

    set(out, "fraInterval", LP::Top, 120);
    set(out, "fraInterval", LP::Height, T - 540);
    set(out, "lstInterval", LP::Top, 360);
    set(out, "lstInterval", LP::Height, T - 1020);

    for (int i = 3; i <= 5; ++i) {
        set(out, "picTab", i, LP::Top, 120);
        set(out, "chaTab", i, LP::Top, 0);
        set(out, "picTab", i, LP::Height, T - 540);
        set(out, "chaTab", i, LP::Height, T - 540);
    }
}

// ---------------------------------------------------------------------------
// Grids and the wheel.

qint32 WheelPageRows(double gridHeight, double headerHeight)
{
    qint32 step = 0;
    if (headerHeight > 0)
        step = qint32(std::floor(gridHeight / headerHeight));
    return std::max(step, qint32(10));
}

qint32 WheelTopRow(qint32 topRow, qint32 rows, qint32 step, qint32 rotation)
{
    if (rotation <= 0)
        return std::min(topRow + step, rows - 1);
    return std::max(topRow - step, qint32(1));
}
