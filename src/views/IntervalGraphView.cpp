#include "IntervalGraphView.h"

#include "AppError.h"
#include "ChartControl.h"
#include "ChartStyle.h"
#include "ChartViews.h"
#include "ExplorerViewHost.h"
#include "IntervalList.h"
#include "ShellServices.h"
#include "basChartDrawing.h"
#include "basLogChart.h"
#include "basParameterValues.h"
#include "basShownText.h"
#include "basSoftwareByFirm.h"
#include "basStrings.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using P = clsLogOptions;

const QColor kGridColour(190, 190, 190);
const QString kNoBand = QStringLiteral("\u00ac");

bool isLn(qint16 k) { return k >= P::eLn1 && k <= P::eLn10; }

bool isBandParameter(qint16 k) { return k == P::eLeq || k == P::eLmin || k == P::eLmax || isLn(k); }

// One bar of the default display.
struct Bar {
    qint16 parameter;
    qint16 channel;
    ChartUnit unit;
};

// What one graph draws: the log, the interval (none on the cumulative chart),
// the display-by choice and the options the flags are read from.
struct Graph {
    ChartControl &chart;
    clsLog &log;
    clsLogInterval *interval;
    DisplayBySelection choice;
    const clsLogOptions options;
    qint16 chartIndex;   // 1 cumulative, 2 interval
    bool percent;        // "%" chosen rather than "dB"
};

// The rows written and the units (value-axis groups) present: no rows, no drawing.
struct Filled {
    int rows = 0;
    std::vector<ChartUnit> groups;
};

void setData(ChartControl &chart, int row, int column, const ParameterValue &value)
{
    chart.SetData(row, column, value ? double(value->CalcValue()) : 0.0, !value);
}

std::optional<Filled> defaultDisplay(Graph &g)
{
    std::vector<Bar> bars;
    for (qint16 k = 1; k <= P::ParameterCount(); ++k) {
        if (k == P::eOverload)
            continue;
        for (qint16 ch = 1; ch <= 2; ++ch) {
            if (!g.options.IsPlotted(ch, g.chartIndex, k))
                continue;
            const ChartUnit unit = ParameterUnit(k);
            if ((unit == ChartUnit::Decibel) == g.percent)
                continue;
            bars.push_back({k, ch, unit});
        }
    }
    // The groups in the order they are filled: levels; or doses, then Pa²h.
    Filled filled;
    const ChartUnit order[] = {ChartUnit::Decibel, ChartUnit::Dose, ChartUnit::Pa2h};
    for (ChartUnit unit : order)
        if (std::any_of(bars.begin(), bars.end(), [unit](const Bar &b) { return b.unit == unit; }))
            filled.groups.push_back(unit);

    if (bars.empty()) {
        g.chart.hide();
        g.chart.SetRepaint(true);
        ShowMessage(QStringLiteral("Sorry, there is no available data to display."), MsgOkOnly, QString());
        return std::nullopt;
    }
    g.chart.show();
    const int groups = int(filled.groups.size());
    g.chart.SetColumnCount(groups);
    g.chart.SetRowCount(int(bars.size()));
    if (groups == 2) {
        g.chart.Series(2).SecondaryAxis = true;
        g.chart.Axis(2).Hide = false;
    } else {
        g.chart.Series(1).SecondaryAxis = false;
        g.chart.Axis(2).Hide = true;
    }

    for (ChartUnit unit : filled.groups) {
        for (const Bar &bar : bars) {
            if (bar.unit != unit)
                continue;
            const int r = ++filled.rows;
            const int column = unit == ChartUnit::Pa2h && groups == 2 ? 2 : 1;
            g.chart.SetRow(r);
            // Without a band the caption is the parameter's alone, as on the log chart.
            const QString band = g.choice.freq.isEmpty() ? kNoBand : g.choice.freq;
            g.chart.SetRowLabel(ParameterCaption(bar.parameter, bar.channel, band, g.log, true));
            setData(g.chart, r, column,
                    GetParameterValue(g.log, g.interval, bar.channel, bar.parameter, g.choice.freq));
            // The other group's slot of the row is no bar, nor a 0 copied.
            if (groups == 2)
                g.chart.SetData(r, 3 - column, 0, true);
        }
    }
    return filled;
}

// The point of a level or Ln parameter at one band, as the log shows it (in
// the weighting its bands are shown in): the log's cumulative value, none
// where it shows none (GetParameterValue's rule of a whole log's figure), or
// the interval's, none where the weighting shown has none of a level it holds.
// No point at all beyond the bands the source holds.
std::optional<std::optional<double>> bandPoint(const Graph &g, qint16 k, int band)
{
    if (!g.interval) {
        if (band > g.log.LastBand())
            return std::nullopt;
        const ParameterValue v =
            GetParameterValue(g.log, nullptr, 1, k, band == 0 ? QString() : g.log.eStr(qint16(band)));
        return v ? std::optional<double>(double(v->CalcValue())) : std::optional<double>();
    }
    const clsLogInterval &item = *g.interval;
    if (band > item.LastBand() || item.NotLoaded)
        return std::nullopt;
    const float shown = ShownIntervalLevel(item, g.log.ShownWeightingA(), k, band).CalcValue();
    // An Ln the log shows blank (an overall Ln while the bands are shown in
    // another weighting) is no bar.
    const qint16 n = qint16(k - P::eLn1 + 1);
    if (isLn(k) && shown == 0 && item.LnA(n, band).CalcValue() != 0)
        return std::optional<double>();
    return std::optional<double>(double(shown));
}

std::optional<Filled> byParameter(Graph &g)
{
    g.chart.Series(1).SecondaryAxis = false;
    // One group of levels: no second value axis to show.
    g.chart.Axis(2).Hide = true;
    qint16 k = 0;
    for (qint16 p = 1; p <= P::ParameterCount() && k == 0; ++p)
        if (P::VariableCaption(p, 1, kNoBand, &g.log, true) == g.choice.param)
            k = p;
    Filled filled;
    filled.groups = {ChartUnit::Decibel};
    if (k != 0 && !isBandParameter(k))
        return std::nullopt;
    if (k == 0)
        return filled;
    const qint16 last = g.log.e(QStringLiteral("Last"));
    for (int band = 0; band <= last; ++band) {
        const std::optional<std::optional<double>> point = bandPoint(g, k, band);
        if (!point)
            continue;
        const int r = ++filled.rows;
        g.chart.SetRowCount(r);
        g.chart.SetRow(r);
        g.chart.SetRowLabel(band == 0 ? QStringLiteral("AP") : g.log.eStr(qint16(band)) + QStringLiteral(" Hz"));
        g.chart.SetData(r, 1, point->value_or(0.0), !point->has_value());
    }
    return filled;
}

// Bars keep one width however few there are: short charts are padded with empty rows.
void padRows(ChartControl &chart, int groups)
{
    chart.PadRows(groups == 1 ? 8 : 4);
}

void setAxes(Graph &g, const std::vector<ChartUnit> &groups)
{
    ChartAxisModel &x = g.chart.Axis(0);
    x.CategoryAuto = false;
    x.DivisionsPerLabel = 1;
    x.DivisionsPerTick = 1;
    x.GridStyle = ChartPenDotted;
    x.GridColor = kGridColour;
    // An interval not loaded has no time to name.
    x.Title = !g.interval ? QString()
        : g.interval->NotLoaded ? LoadResStringEx(4569)
                                : LoadResStringEx(4569) + QLatin1Char(' ') + g.interval->SampleTime.hh_mm_ss();
    ApplyChartFont(x.TitleFont, g.options.ChartAxisTitleFont);
    ApplyChartFont(x.LabelFont, g.options.ChartAxisTitleFont);
    x.LabelOrientation = ChartTextUpward;

    const auto has = [&groups](ChartUnit unit) { return std::find(groups.begin(), groups.end(), unit) != groups.end(); };
    const QString pa2h = QStringLiteral("Pa2Hrs");
    for (int a = 1; a <= int(groups.size()); ++a) {
        ChartAxisModel &axis = g.chart.Axis(a);
        axis.GridStyle = a == 1 ? ChartPenSolid : ChartPenNone;
        axis.GridColor = kGridColour;
        if (a == 1)
            axis.Title = has(ChartUnit::Decibel) ? QStringLiteral("dB") : has(ChartUnit::Dose) ? QStringLiteral("%") : pa2h;
        else
            axis.Title = pa2h;
        ApplyChartFont(axis.TitleFont, g.options.ChartAxisTitleFont);
        ApplyChartFont(axis.LabelFont, g.options.ChartAxisTitleFont);
        axis.LabelFont.Color = groups.size() == 1 ? QColor(0, 0, 255) : a == 1 ? QColor(255, 0, 0) : QColor(0, 255, 0);
    }
}

} // namespace

IntervalGraphView::IntervalGraphView(ExplorerViewHost &host, std::shared_ptr<ChartFillGuard> guard, bool bCumulative)
    : mHost(host), mGuard(std::move(guard)), mBlnCumulative(bCumulative)
{
}

void IntervalGraphView::Fill()
{
    mGuard->Run([this] { ShowIntervalGraph(); });
}

void IntervalGraphView::ShowIntervalGraph()
{
    const std::shared_ptr<clsLog> log = mHost.mObjDisplayLog();
    ChartControl *chart = mHost.chaTab(mBlnCumulative ? eTabCumulativeGraph : eTabIntervalsGraph);
    if (!log || !chart)
        return;
    try {
        std::optional<clsLogInterval> interval;
        if (!mBlnCumulative) {
            // The list shows the displayed log's intervals; without a chosen line
            // there is nothing to draw and the chart stays as it was.
            const int line = mHost.lstInterval->currentRow();
            if (line < 0 || line >= log->LogIntervals.Count())
                return;
            interval = log->LogIntervals.Item(line + 1);
        }
        Graph g{*chart,
                *log,
                interval ? &*interval : nullptr,
                GetDisplayBySelection(mHost, log.get()),
                ViewOptions(*log),
                qint16(mBlnCumulative ? 1 : 2),
                mHost.optDisplayBy(3)->isChecked()};

        chart->show();
        chart->SetRepaint(false);
        chart->SetFootnoteText(QString());
        chart->SetChartType(g.options.ChartStyle == clsLogOptions::eChartAs3D ? ChartBar3D : ChartBar2D);
        chart->SetShowLegend(false);
        // The grid starts empty: one row, one column, no caption.
        chart->SetColumnCount(0);
        chart->SetRowCount(0);
        chart->SetColumnCount(1);
        chart->SetRowCount(1);
        chart->SetColumn(1);
        chart->SetColumnLabel(QString());

        ChartTitleModel &title = chart->Title();
        title.WordWrap = true;
        title.Text = ShownName(log->Name);
        title.Font.Color = Qt::black;
        if (g.interval && g.interval->isExcluded) {
            title.Text = ShownName(log->Name) + QStringLiteral(" - (") + LoadResStringEx(4714) + QLatin1Char(')');
            title.Font.Color = QColor(255, 0, 0);
        }
        ApplyChartFont(title.Font, g.options.ChartTitleFont);

        const std::optional<Filled> filled = g.choice.param.isEmpty() ? defaultDisplay(g) : byParameter(g);
        if (filled && filled->rows > 0) {
            padRows(*chart, int(filled->groups.size()));
            setAxes(g, filled->groups);
            SetChartSeriesColours(*chart, false);
        }
        chart->SetRepaint(true);
    } catch (...) {
        chart->SetRepaint(true);
        const AppError e = CurrentAppError();
        ShowMessage(e.text(), MsgOkOnly, gStrAppTitle);
    }
}

void FillDisplayByCombo(ExplorerViewHost &host)
{
    const std::shared_ptr<clsLog> log = host.mObjLog();
    QComboBox *combo = host.cboDisplayBy;
    const bool byFrequency = host.optDisplayBy(0)->isChecked();
    const bool byParameter = host.optDisplayBy(1)->isChecked();
    if (!log || (!byFrequency && !byParameter))
        return;
    host.mBlnFromCode = true;
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItem(LoadResStringEx(4543));
        if (byFrequency) {
            const qint16 last = log->e(QStringLiteral("Last"));
            for (qint16 i = 1; i <= last; ++i)
                combo->addItem(log->eStr(i) + DisplayByBandSuffix());
        } else {
            // The parameters the views may show, as the charts and panels read them.
            const clsLogOptions options = ViewOptions(*log);
            for (qint16 k = 1; k <= P::ParameterCount(); ++k)
                if (isBandParameter(k) && options.IsPlotted(1, 1, k))
                    combo->addItem(P::VariableCaption(k, 1, kNoBand, log.get(), true));
        }
        combo->setCurrentIndex(0);
    }
    host.mBlnFromCode = false;
}
