/*
 * Writes the sample data files the benchmarks open and supplies what they measure with.
 * MakeBenchFile turns a BenchShape into a generated log written as XML, once per name. BM_Parse
 * times pugixml alone on that file and stores its seconds per iteration in ParseSeconds, keyed by
 * the shape's name. ReportAgainstParse later divides a case's time by that entry, so the parse
 * must run earlier in the same run. RunBenchmarks prepares the program's globals and interval
 * worker around the benchmark run.
 */
#include "BenchFiles.h"

#include "SampleData.h"

#include "WorkerThread.h"
#include "basCaptions.h"
#include "basSoftwareByFirm.h"
#include "clsFile.h"
#include "clsInsData.h"
#include "clsLog.h"
#include "clsLogInterval.h"

#include <QEventLoop>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <memory>
#include <pugixml.hpp>

namespace {

QTemporaryDir &tempDir()
{
    // A function-local static, so one folder is shared by every shape and lives for the whole run.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

std::size_t HeapInUse()
{
    // Trimming first hands freed memory back, so the sum counts only blocks still held: in-use
    // arena bytes plus mmapped bytes.
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double ProcessStatusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon keeps a field from matching a longer field name that starts with the same letters.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    return 0;
}

void ResetPeakResidentSize()
{
    // Writing 5 to clear_refs resets the peak resident size (Linux 4.0 and later).
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void WaitForLoads(clsFile &file)
{
    for (const auto &entry : file.InstrumentDatas) {
        entry.item->forEachLog([](const clsLog &constLog) {
            // forEachLog hands out const logs, but starting the load threads needs a mutable one.
            auto &log = const_cast<clsLog &>(constLog);
            if (!log.IntervalsToCome())
                return;
            QEventLoop loop;
            // Connected before the threads start so no change is missed. The loop runs only while
            // loading is still under way, so a load already done never blocks.
            QObject::connect(&log, &clsLog::LogValuesChanged, &loop, &QEventLoop::quit);
            log.CreateLoadThreads();
            if (log.IsLoadingIntervals())
                loop.exec();
        });
    }
}

QString MakeBenchFile(const BenchShape &shape)
{
    // CORVEXPRO_BENCH_DIR keeps the files between runs (the largest takes a while to write).
    const QString kept = qEnvironmentVariable("CORVEXPRO_BENCH_DIR");
    const QDir dir(kept.isEmpty() ? tempDir().path() : kept);
    const QString path = dir.filePath(QLatin1String(shape.name) + QStringLiteral(".xml"));
    // An existing file of that name is reused as is, without checking that it matches the shape.
    if (QFile::exists(path))
        return path;
    SampleLogShape logShape;
    logShape.name = QStringLiteral("Bench");
    logShape.mode = shape.mode;
    logShape.intervals = shape.intervals;
    // Mode 0 uses one-second intervals; every other mode uses one-minute intervals.
    logShape.intervalSeconds = shape.mode == 0 ? 1 : 60;
    logShape.channelB = shape.channelB;
    // A five-minute ramp of 30 dB, repeated; bands and levels kept apart.
    const auto log = MakeSampleLog(logShape, [&shape](int i, const clsLog &log, clsLogInterval &item) {
        // Interval 450 gives 60 + 150/10 = 75.0. Each 300 intervals climb from 60.0 to 89.9 and
        // then start again.
        const float base = 60.0f + float(i % 300) / 10.0f;
        for (int b = 0; b <= log.LastBand(); ++b) {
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
    });
    // The log's cumulative levels as the ramp gives them (band by band), channel B
    // C-weighted: the noise-rating tab has a spectrum to rate, and the protector
    // comparison a spectrum (or LAeq and LCeq) to compare.
    for (int b = 0; b <= log->LastBand(); ++b)
        log->LeqCumA(b).setValue(75.0f + float(b % 7));
    if (shape.channelB) {
        log->setFreqWeightB(QStringLiteral("C"));
        log->LeqCumB.setValue(78.0f);
    }
    const QString failure = WriteSampleFile(
        path, {MakeSampleDataSet(QStringLiteral("Bench"), QStringLiteral("TK257"), QString(), {log})});
    if (!failure.isEmpty())
        qFatal("%s", qPrintable(failure));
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
        // Using the result keeps the parse from being optimised away.
        benchmark::DoNotOptimize(doc->first_child());
        watch.stop();
        // Freeing the document is not part of the parse.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    // Stores nothing when no iteration ran, which avoids dividing by zero.
    if (state.iterations() > 0)
        ParseSeconds()[QLatin1String(shape.name)] = watch.seconds() / double(state.iterations());
    state.counters["fileMB"] = double(QFile(path).size()) / 1e6;
}

void ReportAgainstParse(benchmark::State &state, const BenchShape &shape, const Stopwatch &watch)
{
    const double parse = ParseSeconds().value(QLatin1String(shape.name));
    // With no parse of the same name earlier in the run, no ratio is reported.
    if (parse > 0 && state.iterations() > 0)
        state.counters["xParse"] = watch.seconds() / double(state.iterations()) / parse;
}

int RunBenchmarks(int &argc, char **argv)
{
    // The globals and worker must exist before any benchmark opens a file. The worker is stopped
    // only after every benchmark has finished.
    InitFirm();
    LoadCaptionGlobals();
    InstallIntervalWorker();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopIntervalWorkerThread();
    return 0;
}
