#include "BenchFiles.h"

#include "WorkerThread.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"

#include <QEventLoop>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <memory>
#include <pugixml.hpp>

namespace {

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

std::size_t HeapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void WaitForLoads(clsFile &file)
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

QString MakeBenchFile(const BenchShape &shape)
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

QMap<QString, double> &ParseSeconds()
{
    static QMap<QString, double> seconds;
    return seconds;
}

void BM_Parse(benchmark::State &state, const BenchShape &shape)
{
    const QString path = MakeBenchFile(shape);
    const QByteArray file = QFile::encodeName(path);
    Stopwatch watch;
    for (auto _ : state) {
        // pugixml alone: no reading through Qt, no encoding check.
        watch.start();
        auto doc = std::make_unique<pugi::xml_document>();
        const pugi::xml_parse_result result = doc->load_file(file.constData(), pugi::parse_default, pugi::encoding_utf8);
        if (!result)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc->first_child());
        watch.stop();
        // Freeing the document is not part of the parse.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    if (state.iterations() > 0)
        ParseSeconds()[QLatin1String(shape.name)] = watch.seconds() / double(state.iterations());
    state.counters["fileMB"] = double(QFile(path).size()) / 1e6;
}


int RunBenchmarks(int &argc, char **argv)
{
    InitFirm();
    LoadCaptionGlobals();
    InstallIntervalWorker();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopIntervalWorkerThread();
    return 0;
}
