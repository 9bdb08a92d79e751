#include "ExplorerViews.h"

#include "CumulativeDataView.h"
#include "ExplorerViewHost.h"
#include "IntervalTableView.h"

ExplorerViews CreateExplorerViews(ExplorerViewHost &host)
{
    // Each tab's view, and the procedures it offers, are added here as they are built.
    ExplorerViews views;

    views.tabs[eTabIntervalsTable] = std::make_unique<IntervalTableView>(host);

    auto cumulative = std::make_unique<CumulativeDataView>(host);
    CumulativeDataView *panel = cumulative.get();
    views.ShowInstrumentCaption = [panel](const clsInsData &objInsData) { panel->ShowInstrumentCaption(objInsData); };
    views.tabs[eTabCumulativeData] = std::move(cumulative);

    return views;
}
