#include "ExplorerViews.h"

#include "DoseCalcView.h"
#include "ExplorerViewHost.h"
#include "HPDComparisonView.h"
#include "NoiseRatingView.h"

ExplorerViews CreateExplorerViews(ExplorerViewHost &host)
{
    // Each tab's view, and the procedures it offers, are added here as they are built.
    ExplorerViews views;

    auto doseCalc = std::make_unique<DoseCalcView>(host);
    DoseCalcView *calc = doseCalc.get();
    views.tabs[eTabExpCalc] = std::move(doseCalc);
    views.DeleteRows = [calc] { calc->DeleteRows(); };
    views.InsertRows = [calc] { calc->InsertRows(); };
    views.SetLogExposureTime = [calc](float sngExposureTime) { calc->SetLogExposureTime(sngExposureTime); };

    views.tabs[eTabNoiseRating] = std::make_unique<NoiseRatingView>(host);
    views.tabs[eTabCompareHPD] = std::make_unique<HPDComparisonView>(host);
    return views;
}
