#pragma once
// A log's display options: exposure time, chart style, line width, chart fonts,
// and for each of the 26 display parameters, per channel and chart, whether it
// can be shown for this log (plottable) and whether the user shows it (plotted).
//
// Indexes count from 1: channel 1 = A, 2 = B; chart 1 = cumulative, 2 = interval;
// parameter 1 (eLeq) to 26 (eTWA).

#include "LogCaptionSource.h"
#include "basRegistry.h"
#include "clsFont.h"

#include <QSettings>
#include <pugixml.hpp>
#include <QString>
#include <QtGlobal>
#include <array>

// The places of a parameter as bits: channel A/B on the cumulative (C) and interval (I) chart.
enum PlaceBits : quint8 { PlaceAC = 1, PlaceAI = 2, PlaceBC = 4, PlaceBI = 8, PlaceAll = 15 };

// One display parameter: the single table of names, captions and defaults.
struct LogParameter {
    qint16 value;                 // eLeq = 1 ... eTWA = 26
    const QString *captionGlobal; // caption without a log, when it is a start-up caption
    const char *fixedCaption;     // otherwise ("LAvg", "TWA"); Ln captions are built from the number
    const char *elementPrefix;    // data-file element prefix ("leq-"), nullptr when not stored
    const char *oldTagPrefix;     // old tag-text prefix ("PLOT-LEQ-"), nullptr when none
    const char *registryStem;     // settings key stem ("ShowLeq")
    quint8 plottable;             // places plottable in a new object
    quint8 plotted;               // places plotted in a new object
};

class clsLogOptions {
public:
    enum Parameter : qint16 {
        eLeq = 1, eLmin, eLmax, ePeak, eLepdET, eLepdMT, eDoseET, eDoseMT, eDoseHour, eLtm3, eLtm5,
        eLe_Sel, ePa2Hr, eOverload, eLn1, eLn2, eLn3, eLn4, eLn5, eLn6, eLn7, eLn8, eLn9, eLn10,
        eLAvg, eTWA
    };
    static constexpr qint16 eChartAs2D = 0;
    static constexpr qint16 eChartAs3D = 1;
    static constexpr qint16 ParameterCount() { return 26; }

    static const LogParameter &ParameterInfo(qint16 intKey);

    clsLogOptions();

    float ExposureTime = 8;            // hours
    qint16 ChartStyle = eChartAs2D;
    qint16 ChartLineWidth = 20;
    clsFont ChartNoteFont;
    clsFont ChartLegendFont;
    clsFont ChartAxisTitleFont;
    clsFont ChartTitleFont;

    // Out-of-range indexes raise error 9 and change nothing.
    bool Plottable(qint16 intChn, qint16 intCumInt, qint16 intKey) const;
    // Changes only the plottable flag: the user's choice is kept for when it is plottable again.
    void setPlottable(qint16 intChn, qint16 intCumInt, qint16 intKey, bool blnNewValue);
    // The stored flag and the plottable flag.
    bool IsPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey) const;
    // True is ignored where the place is not plottable; False is always stored.
    void setIsPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey, bool blnNewValue);
    // The stored flag itself, as data files keep it.
    bool StoredPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey) const;
    void setStoredPlotted(qint16 intChn, qint16 intCumInt, qint16 intKey, bool blnNewValue);

    // Takes the source's flags (its visible plotted flags as the stored ones) and
    // exposure time; with blnWithChart also its chart style, line width and fonts.
    void Copy(const clsLogOptions &objLogOptions, bool blnWithChart);

    // The settings keys: "ShiftLength", "ChartStyle", "LineWidth", one key per
    // parameter and place ("ShowLeqA-C") and the font keys ("CNFName", "CNFSize"...).
    // A key that is absent or cannot be read leaves its field as it was. The line
    // width is then clamped to 10..60 and the font sizes to 1..144 points.
    void GetFromRegistry(QSettings &settings);
    void GetFromRegistry();
    void SaveToRegistry(QSettings &settings) const;
    void SaveToRegistry() const;
    // Each setting SaveToRegistry writes, in the order it writes them.
    QList<StoredSetting> StoredSettings() const;

    // The caption of a parameter for legends, headers and option lists: the log's
    // own wording when a log is given, a band (strFrq, or "¬" for none) for the
    // level and Ln parameters, and " (CHA)"/" (CHB)" when bDisplayChnlText is set
    // and the log has channel B. intChn is 1, 2, or -1 for no channel.
    static QString VariableCaption(qint16 intVar, qint16 intChn, const QString &strFrq,
                                   const LogCaptionSource *objLog, bool bDisplayChnlText);

    // The "disp" element of a data file: the stored plotted flags (a True kept at a
    // place that is not plottable is written too).
    QString SetTagData() const;
    // Reads a "disp" element. The Ln parameters' plottable flags follow the log's
    // Ln numbers (0 = position not used), whatever the file says.
    void GetData(pugi::xml_node objLogOptionsNode, const std::array<qint16, 10> &intLnNumberA);
    // Reads the old "PLOT-" entries (removing them from strData); an entry applies
    // only where the place is plottable. A value that is neither a truth value nor
    // a number raises error 13.
    void GetTagData(QString &strData);
    // The parameters in the order data files keep them (LEP,d over the measured
    // time is not stored; overload comes before Pa²h).
    static const std::array<qint16, 25> &FileOrder();

    // The settings key of a plotted flag ("ShowLeqA-C").
    static QString RegistryKey(qint16 intChn, qint16 intCumInt, qint16 intKey);

private:
    static std::size_t slot(qint16 intChn, qint16 intCumInt, qint16 intKey);

    std::array<bool, 2 * 2 * 26> mBlnPlottable{};
    std::array<bool, 2 * 2 * 26> mBlnIsPlotted{};
};
