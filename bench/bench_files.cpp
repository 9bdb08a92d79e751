// Opening, recalculating and saving large data files, against pugixml parsing
// the same file as the baseline. Memory is the heap held (glibc mallinfo2) after
// the open has loaded every interval, against what pugixml alone holds for the
// parsed file.

#include "BenchFiles.h"
#include "basAcoustics.h"
#include "clsThread.h"
#include "clsFile.h"
#include "clsOptions.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <memory>
#include <pugixml.hpp>

namespace {

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

void waitForRecalc(clsLog &log)
{
    QEventLoop loop;
    QObject::connect(&log, &clsLog::LogValuesChanged, &loop, &QEventLoop::quit);
    log.RecalcValues(3);
    if (log.IntervalsRecalculating)
        loop.exec();
}

void BM_OpenUntilLoaded(benchmark::State &state, const BenchShape &shape)
{
    const QString path = MakeBenchFile(shape);
    Options().RecalcOnOpen = false;
    size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        auto file = std::make_unique<clsFile>();
        file->FileName = path;
        if (!file->FileOpen())
            state.SkipWithError("open failed");
        WaitForLoads(*file);
        state.PauseTiming();
        held = std::max(held, HeapInUse() - before);
        file.reset();   // closing is not part of the open
        state.ResumeTiming();
    }
    state.counters["heapMB"] = double(held) / 1e6;
}

void BM_Recalculate(benchmark::State &state, const BenchShape &shape)
{
    const QString path = MakeBenchFile(shape);
    Options().RecalcOnOpen = false;
    clsFile file;
    file.FileName = path;
    file.FileOpen();
    WaitForLoads(file);
    clsLog &log = *file.InstrumentDatas.item(1)->CollectionForMode(shape.mode)->item(1);
    for (auto _ : state)
        waitForRecalc(log);
}

void BM_Save(benchmark::State &state, const BenchShape &shape)
{
    const QString path = MakeBenchFile(shape);
    Options().RecalcOnOpen = false;
    clsFile file;
    file.FileName = path;
    file.FileOpen();
    WaitForLoads(file);
    file.FileName = tempDir().filePath(QStringLiteral("saved.xml"));
    for (auto _ : state)
        file.FileSave();
}

// The worker's per-record step alone, on third-octave records with every band
// and seven Ln positions filled.
void BM_RecalcRecordsThirdOctave(benchmark::State &state)
{
    clsLogShared shared;
    shared.setMode(2);
    LogInterval record;
    for (int b = 0; b <= 33; ++b) {
        record.mObjLeqA.set(b, 60 + b % 7);
        record.mObjLminA.set(b, 55 + b % 5);
        record.mObjLmaxA.set(b, 65 + b % 3);
        for (int n = 1; n <= 7; ++n)
            record.mObjLnA.set(b, n, 60 + 4 - n);
    }
    RecalcRequest job;
    job.iCalcMode = 3;
    job.iMode = 2;
    job.iInterval = 60;
    job.iCriterion = 85;
    job.iExchange = 3;
    std::vector<LogInterval> records(std::size_t(state.range(0)), record);
    for (auto _ : state) {
        ClearUpperVectorState();   // as the worker's job does before it starts
        for (LogInterval &r : records)
            clsThread::RecalcInterval(r, job, shared);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_RecalcRecordsThirdOctave)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenUntilLoaded, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, broadband, kBroadband)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Parse, third_octave, kThirdOctave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenUntilLoaded, third_octave, kThirdOctave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, third_octave, kThirdOctave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, third_octave, kThirdOctave)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
