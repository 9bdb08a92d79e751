/*
 * Fills the cumulative-data tab of an Explorer window from the displayed log. It writes captions
 * that follow the log's weightings, then channel A and B levels, doses, exposure time, weightings,
 * Ln values, dates, calibration and state labels. Channel A's levels in lblLeq, lblLmax and
 * lblLmin and the Ln list follow the band chosen in the display-by controls; every other value is
 * the overall one. Labels are reached by ControlArray index, so an index with no control is
 * skipped. For Tavera models, ShowLocationLabels then blanks a set of labels chosen by location
 * type or model.
 */
#include "CumulativeDataView.h"

#include "ExplorerViewHost.h"
#include "NodeKeys.h"
#include "ViewColours.h"
#include "basCaptions.h"
#include "basModelRules.h"
#include "basSelections.h"
#include "basShownText.h"
#include "basTimeText.h"
#include "basValueText.h"
#include "clsInsData.h"
#include "clsLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

using P = clsLogOptions;
using Labels = ControlArray<QLabel>;

// Writes every existing element of the array; forEach passes over gaps in the indexes.
void setAll(const Labels &labels, const QString &text)
{
    labels.forEach([&text](QLabel *l) { l->setText(text); });
}

// Does nothing when the index has no control, so callers may name indexes that a window's design
// lacks.
void setOne(const Labels &labels, int index, const QString &text)
{
    if (QLabel *l = labels(index))
        l->setText(text);
}

// Caption labels by their lblText indexes.
void setCaptions(const Labels &lblText, std::initializer_list<int> indexes, const QString &text)
{
    // The same caption sits at several lblText indexes, and each listed index that exists gets the
    // text.
    for (int i : indexes)
        setOne(lblText, i, text);
}

// The first letter of a time weighting: F, S or I.
QString initial(const QString &weighting)
{
    // An empty weighting gives an empty string, so the label stays blank.
    return weighting.left(1);
}

// The overload label is light red while the log was overloaded; otherwise it
// takes the window's own background again.
void paintOverload(QLabel *label, bool overloaded)
{
    if (overloaded) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, ColourFromBgr(gLngColourLightRed));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    } else {
        // A default palette and no auto fill drop the light red set earlier, so a label reused for
        // a log that was not overloaded loses it.
        label->setPalette(QPalette());
        label->setAutoFillBackground(false);
    }
}

} // namespace

CumulativeDataView::CumulativeDataView(ExplorerViewHost &host) : mHost(host), mEdits(host) {}

void CumulativeDataView::ShowCumulativeData()
{
    const std::shared_ptr<clsLog> shown = mHost.mObjDisplayLog();
    if (!shown)
        return;
    clsLog &log = *shown;
    const ExplorerViewHost &h = mHost;

    const NodeObjects objects = FindNodeObjects(mHost.DisplayedLogKey());
    // The model name comes from the data set when the log's node has one, else from the log's own
    // InsName; it decides the Tavera handling and the location labels below.
    const QString insName = objects.dataSet ? LogModelName(log, *objects.dataSet) : log.InsName;
    const bool tavera = IsTaveraModel(insName);
    const bool channelB = log.IsChannelBOn;

    h.chkChannelB->setVisible(channelB);

    // Captions that follow the log's weightings, and the global ones.
    setCaptions(h.lblText, {43, 1, 13}, log.LeqTextA());
    setCaptions(h.lblText, {42, 2, 14}, log.LminTextA());
    setCaptions(h.lblText, {40, 4, 16}, log.LmaxTextA());
    setCaptions(h.lblText, {39, 5, 17}, log.PeakTextA());
    setCaptions(h.lblText, {38, 64, 18}, gStrLepdET);
    setCaptions(h.lblText, {36, 66}, gStrLepdMT);
    setCaptions(h.lblText, {31, 68, 22}, gStrDoseET);
    setCaptions(h.lblText, {30, 69, 23}, gStrDoseMT);
    setCaptions(h.lblText, {45, 70}, gStrDoseHr);
    setCaptions(h.lblText, {37}, gStrLtm3);
    setCaptions(h.lblText, {32}, gStrLtm5);
    setCaptions(h.lblText, {58, 49, 21}, gStrLE);
    setCaptions(h.lblText, {46}, gStrExpTimeLabel);
    setCaptions(h.lblText, {20}, gStrExpTime);
    setCaptions(h.lblText, {47, 72}, gStrPa2Hr);
    setCaptions(h.lblText, {59, 10}, log.LeqTextB());
    setCaptions(h.lblText, {60, 9}, log.LminTextB());
    setCaptions(h.lblText, {62, 7}, log.LmaxTextB());
    setCaptions(h.lblText, {63, 6}, log.PeakTextB());
    setCaptions(h.lblText, {79}, QStringLiteral("TWA"));
    setCaptions(h.lblText, {80}, QStringLiteral("PA2h"));
    setCaptions(h.lblText, {81}, QStringLiteral("TWA8"));

    // Without a data set the caption and its tooltip are cleared, so nothing from an earlier log
    // remains.
    if (objects.dataSet) {
        ShowInstrumentCaption(*objects.dataSet);
    } else {
        h.lblInsName->clear();
        h.lblInsName->setToolTip(QString());
    }

    // The band chosen for display applies to channel A's levels on the tab page
    // and to the Ln list; everything else is the overall value.
    const std::shared_ptr<clsLog> opened = mHost.mObjLog();
    // Looked up on the opened log when there is one, else on the displayed log; an index past the
    // displayed log's LastBand falls back to 0, e.g. band 5 on a log whose LastBand is 2 shows
    // band 0.
    int band = DisplayBandIndex(opened ? *opened : log, h.optDisplayBy(0)->isChecked(), h.cboDisplayBy->currentText());
    if (band > log.LastBand())
        band = 0;
    // A log whose mode is not set yet has no band values at all: its levels show
    // empty. Channel A's levels show in the weighting its bands are shown in.
    const bool bands = log.LastBand() >= 0;
    // Calls a clsLog member through a pointer with a band, and gives an empty clsValue when the
    // log has no bands (LastBand below 0).
    const auto level = [bands](clsValue (clsLog::*value)(const BandKey &) const, const clsLog &l, int b) {
        return bands ? (l.*value)(b) : clsValue();
    };
    // valueA and valueB format through CumulativeValueText for channel 1 or 2; blankZeros defaults
    // to true and is passed only for the doses.
    const auto valueA = [&log](qint16 parameter, const clsValue &value, bool blankZeros = true) {
        return CumulativeValueText(log, 1, parameter, value, blankZeros);
    };
    const auto valueB = [&log](qint16 parameter, const clsValue &value, bool blankZeros = true) {
        return CumulativeValueText(log, 2, parameter, value, blankZeros);
    };
    const bool brevan = log.IsBrevanMeter();

    // The lbl...A arrays always show band 0, while element 0 of lblLeq, lblLmax and lblLmin shows
    // the chosen band and element 1 shows channel B.
    setAll(h.lblLeqA, valueA(P::eLeq, level(&clsLog::ShownLeqCumA, log, 0)));
    setOne(h.lblLeq, 0, valueA(P::eLeq, level(&clsLog::ShownLeqCumA, log, band)));
    setOne(h.lblLeq, 1, valueB(P::eLeq, log.LeqCumB));
    setAll(h.lblLeqB, valueB(P::eLeq, log.LeqCumB));
    setAll(h.lblLmaxA, valueA(P::eLmax, level(&clsLog::ShownLmaxCumA, log, 0)));
    setOne(h.lblLmax, 0, valueA(P::eLmax, level(&clsLog::ShownLmaxCumA, log, band)));
    setOne(h.lblLmax, 1, valueB(P::eLmax, log.LmaxCumB));
    setAll(h.lblLmaxB, valueB(P::eLmax, log.LmaxCumB));
    setAll(h.lblLminA, valueA(P::eLmin, level(&clsLog::ShownLminCumA, log, 0)));
    setOne(h.lblLmin, 0, valueA(P::eLmin, level(&clsLog::ShownLminCumA, log, band)));
    setOne(h.lblLmin, 1, valueB(P::eLmin, log.LminCumB));
    setAll(h.lblLminB, valueB(P::eLmin, log.LminCumB));
    // Peak is not taken per band: PeakCumA fills both lblPeak(0) and the lblPeakA array.
    const QString peakA = valueA(P::ePeak, log.PeakCumA());
    setOne(h.lblPeak, 0, peakA);
    setAll(h.lblPeakA, peakA);
    setOne(h.lblPeak, 1, valueB(P::ePeak, log.PeakCumB));
    setAll(h.lblPeakB, valueB(P::ePeak, log.PeakCumB));
    // Only Tavera models fill LAvg, TWA and TWA8, formatted directly rather than through
    // CumulativeValueText.
    if (tavera) {
        setOne(h.lblLAvg, 0, log.ShownLAvgCumA().Format(true, false, QString()));
        setAll(h.lblTWA, log.ShownTWACumA().Format(true, false, QString()));
        setOne(h.lblTWA8, 0, TWA8Text(log.ShownTWA8CumA()));
    } else {
        // Other meters report none of these: nothing is left from an earlier log.
        setOne(h.lblLAvg, 0, QString());
        setAll(h.lblTWA, QString());
        setOne(h.lblTWA8, 0, QString());
    }
    setAll(h.lblLepdETA, valueA(P::eLepdET, log.ShownLepdETCumA()));
    setAll(h.lblLepdETB, valueB(P::eLepdET, log.LepdETCumB));
    setAll(h.lblLepdMTA, valueA(P::eLepdMT, log.ShownLepdMTCumA()));
    setAll(h.lblLepdMTB, valueB(P::eLepdMT, log.LepdMTCumB));
    // A dose of 0 shows as one, but for none at all.
    setAll(h.lblDoseETA, valueA(P::eDoseET, log.ShownDoseETCumA(), log.NoDoseShownA()));
    setAll(h.lblDoseMTA, valueA(P::eDoseMT, log.ShownDoseMTCumA(), log.NoDoseShownA()));
    // Channel B's doses pass whether the log is a Brevan meter as blankZeros, where channel A
    // passes NoDoseShownA.
    setAll(h.lblDoseETB, valueB(P::eDoseET, log.DoseETCumB, brevan));
    setAll(h.lblDoseMTB, valueB(P::eDoseMT, log.DoseMTCumB, brevan));
    setOne(h.lblDoseHour, 0, valueA(P::eDoseHour, log.ShownDoseHourA()));
    setOne(h.lblDoseHour, 1, valueB(P::eDoseHour, log.DoseHourB));
    setOne(h.lblLtm3, 0, valueA(P::eLtm3, log.ShownLtm3CumA()));
    setOne(h.lblLtm5, 0, valueA(P::eLtm5, log.ShownLtm5CumA()));
    const QString leA = valueA(P::eLe_Sel, log.ShownSELCumA());
    setOne(h.lblLE, 0, leA);
    setOne(h.lblLE, 2, leA);
    // lblLE(1) is channel B's SEL and stays empty for Tavera models; elements 0 and 2 both show
    // channel A's.
    setOne(h.lblLE, 1, tavera ? QString() : valueB(P::eLe_Sel, log.SELCumB));
    // The exposure time the log's LEP,d(ET) and Dose %(ET) were worked out with.
    const QString exposure = FormatHHMMSS(log.objLogOptions.ExposureTime);
    setAll(h.lblExpTimeA, exposure);
    setOne(h.lblExpTime, 0, exposure);
    const QString pa2hA = valueA(P::ePa2Hr, log.ShownPa2hCumA());
    setOne(h.lblPA2hr, 0, pa2hA);
    setOne(h.lblPA2hr, 2, pa2hA);
    setOne(h.lblPA2hr, 1, valueB(P::ePa2Hr, log.Pa2hCumB));
    setAll(h.lblFrqWgtA, log.FreqWeightA());
    setOne(h.lblFrqWgt, 0, log.FreqWeightA());
    setOne(h.lblFrqWgt, 1, log.FreqWeightB());
    setAll(h.lblTimeWgtA, initial(log.TimeWeightA()));
    setOne(h.lblTimeWgt, 0, initial(log.TimeWeightA()));
    setOne(h.lblTimeWgt, 1, initial(log.TimeWeightB()));
    // The lbl...B weighting arrays stay empty while channel B is off, while lblFrqWgt(1) and
    // lblTimeWgt(1) are filled either way.
    setAll(h.lblFrqWgtB, channelB ? log.FreqWeightB() : QString());
    setAll(h.lblTimeWgtB, channelB ? initial(log.TimeWeightB()) : QString());

    // Element n-1 shows Ln n; all of them are blank when the log has no bands.
    for (qint16 n = 1; n <= clsLogShared::NumberOfLns(); ++n)
        setOne(h.lblLn, n - 1, bands ? CumulativeLnText(log, n, qint16(band), tavera) : QString());

    mEdits.ShowCriterionAndExchRate();

    setAll(h.lblLogInterval, log.IntervalText());
    setAll(h.lblStart, log.StartDate.Format());
    setAll(h.lblEnd, log.EndDate.Format());
    setAll(h.lblStartT, log.StartTime.hh_mm_ss());
    setAll(h.lblEndT, log.EndTime.hh_mm_ss());
    setAll(h.lblLength, log.LogLengthText());
    setAll(h.lblOverloaded, log.IsLoggingOverLoadedText());
    h.lblOverloaded.forEach([&log](QLabel *l) { paintOverload(l, log.IsLoggingOverLoaded); });
    const QString calibration = log.CalibDate.Format();
    setAll(h.lblUserCal, calibration);
    // The box and its Tag always hold this log's date, empty when it has none.
    mEdits.ShowUserCalibration(calibration);
    setAll(h.lblFactoryCal, log.FactoryCalibDate.Format());
    setAll(h.lblThreshold, ShownName(log.Threshold));
    setAll(h.lblRange, ShownName(log.Range));
    setAll(h.lblMode, LocationModeText(ShownName(log.LocationType())));

    // Runs last, so its blanking overrides values set above.
    if (tavera)
        ShowLocationLabels(insName);
}

// With no displayed log, the model name and firmware come from the data set alone; the serial and
// the NameX tooltip always do.
void CumulativeDataView::ShowInstrumentCaption(const clsInsData &objInsData)
{
    // The model is the displayed log's own (a zoomed copy has its log's).
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    mHost.lblInsName->setText(InstrumentCaption(
        ShownName(log ? LogModelName(*log, objInsData) : objInsData.InsName()), ShownName(objInsData.InsSerial),
        log ? LogFirmwareVersion(*log, objInsData) : objInsData.FirmwareVersion));
    mHost.lblInsName->setToolTip(ShownName(objInsData.NameX));
}

void CumulativeDataView::ShowLocationLabels(const QString &strInsName)
{
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    if (!log)
        return;
    const ExplorerViewHost &h = mHost;
    const QString location = log->LocationType();
    const auto blank = [](const Labels &labels, std::initializer_list<int> indexes) {
        for (int i : indexes)
            setOne(labels, i, QString());
    };
    // The first match wins: a log whose location is Noise At Work takes this set even when its
    // model would match a later test.
    if (location == QLatin1String("Noise At Work") || IsTaveraSModel(strInsName)) {
        blank(h.lblLE, {0, 2});
        blank(h.lblPeak, {0});
        blank(h.lblLn, {0, 1, 2, 3});
        blank(h.lblLtm3, {0});
        blank(h.lblLtm5, {0});
    } else if (location == QLatin1String("Environmental") || IsTaveraEModel(strInsName)) {
        blank(h.lblPeak, {0});
        blank(h.lblLepdETA, {0, 1});
        blank(h.lblLepdMTA, {0, 1});
        blank(h.lblDoseETA, {0, 1});
        blank(h.lblDoseMTA, {0, 1});
        blank(h.lblDoseHour, {0});
        blank(h.lblLtm3, {0});
        blank(h.lblLtm5, {0});
        blank(h.lblPA2hr, {0});
    } else {
        blank(h.lblPeak, {0});
        blank(h.lblLtm3, {0});
        blank(h.lblLtm5, {0});
    }
    // In every case Ln 4 to 10 are blanked, along with channel B's LEP,d, dose, dose-hour, LE and
    // PA2h labels.
    blank(h.lblLn, {3, 4, 5, 6, 7, 8, 9});
    blank(h.lblLepdETB, {0});
    blank(h.lblLepdMTB, {0});
    blank(h.lblDoseETB, {0});
    blank(h.lblDoseMTB, {0});
    blank(h.lblDoseHour, {1});
    blank(h.lblLE, {1});
    blank(h.lblPA2hr, {1});
}
