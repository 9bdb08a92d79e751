#pragma once
// How the content of an Explorer window's tabs plugs into the window. The
// window dispatches (which tab, when to fill it again, which panels show); the
// views fill. When the window loads it asks CreateExplorerViews for its views:
// one TabView per tab whose content is built, and the window-wide view
// procedures the window and the main window call by name.
//
// An empty slot means no view (tests may leave one empty). The window then skips the call: the
// tab shows nothing, and the command rules that lead to it (IsTab..., IsCopyable,
// IsZoomSelectable, ...) answer False, so no command runs into a missing view.

#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

class ChartControl;
class ExplorerViewHost;
class clsInsData;

// The tabs of tabLog, in their fixed order.
enum ExplorerTab : qint16 {
    eTabFullLog = 0,
    eTabIntervalsTable = 1,
    eTabIntervalsGraph = 2,
    eTabCumulativeGraph = 3,
    eTabNoiseRating = 4,
    eTabCompareHPD = 5,
    eTabCumulativeData = 6,
    eTabExpCalc = 7,
};
inline constexpr int kExplorerTabCount = 8;

// The content of one tab. Fill draws the tab for the window's displayed log
// (and its current display choices); the window calls it when the tab must be
// drawn, after the tab's chart (for a chart tab) exists.
class TabView {
public:
    virtual ~TabView() = default;
    virtual void Fill() = 0;
};

struct ExplorerViews {
    // 0 full log, 1 intervals table, 2 interval graph, 3 cumulative graph,
    // 4 noise rating, 5 protector comparison, 6 cumulative data, 7 exposure calculator.
    std::array<std::unique_ptr<TabView>, kExplorerTabCount> tabs;

    // Series colours of a chart the window has just created (blnFlag: the palette).
    std::function<void(ChartControl &chart, bool blnFlag)> SetChartSeriesColours;
    // Refills cboDisplayBy for the display-by option chosen.
    std::function<void()> FillDisplayByCombo;
    // Refills the interval list and the zoom lists from the opened log.
    std::function<void()> FillIntervalLists;
    // Writes the instrument caption of a data set (after its rename in the tree).
    std::function<void(const clsInsData &objInsData)> ShowInstrumentCaption;
    // The zoom option's handler (0 All, 1 Time).
    std::function<void(qint16 Index)> optZoom_Click;
    // Applies gBlnShowNote / gBlnShowLegend to the charts.
    std::function<void()> ToggleShowNote;
    std::function<void()> ToggleShowLegend;
    // Prints or copies the current tab (copy: True Edit > Copy, False Copy Values).
    std::function<void()> PrintGraph;
    std::function<void(bool blnDefaultAction)> copyData;
    // Stores the displayed log's note and redraws.
    std::function<void(const QString &strNote)> SetNote;
    // Rows of the exposure calculator.
    std::function<void()> DeleteRows;
    std::function<void()> InsertRows;
    std::function<void(float sngExposureTime, bool selectedRowOnShow)> SetLogExposureTime;
    // Stores the entry being typed into the calculator; False when its cell
    // refuses it (kept in its editor, the user told why when `tell`).
    std::function<bool(bool tell)> StoreEntryBeingTyped;
    // Brings the exposure calculator's totals up to date (after the intervals table is filled).
    std::function<void()> UpdateDoseTotals;
    // The interval-selection wizard on the opened log; True when it changed the ranges.
    std::function<bool()> CutIntervalWizard;
};

// The views of one window. Views keep a reference to the host, connect to the
// controls they own the handlers of, and live as long as the window.
ExplorerViews CreateExplorerViews(ExplorerViewHost &host);
