#pragma once
// Tab 6 of the Explorer window, the cumulative data, and the compact summary
// panels below the tab set: every caption that depends on the log, every value
// label, the instrument caption, and, for the Tavera meters, the blanking of
// what the log's location type does not measure. The panel's settings edits
// (criterion, exchange rate, calibration date) are SummaryEdits'.

#include "ExplorerViews.h"
#include "SummaryEdits.h"

#include <QString>

class ExplorerViewHost;
class clsInsData;

class CumulativeDataView : public TabView {
public:
    explicit CumulativeDataView(ExplorerViewHost &host);
    void Fill() override { ShowCumulativeData(); }

    // Fills every label of the panels from the displayed log.
    void ShowCumulativeData();
    // The caption "Instrument: Model …, Serial …[, Firmware …]" and, as its
    // tooltip, the data set's name.
    void ShowInstrumentCaption(const clsInsData &objInsData);
    // Blanks the labels a Tavera meter does not report for the displayed log's
    // location type.
    void ShowLocationLabels(const QString &strInsName);

    SummaryEdits &Edits() { return mEdits; }

private:
    ExplorerViewHost &mHost;
    SummaryEdits mEdits;
};
