#pragma once
// Tab 1 of the Explorer window, the intervals table: one row per interval of the
// displayed log with its date and time, then a column per parameter plotted on
// the interval chart (or, displayed by parameter, per band), for the channel
// chosen above the table. The grid is a table view over IntervalTableModel.

#include "ExplorerViews.h"

class ExplorerViewHost;
class IntervalTableModel;

class IntervalTableView : public TabView {
public:
    explicit IntervalTableView(ExplorerViewHost &host);
    // Fills the table anew (ShowIntervalTable).
    void Fill() override { ShowIntervalTable(); }
    void ShowIntervalTable();
    IntervalTableModel &Model() { return *mModel; }

private:
    ExplorerViewHost &mHost;
    IntervalTableModel *mModel;   // owned by the grid
};
