// The intervals table of an Explorer window showing its first screen for the
// 100,000-interval broadband file: the table filled for the opened log and
// painted at 1200 × 800 on the offscreen platform, against pugixml's bare
// parse of the same file (BM_Parse) in the same run. The heap the first
// filling and painting adds is reported as heapGrowthMB.

#include "BenchFiles.h"
#include "ExplorerTree.h"
#include "NodeKeys.h"
#include "TabSet.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsOptions.h"
#include "frmExplorer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// The file opened and loaded, as the main window would have it among the open files.
std::shared_ptr<clsFile> OpenBenchFile(const BenchShape &shape)
{
    auto file = std::make_shared<clsFile>();
    file->FileName = MakeBenchFile(shape);
    Options().RecalcOnOpen = false;
    if (!file->FileOpen())
        return nullptr;
    WaitForLoads(*file);
    file->FileId = 1;
    const std::shared_ptr<clsInsData> dataSet = file->InstrumentDatas.item(1);
    dataSet->InsDataId = 1;
    const std::shared_ptr<clsLog> log = dataSet->CollectionForMode(shape.mode)->item(1);
    log->LogId = 1;
    // Keyed again under the ids the node key names.
    file->InstrumentDatas.clear();
    file->InstrumentDatas.add(dataSet, QStringLiteral("1~"));
    LogCollection &logs = *dataSet->CollectionForMode(shape.mode);
    logs.clear();
    logs.add(log, QStringLiteral("1~"));
    gColFiles.clear();
    gColFiles.add(file, QStringLiteral("1~"));
    return file;
}

void BM_IntervalTableFirstScreen(benchmark::State &state, const BenchShape &shape)
{
    const std::shared_ptr<clsFile> file = OpenBenchFile(shape);
    if (!file) {
        state.SkipWithError("open failed");
        return;
    }
    frmExplorer window;
    window.resize(1200, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window not shown");
        return;
    }
    window.RebuildTree();
    QTreeWidgetItem *node = window.tvwTreeView->FindNode(LogNodeKey(NodeTag::Broadband, 1, 1, 1));
    if (!node) {
        state.SkipWithError("log node missing");
        return;
    }
    window.SelectNode(node);
    window.tvwTreeView_NodeClick(node);
    QApplication::processEvents();

    // The first showing of the table, as a click on its tab does.
    const std::size_t before = HeapInUse();
    window.tabLog->setTab(1);
    window.grdTable->repaint();
    const std::size_t grown = HeapInUse() - before;
    if (window.grdTable->model()->rowCount() != shape.intervals + 1)
        state.SkipWithError("the table does not hold the log's intervals");

    TabView &table = *window.views().tabs[std::size_t(eTabIntervalsTable)];
    for (auto _ : state) {
        table.Fill();
        window.grdTable->repaint();
    }
    state.counters["heapGrowthMB"] = double(grown) / 1e6;
    state.counters["rows"] = double(window.grdTable->model()->rowCount());
    state.counters["cols"] = double(window.grdTable->model()->columnCount());
    gColFiles.clear();
}

} // namespace

BENCHMARK_CAPTURE(BM_Parse, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_IntervalTableFirstScreen, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
