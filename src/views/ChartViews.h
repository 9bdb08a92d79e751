#pragma once
// The chart tabs of an Explorer window (Full Log, Intervals (Graph), Cumultv
// (Graph)), the display-by choice they share, the interval and zoom lists, and
// how they plug into the window's views.

#include "basSelections.h"

#include <QObject>
#include <functional>

class ExplorerViewHost;
class clsLog;
struct ExplorerViews;

// The window's display-by choice as its controls stand: a parameter caption (by
// parameter) or a band label of `log` (by frequency), both empty for "Default".
DisplayBySelection GetDisplayBySelection(const ExplorerViewHost &host, const clsLog *log);

// One per window. A fill may wait on a box (the 3D question, "no data"); events
// that arrive meanwhile (a log's new values) must not start another fill inside
// it. Their redraw of the current tab is held and runs once, after the fill.
class ChartFillGuard : public QObject {
public:
    explicit ChartFillGuard(ExplorerViewHost &host);
    void Run(const std::function<void()> &fill);
    bool Filling() const { return mFilling; }

private:
    ExplorerViewHost &mHost;
    bool mFilling = false;
    bool mRedrawAsked = false;
};

// Puts the chart tabs (0, 2, 3) and the procedures of the Full Log, the graphs,
// the display-by combo box, the interval lists and the zoom into `views`.
void AddChartViews(ExplorerViewHost &host, ExplorerViews &views);
