#pragma once
// Tabs 2, "Intervals (Graph)", and 3, "Cumultv (Graph)": a bar chart of the
// values of the interval chosen in the interval list, or of the log's cumulative
// values. One bar per plotted parameter (levels with "dB", doses and Pa²h with
// "%"), or, displayed by parameter, one bar per band of that parameter. The
// display-by combo box they and the Full Log read is filled here too.

#include "ExplorerViews.h"

#include <QObject>
#include <memory>

class ChartFillGuard;
class ExplorerViewHost;

class IntervalGraphView : public QObject, public TabView {
public:
    IntervalGraphView(ExplorerViewHost &host, std::shared_ptr<ChartFillGuard> guard, bool bCumulative);

    void Fill() override;
    void ShowIntervalGraph();

private:
    ExplorerViewHost &mHost;
    std::shared_ptr<ChartFillGuard> mGuard;
    bool mBlnCumulative;
};

// Refills cboDisplayBy for the opened log: "Default" and the log's bands ("1k Hz
// (CHA)") by frequency, or "Default" and the level and Ln parameters plotted on
// channel A's cumulative chart by parameter.
void FillDisplayByCombo(ExplorerViewHost &host);
