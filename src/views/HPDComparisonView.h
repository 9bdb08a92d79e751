#pragma once
// The Compare HPD tab: how far the chosen hearing protector lowers the noise of
// the opened log. The octave-band method draws the log's unweighted octave
// spectrum without and with the protector; the single-number methods (HML, SNR,
// NRR) show their inputs in the results frame and the levels as one group of
// bars. Both rate the protected level by colour and warn above 87 dB.

#include "ExplorerViews.h"

#include <QString>

class ChartControl;
class ExplorerViewHost;
class clsHP;
class clsLog;
class clsOptions;
struct SingleNumberComparison;

class HPDComparisonView : public TabView {
public:
    explicit HPDComparisonView(ExplorerViewHost &host) : mHost(host) {}
    // Draws the whole tab from the window's protector, correction code and
    // opened log (never a zoomed copy); nothing without a protector.
    void Fill() override { ShowHPDComparison(); }
    void ShowHPDComparison();

private:
    void DrawOctaveComparison(ChartControl &chart, const clsLog &log, const clsHP &hp, const clsOptions &options,
                              const QString &resultName);
    void DrawSingleNumberComparison(ChartControl &chart, const clsLog &log, const clsHP &hp,
                                    const clsOptions &options, const QString &resultName);
    void FillResultsFrame(const SingleNumberComparison &comparison);
    void DrawChartFrame(ChartControl &chart, const clsLog &log, const clsHP &hp, int columns);
    void CloseDrawing(ChartControl &chart, bool blnPalette);

    ExplorerViewHost &mHost;
    // The log, weighting and protector the conversion notice was last shown for:
    // the comparison is drawn again on every change of the log, the notice is
    // given once.
    QString mConversionToldFor;
};
