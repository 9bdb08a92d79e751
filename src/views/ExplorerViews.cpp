#include "ExplorerViews.h"

#include "ChartViews.h"
#include "CumulativeDataView.h"
#include "DoseCalcView.h"
#include "ExplorerViewHost.h"
#include "IntervalTableView.h"
#include "HPDComparisonView.h"
#include "NoiseRatingView.h"
#include "ViewCopy.h"
#include "ViewPrint.h"

#include <QPointer>

ExplorerViews CreateExplorerViews(ExplorerViewHost &host)
{
    // Each tab's view, and the procedures it offers, are added here as they are built.
    ExplorerViews views;

    auto doseCalc = std::make_unique<DoseCalcView>(host);
    DoseCalcView *calc = doseCalc.get();
    views.tabs[eTabExpCalc] = std::move(doseCalc);
    views.DeleteRows = [calc] { calc->DeleteRows(); };
    views.InsertRows = [calc] { calc->InsertRows(); };
    // Asked on every change of tab and log: a calculator replaced (a test's own
    // view) has no entry.
    views.StoreEntryBeingTyped = [calc = QPointer<DoseCalcView>(calc)](bool tell) {
        return !calc || calc->StoreEntryBeingTyped(tell);
    };
    views.SetLogExposureTime = [calc](float sngExposureTime, bool selectedRowOnShow) {
        calc->SetLogExposureTime(sngExposureTime, selectedRowOnShow);
    };
    // The intervals table ends by bringing the calculator's totals up to date.
    views.UpdateDoseTotals = [calc] { calc->UpdateDoseTotals(); };

    views.tabs[eTabIntervalsTable] = std::make_unique<IntervalTableView>(host);

    auto cumulative = std::make_unique<CumulativeDataView>(host);
    CumulativeDataView *panel = cumulative.get();
    views.ShowInstrumentCaption = [panel](const clsInsData &objInsData) { panel->ShowInstrumentCaption(objInsData); };
    views.tabs[eTabCumulativeData] = std::move(cumulative);


    views.tabs[eTabNoiseRating] = std::make_unique<NoiseRatingView>(host);
    views.tabs[eTabCompareHPD] = std::make_unique<HPDComparisonView>(host);

    AddChartViews(host, views);
    // Copying and printing the current tab, whichever tabs are built.
    views.copyData = [&host](bool blnDefaultAction) { copyData(host, blnDefaultAction); };
    views.PrintGraph = [&host] { PrintGraph(host); };

    return views;
}
