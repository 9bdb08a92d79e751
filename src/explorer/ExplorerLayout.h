#pragma once
// The Explorer window's layout pass as a plain function of sizes and options:
// tree | splitter | start page or tab set, the display options and summary
// panels in a strip below the tab set, the content of the tab pages and the
// label grid of the Cumultv (Data) panels. Everything is in twips; the window
// turns the result into pixels only when it applies it (frmExplorerLayout.cpp).
//
// The result is the pass's assignments in the order the pass makes them. Each
// names a control by its design name and, for an element of a control array,
// its index; the window skips an assignment whose control does not exist (the
// chart of a tab not yet opened), so one missing control never stops the rest.
//
// Also here, with no widget in them: the spread of a grid's columns over its
// width and the page step of the mouse wheel.

#include "GridColumns.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// What an assignment changes. Hide makes a control invisible (the start page's
// hover twins); SizeGridColumns spreads the named grid's columns over the width
// it has at that point of the pass.
enum class LayoutProperty { Left, Top, Width, Height, Hide, SizeGridColumns };

// How far left of the tab set's right edge (A) the side frames (the zoom and
// interval panels) stand, in twips.
constexpr double kSideFrameFromRight = 2310;

struct LayoutStep {
    QString control;   // design name ("tabLog", "lblLeq")
    int index;         // element of a control array; -1 for a single control
    LayoutProperty property;
    double value;      // twips; unused for Hide and SizeGridColumns
};

// What the pass reads of the window.
struct ExplorerLayoutInput {
    double Width = 0;          // the window's inner width
    double ScaleHeight = 0;    // the window's inner height
    qint32 lngPos = 0;         // requested splitter position (the tree's width)
    bool hiddenPanelMode = false;   // the options hide the summary panels
    bool logDisplayed = false;
    bool showZoomPanel = false;
    bool fraHPDVisible = false;
    double fraHPDWidth = 0;
    double cmdHPDHeight = 0;
    double fraDefaultData0Width = 0;   // the compact channel-A panel keeps its design width
    double cumulativeDataBottom = 0;   // the bottom of the Cumultv (Data) page's lowest panel
    double scrollBarWidth = 0;         // the width of that page's scroll bar down
};

class ExplorerLayout {
public:
    std::vector<LayoutStep> steps;

    // The last value the pass gives a property of a control; none when it sets none.
    std::optional<double> value(const QString &control, int index, LayoutProperty property) const;
    std::optional<double> value(const QString &control, LayoutProperty property) const
    {
        return value(control, -1, property);
    }
    bool hides(const QString &control, int index = -1) const;
    // The quantities of the pass, for the reader of a result.
    qint32 P = 0;   // the tree's width
    double A = 0;   // the right-hand width
    qint32 H = 0;   // the layout height
    qint32 T = 0;   // the tab set's height
    qint32 B = 0;   // the top of the summary strip's band
};

ExplorerLayout ComputeExplorerLayout(const ExplorerLayoutInput &in);

// The two halves of the tab pages' layout and of the Cumultv (Data) panels'
// layout, as the pass calls them (A the right-hand width, T the tab set's height).
// The Cumultv (Data) panels leave room for the page's scroll bar, `bar` wide,
// when the page is shorter than they are. With `zoomPanel` the page and its
// buttons end 120 before the zoom panel, as the other pages beside it do, so
// nothing of either lies under the other (a page narrower than its panels
// scrolls across).
void LayOutTabPagesAcross(ExplorerLayout &out, double A, const ExplorerLayoutInput &in);
void LayOutTabPagesDown(ExplorerLayout &out, qint32 T);
void LayOutCumulativePanelsAcross(ExplorerLayout &out, double A, double bar = 0, bool zoomPanel = false);
void LayOutCumulativePanelsDown(ExplorerLayout &out, qint32 T);

// Rows scrolled by one wheel event: the header-high rows that fit the grid's
// height, at least 10 (also when the header row has no height to count with).
qint32 WheelPageRows(double gridHeight, double headerHeight);
// The top row after one wheel event: towards the user (rotation 0 or less) a
// page down, never past the last row; away from the user a page up, never above
// row 1 (row 0 is the header).
qint32 WheelTopRow(qint32 topRow, qint32 rows, qint32 step, qint32 rotation);
