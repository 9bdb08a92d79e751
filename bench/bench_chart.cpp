// Filling and drawing the log chart of a long log: three series of 100,000 points
// at 1200 x 800 pixels, offscreen. The baseline is QPainter alone drawing the same
// 300,000 points as polylines into an image of that size, so the figures to watch
// are the chart's times as ratios to it.

#include "ChartControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QStringList>

#include <cmath>

namespace {

constexpr int kRows = 100000;
constexpr int kSeries = 3;
const QSize kSize(1200, 800);

double valueAt(int row, int series)
{
    return 60.0 + 10.0 * series + 8.0 * std::sin(row * 0.001 * (series + 1)) + (row * 7919 % 13) * 0.3;
}

// The values and labels are made once, outside the timings: the caller has them.
struct LogData {
    QStringList labels;
    QVector<double> values[kSeries];
};

QStringList rowLabels()
{
    QStringList labels;
    labels.reserve(kRows);
    for (int r = 1; r <= kRows; ++r)
        labels.append(QStringLiteral("%1:%2:%3")
                          .arg(r / 3600 % 24, 2, 10, QLatin1Char('0'))
                          .arg(r / 60 % 60, 2, 10, QLatin1Char('0'))
                          .arg(r % 60, 2, 10, QLatin1Char('0')));
    return labels;
}

LogData logData()
{
    LogData data;
    data.labels = rowLabels();
    for (int c = 0; c < kSeries; ++c) {
        data.values[c].reserve(kRows);
        for (int r = 1; r <= kRows; ++r)
            data.values[c].append(valueAt(r, c + 1));
    }
    return data;
}

// What the log chart does: grid size, labels, one value per point, repainting off.
// The pens are the default 20 twips wide unless asked otherwise.
void fill(ChartControl &chart, const LogData &data, int penTwips = 20)
{
    chart.SetRepaint(false);
    chart.SetChartType(ChartLine2D);
    chart.SetRowCount(kRows);
    chart.SetColumnCount(kSeries);
    for (int c = 1; c <= kSeries; ++c) {
        chart.SetColumn(c);
        chart.SetColumnLabel(QStringLiteral("Series %1").arg(c));
        chart.Series(c).PenWidth = penTwips;
    }
    chart.Title().Text = QStringLiteral("Long log");
    chart.Axis(0).Title = QStringLiteral("Time");
    chart.Axis(0).LabelOrientation = ChartTextUpward;
    chart.Axis(1).Title = QStringLiteral("dB");
    for (int r = 1; r <= kRows; ++r) {
        chart.SetRow(r);
        chart.SetRowLabel(data.labels[r - 1]);
        for (int c = 1; c <= kSeries; ++c)
            chart.SetData(r, c, data.values[c - 1][r - 1], r % 5000 == 0);
    }
    chart.SetRepaint(true);
}

void BM_PainterBaseline(benchmark::State &state)
{
    QVector<QPolygonF> lines(kSeries);
    for (int c = 0; c < kSeries; ++c) {
        lines[c].reserve(kRows);
        for (int r = 1; r <= kRows; ++r)
            lines[c].append(QPointF((r - 0.5) * kSize.width() / kRows, kSize.height() - 8.0 * (valueAt(r, c + 1) - 50)));
    }
    for (auto _ : state) {
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        for (const QPolygonF &line : lines)
            painter.drawPolyline(line);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PainterBaseline)->Unit(benchmark::kMillisecond);

void BM_ChartFill(benchmark::State &state)
{
    const LogData data = logData();
    for (auto _ : state) {
        ChartControl chart;
        fill(chart, data);
        benchmark::DoNotOptimize(chart.RowCount());
        state.PauseTiming();   // the chart's release is not part of the fill
        chart.SetRepaint(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartFill)->Unit(benchmark::kMillisecond);

// The first drawing after a fill: the model reaches the plot, then it is drawn.
void BM_ChartFillAndPaint(benchmark::State &state)
{
    const LogData data = logData();
    for (auto _ : state) {
        ChartControl chart;
        chart.resize(kSize);
        fill(chart, data);
        const QImage image = chart.ToImage(kSize);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        chart.SetRepaint(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartFillAndPaint)->Unit(benchmark::kMillisecond);

// Drawing again an unchanged chart (a window repaint, a second copy).
void BM_ChartPaint(benchmark::State &state)
{
    const LogData data = logData();
    ChartControl chart;
    chart.resize(kSize);
    fill(chart, data);
    chart.ToImage(kSize);
    for (auto _ : state) {
        const QImage image = chart.ToImage(kSize);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartPaint)->Unit(benchmark::kMillisecond);

// The same with the widest pen the options allow (60 twips, four pixels here).
void BM_ChartPaintWidestPen(benchmark::State &state)
{
    const LogData data = logData();
    ChartControl chart;
    chart.resize(kSize);
    fill(chart, data, 60);
    chart.ToImage(kSize);
    for (auto _ : state) {
        const QImage image = chart.ToImage(kSize);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartPaintWidestPen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
