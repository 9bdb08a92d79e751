/*
 * Works out, without any window, what the log chart draws. LogChartColumns builds a
 * LogChartLayout: either one series per plotted parameter and channel, plus flat lines for the
 * log's Ln values, or one series per band of a single parameter. It also sets which unit and which
 * value axis each series uses. LogChartValue splits into LogChartFlatValue, which reads the log,
 * and LogChartRowValue or LogChartRecordValue, which read only their arguments, so a caller can
 * read a flat value once and reuse it for every row.
 */
#include "basLogChart.h"

#include "basParameterValues.h"
#include "clsLog.h"
#include "clsTime.h"

namespace {

using P = clsLogOptions;

// The band text passed to VariableCaption for a caption that names no band; ParameterCaption
// forces it for every channel-B caption.
const QString kNoBand = QStringLiteral("\u00ac");

bool isLn(qint16 k) { return k >= P::eLn1 && k <= P::eLn10; }

bool isBandParameter(qint16 k) { return k == P::eLeq || k == P::eLmin || k == P::eLmax || isLn(k); }

// The parameter whose channel-A caption (no band, channel text) is the caption.
qint16 parameterOfCaption(const clsLog &log, const QString &caption)
{
    // Parameters are numbered from 1, and the first whose channel-A caption matches wins; 0 means
    // no caption matched.
    for (qint16 k = 1; k <= P::ParameterCount(); ++k)
        if (P::VariableCaption(k, 1, kNoBand, &log, true) == caption)
            return k;
    return 0;
}

void addUnit(LogChartLayout &layout, qint16 k)
{
    switch (ParameterUnit(k)) {
    case ChartUnit::Decibel: layout.hasDecibel = true; break;
    case ChartUnit::Dose: layout.hasDose = true; break;
    case ChartUnit::Pa2h: layout.hasPa2h = true; break;
    }
}

void bandModeColumns(const clsLog &log, const QString &parameterCaption, LogChartLayout &layout)
{
    layout.bandMode = true;
    // Band mode sets no unit flag, so unitCount stays 0 and the value axes keep what they showed.
    qint16 k = parameterOfCaption(log, parameterCaption);
    // Only the band-resolved levels have a value per band.
    if (!isBandParameter(k))
        k = 0;
    const qint16 last = log.e(QStringLiteral("Last"));
    // Band 0 is the overall value, so a log whose last band is 3 gets four series: "AP" and three
    // band labels with " Hz".
    for (qint16 b = 0; b <= last; ++b) {
        LogChartSeries s;
        s.caption = b == 0 ? QStringLiteral("AP") : log.eStr(b) + QStringLiteral(" Hz");
        s.parameter = k;
        s.band = b;
        layout.series.push_back(s);
    }
}

void parameterModeColumns(const clsLog &log, const clsLogOptions &options, const QString &bandLabel,
                          LogChartLayout &layout)
{
    const QString band = bandLabel.isEmpty() ? kNoBand : bandLabel;
    const bool brevan = log.IsBrevanMeter();
    for (qint16 ch = 1; ch <= 2; ++ch) {
        for (qint16 k = 1; k <= P::ParameterCount(); ++k) {
            if (k == P::eOverload || !options.IsPlotted(ch, 2, k))
                continue;
            // Ln values per interval exist only for the meters that keep them.
            if (isLn(k) && !brevan)
                continue;
            addUnit(layout, k);
            LogChartSeries s;
            s.caption = ParameterCaption(k, ch, band, log, true);
            s.channel = ch;
            s.parameter = k;
            layout.series.push_back(s);
        }
        // Flat Ln lines come from another plot list (2 for meters that keep Ln per interval, else
        // 1). On such a meter an Ln value can appear twice: once per interval and once as the
        // cumulative line marked " (Cumultv)".
        for (qint16 k = P::eLn1; k <= P::eLn10; ++k) {
            if (!options.IsPlotted(ch, brevan ? 2 : 1, k))
                continue;
            layout.hasDecibel = true;
            LogChartSeries s;
            s.caption = ParameterCaption(k, ch, band, log, true);
            if (brevan)
                s.caption += QStringLiteral(" (Cumultv)");
            s.channel = ch;
            s.parameter = k;
            s.cumulative = true;
            layout.series.push_back(s);
        }
    }
    // With all three units present the count is capped at 2, so dose and Pa2h then share the
    // secondary axis.
    layout.unitCount = qMin(2, int(layout.hasDecibel) + int(layout.hasDose) + int(layout.hasPa2h));
    if (layout.unitCount != 2)
        return;
    // Series move only when there are two units. dB stays on axis 1, dose moves to axis 2 beside
    // dB, and Pa2h moves beside dB or dose. For example, dose and Pa2h alone leave dose on axis 1
    // and put Pa2h on axis 2. The flat Ln lines are dB and are skipped.
    for (LogChartSeries &s : layout.series) {
        if (s.cumulative)
            continue;
        const ChartUnit unit = ParameterUnit(s.parameter);
        if (unit == ChartUnit::Pa2h)
            s.secondaryAxis = layout.hasDose || layout.hasDecibel;
        else if (unit == ChartUnit::Dose)
            s.secondaryAxis = layout.hasDecibel;
    }
}

} // namespace

ChartUnit ParameterUnit(qint16 parameter)
{
    switch (parameter) {
    case P::eDoseET:
    case P::eDoseMT:
    case P::eDoseHour:
        return ChartUnit::Dose;
    case P::ePa2Hr:
        return ChartUnit::Pa2h;
    default:
        return ChartUnit::Decibel;
    }
}

QString ParameterCaption(qint16 parameter, qint16 channel, const QString &band, const clsLog &log,
                         bool bDisplayChnlText)
{
    return P::VariableCaption(parameter, channel, channel == 2 ? kNoBand : band, &log, bDisplayChnlText);
}

qint32 ChartDivisionsPerLabel(qint32 intervalCount)
{
    // Integer division, then an odd quotient is rounded up: 50 intervals give 3, returned as 4; 20
    // give 1, returned as 2; fewer than 15 give 0.
    const qint32 n = intervalCount / 15;
    return n % 2 == 0 ? n : n + 1;
}

QString ChartRowLabel(const clsTime &sampleTime, qint32 logInterval)
{
    // A logInterval of 300 gives "hh:mm", and one of 90 gives "hh:mm:ss".
    return logInterval % 60 == 0 ? sampleTime.hh_mm() : sampleTime.hh_mm_ss();
}

QString ChartRowLabel(qint32 sampleTimeSeconds, qint32 logInterval)
{
    clsTime t;
    t.setTimeFromSeconds(sampleTimeSeconds);
    return ChartRowLabel(t, logInterval);
}

QString LogChartLayout::axisTitle(int axis) const
{
    static const QString dB = QStringLiteral("dB"), percent = QStringLiteral("%"), pa2h = QStringLiteral("Pa2Hrs");
    // Axes beyond unitCount get no title, so in band mode (unitCount 0) no axis is titled.
    if (axis < 1 || axis > unitCount)
        return {};
    if (axis == 1)
        return hasDecibel ? dB : hasDose ? percent : pa2h;
    // With all three units, axis 2 carries dose and Pa2h together. Without dB, dose takes axis 1
    // and only Pa2h can be left for axis 2.
    if (hasDecibel)
        return hasPa2h ? percent + QStringLiteral(" / ") + pa2h : percent;
    return pa2h;
}

LogChartLayout LogChartColumns(const clsLog &log, const clsLogOptions &options, const QString &parameterCaption,
                               const QString &bandLabel)
{
    LogChartLayout layout;
    // The weighting is read once and kept in the layout, so record-only reads can be given it
    // without the log.
    layout.shown = log.ShownWeightingA();
    if (parameterCaption.isEmpty())
        parameterModeColumns(log, options, bandLabel, layout);
    else
        bandModeColumns(log, parameterCaption, layout);
    return layout;
}

std::optional<float> LogChartValue(const clsLog &log, const LogChartSeries &series, const LogInterval &record,
                                   bool excluded, int bandIndex)
{
    // This reads the log's flat value on every call; for many rows, call LogChartFlatValue once
    // and LogChartRowValue per row.
    return LogChartRowValue(series, record, excluded, LogChartFlatValue(log, series, bandIndex), bandIndex,
                            log.ShownWeightingA());
}

std::optional<float> LogChartRowValue(const LogChartSeries &series, const LogInterval &record, bool excluded,
                                      const std::optional<float> &flat, int bandIndex, const ShownWeighting &shown)
{
    if (!IsFlatLogChartSeries(series))
        return LogChartRecordValue(series, record, excluded, bandIndex, shown);
    // A flat line draws the same value on every row, except excluded or unloaded rows, which are
    // gaps.
    return excluded || record.NotLoaded ? std::nullopt : flat;
}

std::optional<float> LogChartFlatValue(const clsLog &log, const LogChartSeries &series, int bandIndex)
{
    if (!IsFlatLogChartSeries(series))
        return std::nullopt;
    // The log keeps its Ln values for channel A only; one it does not show (of
    // a zoomed copy, or of a log whose ranges leave intervals out) is no line.
    if (series.channel != 1 || !isLn(series.parameter) || bandIndex < 0 || bandIndex > log.LastBand())
        return std::nullopt;
    // Ln parameters map to positions from 1: eLn1 gives 1 and eLn10 gives 10. A value of 0 gives
    // no line rather than a line at 0.
    const float value = log.ShownLnCumA(qint16(series.parameter - P::eLn1 + 1), bandIndex).CalcValue();
    return value != 0 ? std::optional<float>(value) : std::nullopt;
}

std::optional<float> LogChartRecordValue(const LogChartSeries &series, const LogInterval &record, bool excluded,
                                         int bandIndex, const ShownWeighting &shown)
{
    // Band-mode series read channel A at their own band and ignore exclusion, so excluded
    // intervals are drawn like any other. A parameter of 0 gives only gaps.
    if (series.band >= 0) {
        if (series.parameter == 0)
            return std::nullopt;
        const std::optional<clsValue> v = GetParameterValue(record, 1, series.parameter, series.band, shown);
        return v ? std::optional<float>(v->CalcValue()) : std::nullopt;
    }
    // In parameter mode an excluded interval is a gap, and a cumulative series has no value per
    // record.
    if (excluded || series.cumulative)
        return std::nullopt;
    const std::optional<clsValue> v = GetParameterValue(record, series.channel, series.parameter, bandIndex, shown);
    return v ? std::optional<float>(v->CalcValue()) : std::nullopt;
}
