// The Full Log chart of a long log, as the tab draws it: the broadband file of
// 100,000 one-second intervals with channel B (the log's own plotted flags),
// filled and drawn on a chart shown offscreen at 1200 x 800, then the same chart
// resized to 1000 x 700 and drawn again. The baseline is pugixml's bare parse
// of that file (BM_Parse) in the same run; each case reports "xParse", its time
// per iteration over the parse's.

#include "BenchFiles.h"
#include "ChartControl.h"
#include "basChartDrawing.h"
#include "basGraphNote.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

const QSize kFullSize(1200, 800);
const QSize kSmallerSize(1000, 700);

// The file opened once with every interval loaded, as the Explorer shows it.
std::unique_ptr<clsFile> gFile;

clsLog *openedLog(benchmark::State &state)
{
    if (!gFile) {
        Options().RecalcOnOpen = false;
        gFile = std::make_unique<clsFile>();
        gFile->FileName = MakeBenchFile(kBroadband);
        if (!gFile->FileOpen()) {
            gFile.reset();
            state.SkipWithError("open failed");
            return nullptr;
        }
        WaitForLoads(*gFile);
    }
    return gFile->InstrumentDatas.item(1)->CollectionForMode(kBroadband.mode)->item(1).get();
}

// The tab's chart: a widget shown at the tab's size (offscreen).
std::unique_ptr<ChartControl> shownChart(const QSize &size)
{
    auto chart = std::make_unique<ChartControl>();
    chart->resize(size);
    chart->show();
    return chart;
}

// What the Full Log tab does: the chart, the note under it, then the drawing.
void drawFullLog(ChartControl &chart, clsLog &log)
{
    DrawLogChart(false, log, chart, true);
    chart.SetFootnoteText(BuildGraphNote(log));
    chart.Refresh();
}

} // namespace

// First, so that the chart's cases can be reported against it.
BENCHMARK_CAPTURE(BM_Parse, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

void BM_FullLogFillAndPaint(benchmark::State &state)
{
    clsLog *log = openedLog(state);
    if (!log)
        return;
    const auto chart = shownChart(kFullSize);
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        drawFullLog(*chart, *log);
        watch.stop();
    }
    ReportAgainstParse(state, kBroadband, watch);
    state.counters["series"] = chart->ColumnCount();
    state.counters["rows"] = chart->RowCount();
}
BENCHMARK(BM_FullLogFillAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullLogResizeAndRepaint(benchmark::State &state)
{
    clsLog *log = openedLog(state);
    if (!log)
        return;
    const auto chart = shownChart(kFullSize);
    drawFullLog(*chart, *log);
    Stopwatch watch;
    for (auto _ : state) {
        chart->resize(kFullSize);
        chart->Refresh();
        watch.start();
        chart->resize(kSmallerSize);
        chart->Refresh();
        watch.stop();
    }
    ReportAgainstParse(state, kBroadband, watch);
}
BENCHMARK(BM_FullLogResizeAndRepaint)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = RunBenchmarks(argc, argv);
    gFile.reset();
    return result;
}
