#include "basChartDrawing.h"

#include "AppError.h"
#include "ChartControl.h"
#include "ChartStyle.h"
#include "CutRanges.h"
#include "ShellServices.h"
#include "basLogChart.h"
#include "basModelRules.h"
#include "basParameterValues.h"
#include "basPlotRules.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsLog.h"

namespace {

const QColor kGridColour(190, 190, 190);

// A 3D line chart of many rows is slow to draw: above this many intervals the
// screen drawing asks first.
constexpr qint32 k3DQuestionIntervals = 150;

void setTitle(ChartControl &chart, const clsLog &log, const clsLogOptions &options, const QString &parameterCaption)
{
    ChartTitleModel &title = chart.Title();
    title.Text = parameterCaption.isEmpty() ? log.Name : log.Name + QStringLiteral(" - ") + parameterCaption;
    title.WordWrap = true;
    ApplyChartFont(title.Font, options.ChartTitleFont);
}

void setLegend(ChartControl &chart, const clsLogOptions &options, bool showLegend)
{
    ChartLegendModel &legend = chart.Legend();
    legend.Location = ChartLocationRight;
    ApplyChartFont(legend.Font, options.ChartLegendFont);
    chart.SetShowLegend(showLegend);
}

void setTimeAxis(ChartControl &chart, const clsLogOptions &options, qint32 intervals)
{
    ChartAxisModel &axis = chart.Axis(0);
    axis.CategoryAuto = false;
    axis.DivisionsPerLabel = ChartDivisionsPerLabel(intervals);
    axis.DivisionsPerTick = axis.DivisionsPerLabel;
    axis.GridStyle = ChartPenDotted;
    axis.GridColor = kGridColour;
    axis.Title = LoadResStringEx(4524);
    ApplyChartFont(axis.TitleFont, options.ChartAxisTitleFont);
    ApplyChartFont(axis.LabelFont, options.ChartAxisTitleFont);
    axis.LabelOrientation = ChartTextUpward;
    axis.TickLength = 90;
}

void setValueAxis(ChartControl &chart, const clsLogOptions &options, int index, const QString &title)
{
    ChartAxisModel &axis = chart.Axis(index);
    axis.GridStyle = index == 1 ? ChartPenDotted : ChartPenNone;
    axis.GridColor = kGridColour;
    // Both bounds 0: the scale follows the values.
    axis.Maximum = 0;
    axis.Minimum = 0;
    axis.Title = title;
    ApplyChartFont(axis.TitleFont, options.ChartAxisTitleFont);
    ApplyChartFont(axis.LabelFont, options.ChartAxisTitleFont);
    axis.TickLength = 0;
}

// Rows, captions and series styles, each series' once. Every point is written
// afterwards (a gap where there is no value), so the grid's storage is reused.
void setSeries(ChartControl &chart, const clsLogOptions &options, const LogChartLayout &layout, qint32 intervals)
{
    chart.SetRowCount(intervals);
    chart.SetColumnCount(int(layout.series.size()));
    for (int c = 1; c <= chart.ColumnCount(); ++c) {
        const LogChartSeries &s = layout.series[std::size_t(c - 1)];
        chart.SetColumn(c);
        chart.SetColumnLabel(s.caption);
        ChartSeriesModel &style = chart.Series(c);
        style = ChartSeriesModel();
        style.PenWidth = options.ChartLineWidth;
        style.ShowLine = true;
        style.SecondaryAxis = s.secondaryAxis;
    }
}

void setData(ChartControl &chart, const clsLog &log, const LogChartLayout &layout, int bandIndex)
{
    const clsLogIntervals &intervals = log.LogIntervals;
    const qint32 count = intervals.Count();
    // The cut ranges are read once for the whole log, not once per interval.
    const CutRangeSet cut = CutRangeSet::Lenient(intervals.CutIntervals, intervals.IntervalsToBeIncluded);
    const int columns = int(layout.series.size());
    for (qint32 i = 1; i <= count; ++i) {
        const LogInterval &record = intervals.Record(i);
        chart.SetRow(i);
        chart.SetRowLabel(ChartRowLabel(record.SampleTime, log.Interval));
        const bool excluded = cut.IsIntervalCut(i);
        for (int c = 1; c <= columns; ++c) {
            const std::optional<float> v =
                LogChartValue(log, layout.series[std::size_t(c - 1)], record, excluded, bandIndex);
            chart.SetData(i, c, v ? double(*v) : 0.0, !v);
        }
    }
}

} // namespace

bool DrawLogChart(bool forPrint, clsLog &log, ChartControl &chart, bool showLegend, const QString &parameterCaption,
                  const QString &bandLabel)
{
    try {
        const QString caption = forPrint ? QString() : parameterCaption;
        const QString band = forPrint ? QString() : bandLabel;
        const clsLogOptions options = ViewOptions(log);
        const LogChartLayout layout = LogChartColumns(log, options, caption, band);
        const qint32 intervals = log.LogIntervals.Count();

        const bool threeD = options.ChartStyle == clsLogOptions::eChartAs3D;
        if (threeD && !forPrint && intervals > k3DQuestionIntervals
            && ShowMessage(LoadResStringEx(4542), MsgYesNo + MsgQuestion, QString()) == AnswerNo)
            return false;
        chart.SetChartType(threeD ? ChartLine3D : ChartLine2D);
        chart.SetRepaint(false);

        setTitle(chart, log, options, caption);
        setLegend(chart, options, showLegend);
        setTimeAxis(chart, options, intervals);
        if (forPrint) {
            // The report's value axis names the weighting, unless the series title it below.
            ChartAxisModel &axis = chart.Axis(1);
            axis.Title = QStringLiteral("dB ") + log.FreqWeightA();
            ApplyChartFont(axis.TitleFont, options.ChartAxisTitleFont);
        }

        setSeries(chart, options, layout, intervals);
        setData(chart, log, layout, layout.bandMode ? 0 : ParameterBandIndex(log, band));

        if (layout.bandMode) {
            // Every band series is a level: the value axis is the dB axis, whatever
            // an earlier drawing of this chart titled it. The secondary axis stays
            // shown, untitled, repeating the scale.
            setValueAxis(chart, options, 1, QStringLiteral("dB"));
            setValueAxis(chart, options, 2, QString());
            chart.Axis(2).Hide = false;
        } else {
            chart.Axis(2).Hide = layout.hideSecondaryAxis();
            for (int a = 1; a <= layout.unitCount; ++a)
                setValueAxis(chart, options, a, layout.axisTitle(a));
        }

        if (!forPrint)
            ApplyChartFont(chart.Footnote().Font, options.ChartNoteFont);
        chart.SetRepaint(true);
        SetChartSeriesColours(chart, false);
        return true;
    } catch (...) {
        const AppError e = CurrentAppError();
        ShowMessage(e.text(), MsgOkOnly, gStrAppTitle);
        return false;
    }
}
