#pragma once
// The window-free rules of the log chart and the bar graphs: which series a log
// chart has and how they are captioned, which unit (and so which value axis)
// each parameter belongs to, the axis titles, the category labels along the time
// axis, and the value of one series at one interval.

#include "LogInterval.h"
#include "ShownWeighting.h"
#include "clsLogOptions.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

class clsLog;
class clsTime;

// The units of the value axes: levels in dB, doses in percent, and Pa²h.
enum class ChartUnit : quint8 { Decibel, Dose, Pa2h };
ChartUnit ParameterUnit(qint16 parameter);

// The caption of a parameter's series, bar or column. Channel B holds overall
// values only, so its captions never name a band (whatever band is chosen for
// channel A), and a caption never names a band its value is not of.
QString ParameterCaption(qint16 parameter, qint16 channel, const QString &band, const clsLog &log,
                         bool bDisplayChnlText);

// How many categories share one label and one tick on the time axis of a chart
// of `intervalCount` intervals: Int(n / 15) rounded up to the next even number
// (0 below 15 intervals, 2 for 15 to 44, 4 for 45 to 74 ...).
qint32 ChartDivisionsPerLabel(qint32 intervalCount);

// The label of an interval's row: its start time as "hh:mm" when the logging
// interval is a whole number of minutes, else "hh:mm:ss".
QString ChartRowLabel(const clsTime &sampleTime, qint32 logInterval);
// The same from a stored record's start (seconds after midnight).
QString ChartRowLabel(qint32 sampleTimeSeconds, qint32 logInterval);

// One series (data-grid column) of the log chart.
struct LogChartSeries {
    QString caption;
    qint16 channel = 1;
    // The display parameter; in band mode the parameter named by the caption
    // asked for, or 0 when none matched (the series then has no values).
    qint16 parameter = 0;
    // Band mode: the band this series draws (0 = overall); parameter mode: -1.
    qint16 band = -1;
    // The log's cumulative value drawn flat across the intervals (the Ln lines).
    bool cumulative = false;
    bool secondaryAxis = false;
};

struct LogChartLayout {
    bool bandMode = false;
    std::vector<LogChartSeries> series;
    bool hasDecibel = false;
    bool hasDose = false;
    bool hasPa2h = false;
    // Distinct units present, at most 2; none in band mode.
    int unitCount = 0;
    // The secondary value axis is hidden exactly when one unit is present (with
    // none the axes keep what they showed).
    bool hideSecondaryAxis() const { return unitCount == 1; }
    // Titles of value axes 1 and 2 (only the first unitCount axes are titled).
    QString axisTitle(int axis) const;
    // The weighting the log's channel-A levels are drawn in.
    ShownWeighting shown;
};

// The series of a log chart drawn with `options` (the log's display options,
// after the Tavera rules where they apply). An empty parameterCaption gives one
// series per parameter plotted on the interval chart (the Ln values of meters
// that keep them per interval included) and one flat line per Ln value plotted
// for the log, channel A then B, each captioned for bandLabel (empty: overall).
// A parameterCaption (as VariableCaption gives it for channel A without a band,
// with the channel text) gives band mode: one series per band of the log's mode,
// "AP" then the band labels with " Hz".
LogChartLayout LogChartColumns(const clsLog &log, const clsLogOptions &options, const QString &parameterCaption,
                               const QString &bandLabel);

// The value of one series at one interval record; no value is a gap. In
// parameter mode an excluded interval is a gap in every series; in band mode it
// is drawn like any other. bandIndex is the index of the chart's band label
// (ParameterBandIndex), read in parameter mode only.
std::optional<float> LogChartValue(const clsLog &log, const LogChartSeries &series, const LogInterval &record,
                                   bool excluded, int bandIndex);
// The same for a series that takes its value from the record alone (any but the
// flat Ln lines of parameter mode, the log's own values, for which it answers
// none), channel A's levels in the weighting `shown`: it reads nothing but its
// arguments, so any thread may call it.
std::optional<float> LogChartRecordValue(const LogChartSeries &series, const LogInterval &record, bool excluded,
                                         int bandIndex, const ShownWeighting &shown);
// The same where a flat series' value, the log's own (LogChartFlatValue), was
// read once beforehand: an excluded or missing interval is a gap in it too.
// Reads nothing but its arguments.
std::optional<float> LogChartRowValue(const LogChartSeries &series, const LogInterval &record, bool excluded,
                                      const std::optional<float> &flat, int bandIndex, const ShownWeighting &shown);
// The log's own value a flat series draws across the intervals; none for any
// other series.
std::optional<float> LogChartFlatValue(const clsLog &log, const LogChartSeries &series, int bandIndex);
// Whether the series draws one of the log's own values across the intervals.
inline bool IsFlatLogChartSeries(const LogChartSeries &series)
{
    return series.band < 0 && series.cumulative;
}
