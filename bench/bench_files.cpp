// Opening, recalculating and saving large data files, against pugixml parsing
// the same file as the baseline. Memory is the heap held (glibc mallinfo2) after
// the open has loaded every interval, against what pugixml alone holds for the
// parsed file.

#include "WorkerThread.h"
#include "basAcoustics.h"
#include "clsThread.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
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

struct Shape {
    const char *name;
    qint16 mode;
    int intervals;
    bool channelB;
};
const Shape kBroadband{"broadband", 0, 100000, true};
const Shape kThirdOctave{"third-octave", 2, 20000, false};

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Waits until every log of the file has its intervals.
void waitForLoads(clsFile &file)
{
    for (const auto &entry : file.InstrumentDatas) {
        entry.item->forEachLog([](const clsLog &constLog) {
            auto &log = const_cast<clsLog &>(constLog);
            if (!log.IntervalsToLoad)
                return;
            QEventLoop loop;
            QObject::connect(&log, &clsLog::LogValuesChanged, &loop, &QEventLoop::quit);
            log.CreateLoadThreads();
            if (log.IntervalsLoading)
                loop.exec();
        });
    }
}

void waitForRecalc(clsLog &log)
{
    QEventLoop loop;
    QObject::connect(&log, &clsLog::LogValuesChanged, &loop, &QEventLoop::quit);
    log.RecalcValues(3);
    if (log.IntervalsRecalculating)
        loop.exec();
}

QString makeFile(const Shape &shape)
{
    const QString path = tempDir().filePath(QLatin1String(shape.name) + QStringLiteral(".xml"));
    if (QFile::exists(path))
        return path;
    auto log = std::make_shared<clsLog>();
    log->setMode(shape.mode);
    log->Name = QStringLiteral("Bench");
    log->Interval = shape.mode == 0 ? 1 : 60;
    log->IsChannelBOn = shape.channelB;
    log->IsLnNumbersOn = true;
    log->setFreqWeightA(QStringLiteral("A"));
    log->StartDate.setDate(QStringLiteral("01/03/2024"));
    log->StartTime.setTime(QStringLiteral("08:00:00"));
    const qint16 percentiles[] = {1, 5, 10, 50, 90, 95, 99, 0, 0, 0};
    for (qint16 n = 1; n <= 10; ++n)
        log->setLnNumberA(n, percentiles[n - 1]);
    const int last = log->LastBand();
    clsLogInterval item;
    for (int i = 0; i < shape.intervals; ++i) {
        item.Initialize(log->objLogShared);
        item.SampleDate.setDate(QStringLiteral("01/03/2024"));
        item.SampleTime.setTimeFromSeconds(0);
        item.SampleTime.Add(log->StartTime, i * log->Interval, true);
        const float base = 60.0f + float(i % 300) / 10.0f;
        for (int b = 0; b <= last; ++b) {
            item.LeqA(b).setValue(base + float(b % 7));
            item.LminA(b).setValue(base - 5 + float(b % 5));
            item.LmaxA(b).setValue(base + 5 + float(b % 3));
            for (qint16 n = 1; n <= 7; ++n)
                item.LnA(n, b).setValue(base + float(4 - n));
        }
        item.PeakA.setValue(base + 20);
        if (shape.channelB) {
            item.LeqB.setValue(base + 3);
            item.LminB.setValue(base - 2);
            item.LmaxB.setValue(base + 8);
            item.PeakB.setValue(base + 22);
        }
        log->LogIntervals.Add(item);
    }
    clsFile file;
    file.FileName = path;
    auto dataSet = std::make_shared<clsInsData>();
    dataSet->NameX = QStringLiteral("Bench");
    dataSet->setInsName(QStringLiteral("TK257"));
    dataSet->AddLog(log);
    file.InstrumentDatas.add(dataSet);
    file.FileSave();
    return path;
}

void BM_Parse(benchmark::State &state, const Shape &shape)
{
    const QString path = makeFile(shape);
    const size_t before = heapInUse();
    size_t held = 0;
    const QByteArray file = QFile::encodeName(path);
    for (auto _ : state) {
        // pugixml alone: no reading through Qt, no encoding check.
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = doc->load_file(file.constData(), pugi::parse_default, pugi::encoding_utf8);
        if (!result)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc->first_child());
        // Measuring the heap and freeing the document are not part of the parse.
        state.PauseTiming();
        held = std::max(held, heapInUse() - before);
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["heapMB"] = double(held) / 1e6;
    state.counters["fileMB"] = double(QFile(path).size()) / 1e6;
}

void BM_OpenUntilLoaded(benchmark::State &state, const Shape &shape)
{
    const QString path = makeFile(shape);
    Options().RecalcOnOpen = false;
    size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        auto file = std::make_unique<clsFile>();
        file->FileName = path;
        if (!file->FileOpen())
            state.SkipWithError("open failed");
        waitForLoads(*file);
        state.PauseTiming();
        held = std::max(held, heapInUse() - before);
        file.reset();   // closing is not part of the open
        state.ResumeTiming();
    }
    state.counters["heapMB"] = double(held) / 1e6;
}

void BM_Recalculate(benchmark::State &state, const Shape &shape)
{
    const QString path = makeFile(shape);
    Options().RecalcOnOpen = false;
    clsFile file;
    file.FileName = path;
    file.FileOpen();
    waitForLoads(file);
    clsLog &log = *file.InstrumentDatas.item(1)->CollectionForMode(shape.mode)->item(1);
    for (auto _ : state)
        waitForRecalc(log);
}

void BM_Save(benchmark::State &state, const Shape &shape)
{
    const QString path = makeFile(shape);
    Options().RecalcOnOpen = false;
    clsFile file;
    file.FileName = path;
    file.FileOpen();
    waitForLoads(file);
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
    InitFirm();
    LoadCaptionGlobals();
    InstallIntervalWorker();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopIntervalWorkerThread();
    return 0;
}
