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
#include "basShownText.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsLog.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <utility>

namespace {

const QColor kGridColour(190, 190, 190);

// A 3D line chart of many rows is slow to draw: above this many intervals the
// screen drawing asks first.
constexpr qint32 k3DQuestionIntervals = 150;

void setTitle(ChartControl &chart, const clsLog &log, const clsLogOptions &options, const QString &parameterCaption)
{
    ChartTitleModel &title = chart.Title();
    const QString name = ShownName(log.Name);
    title.Text = parameterCaption.isEmpty() ? name : name + QStringLiteral(" - ") + parameterCaption;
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

// The rows of a log chart read from a snapshot of the log's records: what a
// long chart's line is worked out from on a thread of its own. It reads nothing
// of the log itself: the log's own values it draws across the intervals are
// taken when it is made.
class FrozenLogRows : public ChartRowSource {
public:
    // Without a log (it has gone) there are no rows.
    FrozenLogRows(const clsLog *log, RecordSnapshot records, CutRangeSet cut, LogChartLayout layout, int bandIndex)
        : mRecords(std::move(records)), mCut(std::move(cut)), mLayout(std::move(layout)), mBandIndex(bandIndex),
          mInterval(log ? log->Interval : 0)
    {
        for (const LogChartSeries &series : mLayout.series)
            mFlat.push_back(log ? LogChartFlatValue(*log, series, mBandIndex) : std::nullopt);
    }

    std::optional<double> Point(int row, int column) const override
    {
        if (row < 1 || row > mRecords.count() || column < 1 || std::size_t(column) > mLayout.series.size())
            return std::nullopt;
        const std::size_t c = std::size_t(column - 1);
        const std::optional<float> v =
            LogChartRowValue(mLayout.series[c], mRecords.record(row), mCut.IsIntervalCut(row), mFlat[c], mBandIndex,
                             mLayout.shown);
        return v ? std::optional<double>(double(*v)) : std::nullopt;
    }

    QString RowLabel(int row) const override
    {
        if (row < 1 || row > mRecords.count())
            return {};
        const LogInterval &record = mRecords.record(row);
        return record.NotLoaded ? QString() : ChartRowLabel(record.SampleTime, mInterval);
    }

    std::shared_ptr<const ChartRowSource> Frozen() const override
    {
        return std::make_shared<FrozenLogRows>(*this);
    }

private:
    RecordSnapshot mRecords;
    CutRangeSet mCut;
    LogChartLayout mLayout;
    int mBandIndex;
    qint32 mInterval;
    std::vector<std::optional<float>> mFlat;
};

// The log's intervals as the chart's rows, read from the log's records when the
// chart asks (a long log's chart keeps only the line it draws). The rows are the
// records of the moment the chart was drawn: once the log's records change, or
// the log goes, the rows read empty until the chart is drawn again (as it is
// whenever the log's values change).
class LogChartRows : public ChartRowSource {
public:
    LogChartRows(const clsLog &log, LogChartLayout layout, int bandIndex)
        : mLog(&log), mGeneration(log.LogIntervals.Generation()),
          // The cut ranges are read once for the whole log, not once per interval.
          mCut(CutRangeSet::Lenient(log.LogIntervals.CutIntervals, log.LogIntervals.IntervalsToBeIncluded)),
          mLayout(std::move(layout)), mBandIndex(bandIndex), mInterval(log.Interval)
    {
        // The log's own values drawn across the intervals are read once, not
        // once per interval.
        for (const LogChartSeries &series : mLayout.series)
            mFlat.push_back(LogChartFlatValue(log, series, mBandIndex));
    }

    std::optional<double> Point(int row, int column) const override
    {
        const LogInterval *r = record(row);
        if (!r || column < 1 || std::size_t(column) > mLayout.series.size())
            return std::nullopt;
        const std::size_t c = std::size_t(column - 1);
        const std::optional<float> v =
            LogChartRowValue(mLayout.series[c], *r, mCut.IsIntervalCut(row), mFlat[c], mBandIndex, mLayout.shown);
        return v ? std::optional<double>(double(*v)) : std::nullopt;
    }

    QString RowLabel(int row) const override
    {
        const LogInterval *r = record(row);
        return r && !r->NotLoaded ? ChartRowLabel(r->SampleTime, mInterval) : QString();
    }

    // The records of the moment the chart was drawn, shared with the log (none
    // once they have changed or the log has gone).
    std::shared_ptr<const ChartRowSource> Frozen() const override
    {
        const clsLog *log = mLog && mLog->LogIntervals.Generation() == mGeneration ? mLog.data() : nullptr;
        return std::make_shared<FrozenLogRows>(log, log ? log->LogIntervals.Share() : RecordSnapshot(), mCut,
                                               mLayout, mBandIndex);
    }

private:
    const LogInterval *record(int row) const
    {
        if (!mLog || mLog->LogIntervals.Generation() != mGeneration)
            return nullptr;
        return mLog->LogIntervals.RecordIfPresent(row);
    }

    QPointer<const clsLog> mLog;
    quint64 mGeneration;
    CutRangeSet mCut;
    LogChartLayout mLayout;
    int mBandIndex;
    qint32 mInterval;
    std::vector<std::optional<float>> mFlat;
};

// Rows, captions and series styles, each series' once. The points are the log's
// own, read through the rows' source.
void setSeries(ChartControl &chart, const clsLogOptions &options, const LogChartLayout &layout,
               const clsLog &log, int bandIndex)
{
    chart.SetRowSource(log.LogIntervals.Count(), std::make_shared<LogChartRows>(log, layout, bandIndex));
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

        setSeries(chart, options, layout, log, layout.bandMode ? 0 : ParameterBandIndex(log, band));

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
