// Opening, recalculating and saving large data files, against pugixml parsing
// the same file as the baseline measured in the same run.
//
// Times: every case of a file reports "xParse", its time per iteration over
// pugixml's parse of that file (BM_Parse, which runs first).
//
// Refusing a file of another kind: opening a text of 200 MB (no data file of any
// format) until it is refused, against reading it whole once (BM_ReadWholeText),
// which every reader did before it could refuse it ("xReadWhole").
//
// Refusing a data file that turns to zeros: the broadband file's first half
// padded with zeros to 2 GB (a file cut short by a crash), opened until it is
// refused where the zeros begin, against opening the valid file of the same
// first bytes (BM_OpenValidSameStart; "xOpenValid"), and the memory of the
// refusal in a fresh process (BM_MemoryRefuseZeroPadded).
//
// Memory: the resident size of the process as the kernel counts it, each case in
// a fresh process (this program runs itself with --memory-child), so nothing an
// earlier case left behind counts:
//   peakMB  the high-water mark of the resident size (VmHWM) during the parse or
//           the open until every interval is loaded, above the size before it;
//   heldMB  the resident size (VmRSS) once the parse or the load is done, above
//           the size before it: the parsed document, or the open file once the
//           program has freed the parsed document it loaded the intervals from.
// The anchor is pugixml parsing the file in the program's own mode (element
// values embedded in their elements, parse_embed_pcdata). BM_Memory/open reports
// both figures over its peak for the same file (peakXPugixml, heldXPugixml).

#include "BenchFiles.h"
#include "BackgroundRelease.h"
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
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pugixml.hpp>

#include <unistd.h>

namespace {

// How long each timed case of the two smaller files runs at least: a ratio of two
// single runs on a busy machine says little.
constexpr double kMinSeconds = 3;

// The mode in which the program recalculates a log (every value, from the records).
constexpr qint32 kProgramRecalcMode = 4;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// pugixml's peak resident size (bytes) for a file, by file.
QMap<QString, double> &pugixmlPeak()
{
    static QMap<QString, double> bytes;
    return bytes;
}

void waitForRecalc(clsLog &log)
{
    QEventLoop loop;
    QObject::connect(&log, &clsLog::LogValuesChanged, &loop, &QEventLoop::quit);
    log.RecalcValues(kProgramRecalcMode);
    if (log.IsRecalculating())
        loop.exec();
}

std::unique_ptr<clsFile> openUntilLoaded(const QString &path)
{
    auto file = std::make_unique<clsFile>();
    file->FileName = path;
    if (!file->FileOpen())
        return nullptr;
    WaitForLoads(*file);
    return file;
}

// Opens the file at `path` until every interval is loaded, timed into `watch`,
// once per iteration; closing is not part of the open.
void timeOpensUntilLoaded(benchmark::State &state, const QString &path, Stopwatch &watch)
{
    Options().RecalcOnOpen = false;
    for (auto _ : state) {
        watch.start();
        std::unique_ptr<clsFile> file = openUntilLoaded(path);
        watch.stop();
        if (!file)
            state.SkipWithError("open failed");
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
}

void BM_OpenUntilLoaded(benchmark::State &state, const BenchShape &shape)
{
    Stopwatch watch;
    timeOpensUntilLoaded(state, MakeBenchFile(shape), watch);
    ReportAgainstParse(state, shape, watch);
}

// The file of the shape opened without a recalculation, its intervals in, and
// its log; none (the state skipped) when it does not open.
std::unique_ptr<clsFile> openBenchLog(benchmark::State &state, const BenchShape &shape, clsLog *&log)
{
    Options().RecalcOnOpen = false;
    std::unique_ptr<clsFile> file = openUntilLoaded(MakeBenchFile(shape));
    if (!file) {
        state.SkipWithError("open failed");
        return nullptr;
    }
    log = file->InstrumentDatas.item(1)->CollectionForMode(shape.mode)->item(1).get();
    return file;
}

// Lets events run until the log has nothing left to work out.
void waitUntilIdle(clsLog &log)
{
    QEventLoop loop;
    QObject::connect(&log, &clsLog::LogValuesChanged, &loop, [&] {
        if (!log.IsRecalculating())
            loop.quit();
    });
    if (log.IsRecalculating())
        loop.exec();
}

// With `inC`, the same log measured in C under an exchange rate of 5 dB and
// shown in A: each pass also works out the exchange-rate level of its
// intervals' A levels from their bands (the level its doses shown in A are
// of). Beside the log as it is, the cost of that work.
void BM_Recalculate(benchmark::State &state, const BenchShape &shape, bool inC)
{
    clsLog *log = nullptr;
    const std::unique_ptr<clsFile> file = openBenchLog(state, shape, log);
    if (!file)
        return;
    if (inC) {
        log->setFreqWeightA(QStringLiteral("C"));
        log->Exchange = 5;
        log->ShowFreqWeightA(QStringLiteral("A"));
        waitUntilIdle(*log);
    }
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        waitForRecalc(*log);
        watch.stop();
    }
    ReportAgainstParse(state, shape, watch);
}

// That level worked out alone, as for a log opened without a recalculation
// whose bands are shown in A (or its figures read given back): the weighting
// shown in A again under another exchange rate each time.
void BM_LevelInAAlone(benchmark::State &state, const BenchShape &shape)
{
    clsLog *log = nullptr;
    const std::unique_ptr<clsFile> file = openBenchLog(state, shape, log);
    if (!file)
        return;
    log->setFreqWeightA(QStringLiteral("C"));
    Stopwatch watch;
    qint16 exchange = 4;
    for (auto _ : state) {
        log->ShowFreqWeightA(QStringLiteral("C"));
        exchange = exchange == 4 ? 5 : 4;
        log->Exchange = exchange;
        watch.start();
        log->ShowFreqWeightA(QStringLiteral("A"));
        waitUntilIdle(*log);
        watch.stop();
    }
    ReportAgainstParse(state, shape, watch);
}

void BM_Save(benchmark::State &state, const BenchShape &shape)
{
    clsLog *log = nullptr;
    const std::unique_ptr<clsFile> file = openBenchLog(state, shape, log);
    if (!file)
        return;
    file->FileName = tempDir().filePath(QStringLiteral("saved.xml"));
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        file->FileSave();
        watch.stop();
    }
    ReportAgainstParse(state, shape, watch);
}

// The memory of one parse or one open, measured in a fresh process.
// The peak and held bytes of `what` ("parse", "open", "refuse") done to the
// file at `path` in a child process of its own, reported as "peakMB" and
// "heldMB"; false (the state skipped) when the child failed.
bool measureInChild(benchmark::State &state, const QString &path, const QString &what, double &peak, double &held)
{
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child"), what, path});
        if (path.isEmpty() || !child.waitForFinished(-1) || child.exitCode() != 0) {
            state.SkipWithError("the measuring process failed");
            return false;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        peak = figures.value(0).toDouble();
        held = figures.value(1).toDouble();
    }
    state.counters["peakMB"] = peak / 1e6;
    state.counters["heldMB"] = held / 1e6;
    return true;
}

void BM_Memory(benchmark::State &state, const BenchShape &shape, const char *what)
{
    double peak = 0, held = 0;
    if (!measureInChild(state, MakeBenchFile(shape), QLatin1String(what), peak, held))
        return;
    const QString key = QLatin1String(shape.name);
    if (std::strcmp(what, "parse") == 0) {
        pugixmlPeak()[key] = peak;
    } else if (pugixmlPeak().value(key) > 0) {
        state.counters["peakXPugixml"] = peak / pugixmlPeak().value(key);
        state.counters["heldXPugixml"] = held / pugixmlPeak().value(key);
    }
}

// The measuring process: parses or opens the file once and writes its peak and
// held resident size above what the process held before, in bytes.
int memoryChild(const QString &what, const QString &path)
{
    Options().RecalcOnOpen = false;
    const double before = ProcessStatusBytes("VmRSS");
    std::unique_ptr<pugi::xml_document> doc;
    std::unique_ptr<clsFile> file;
    if (what == QLatin1String("refuse")) {
        QLoggingCategory::setFilterRules(QStringLiteral("corvex.shell.warning=false"));
        clsFile refused;
        refused.FileName = path;
        if (refused.FileOpen())
            return 1;
    } else if (what == QLatin1String("parse")) {
        doc = std::make_unique<pugi::xml_document>();
        if (!doc->load_file(QFile::encodeName(path).constData(), pugi::parse_default | pugi::parse_embed_pcdata,
                            pugi::encoding_utf8))
            return 1;
    } else {
        file = openUntilLoaded(path);
        if (!file)
            return 1;
        // Let what the load left queued (releases of workers and documents) run,
        // and the parsed document be freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        WaitForBackgroundReleases();
    }
    const double peak = ProcessStatusBytes("VmHWM") - before;
    const double held = ProcessStatusBytes("VmRSS") - before;
    std::printf("%.0f %.0f\n", peak, held);
    return 0;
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
    job.iCalcMode = qint16(kProgramRecalcMode);
    job.iMode = 2;
    job.iInterval = 60;
    job.iCriterion = 85;
    job.iExchange = 3;
    job.bForce = true;
    std::vector<LogInterval> records(std::size_t(state.range(0)), record);
    for (auto _ : state) {
        ClearUpperVectorState();   // as the worker's job does before it starts
        for (LogInterval &r : records)
            clsThread::RecalcInterval(r, job, shared);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A large text of another kind (200 MB of lines, no NUL) that the Open dialog
// may be pointed at; written once per run.
QString largeTextFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("notes.xml"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        QByteArray block;
        while (block.size() < (qsizetype(1) << 20))
            block += "Leq 85 dB, site A, 08:00 to 16:00\r\n";
        for (int i = 0; i < 200; ++i)
            f.write(block);
        return p;
    }();
    return path;
}

double &readWholeSeconds()
{
    static double seconds = 0;
    return seconds;
}

// The baseline of the refusal: reading that file whole once, which every reader
// did before it could refuse it.
void BM_ReadWholeText(benchmark::State &state)
{
    const QString path = largeTextFile();
    Stopwatch watch;
    for (auto _ : state) {
        watch.start();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the file");
        benchmark::DoNotOptimize(f.readAll().size());
        watch.stop();
    }
    readWholeSeconds() = watch.seconds() / double(state.iterations());
}

// The seconds File > Open takes to refuse the file at `path`, per iteration.
// The refusal's message goes to the log, here switched off.
double secondsToRefuse(benchmark::State &state, const QString &path)
{
    QLoggingCategory::setFilterRules(QStringLiteral("corvex.shell.warning=false"));
    Stopwatch watch;
    for (auto _ : state) {
        clsFile file;
        file.FileName = path;
        watch.start();
        const bool opened = file.FileOpen();
        watch.stop();
        if (opened)
            state.SkipWithError("the file opened");
    }
    return watch.seconds() / double(state.iterations());
}

// Opening that file until it is refused ("xReadWhole": over reading it whole
// once).
void BM_RefuseLargeText(benchmark::State &state)
{
    const double seconds = secondsToRefuse(state, largeTextFile());
    if (readWholeSeconds() > 0)
        state.counters["xReadWhole"] = seconds / readWholeSeconds();
}

// A data file cut short by a crash and padded with zeros by the file system: the
// first half of the broadband file, then zeros to 2 GB. Sparse (the zeros take no
// room on the disk); made when first asked for, removed when the run ends.
constexpr qint64 kPaddedBytes = qint64(2) << 30;

QString &zeroPaddedPath()
{
    static QString path;
    return path;
}

QString zeroPaddedFile()
{
    if (!zeroPaddedPath().isEmpty())
        return zeroPaddedPath();
    QFile valid(MakeBenchFile(kBroadband));
    QFile padded(tempDir().filePath(QStringLiteral("zero-padded.xml")));
    if (!valid.open(QIODevice::ReadOnly) || !padded.open(QIODevice::WriteOnly))
        return QString();
    const QByteArray start = valid.read(valid.size() / 2);
    if (padded.write(start) != start.size() || !padded.flush() || ::ftruncate(padded.handle(), kPaddedBytes) != 0)
        return QString();
    zeroPaddedPath() = padded.fileName();
    return zeroPaddedPath();
}

void removeZeroPaddedFile()
{
    if (!zeroPaddedPath().isEmpty())
        QFile::remove(zeroPaddedPath());
    zeroPaddedPath().clear();
}

double &openSameStartSeconds()
{
    static double seconds = 0;
    return seconds;
}

// The baseline of the refusal: opening, until every interval is loaded, the
// valid file whose first half the padded file holds.
void BM_OpenValidSameStart(benchmark::State &state)
{
    const QString path = MakeBenchFile(kBroadband);
    Stopwatch watch;
    timeOpensUntilLoaded(state, path, watch);
    openSameStartSeconds() = watch.seconds() / double(state.iterations());
    state.counters["fileMB"] = double(QFile(path).size()) / 1e6;
}

// Opening the zero-padded file until it is refused where the zeros begin
// ("xOpenValid": over opening the valid file of the same first bytes; the whole
// 2 GB was read, held twice and parsed before).
void BM_RefuseZeroPadded(benchmark::State &state)
{
    const QString path = zeroPaddedFile();
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the zero-padded file");
        return;
    }
    Options().RecalcOnOpen = false;
    const double seconds = secondsToRefuse(state, path);
    if (openSameStartSeconds() > 0)
        state.counters["xOpenValid"] = seconds / openSameStartSeconds();
    state.counters["fileMB"] = double(kPaddedBytes) / 1e6;
}

// The memory of refusing the zero-padded file, measured in a fresh process as
// BM_Memory does ("peakMB" over the process before it).
void BM_MemoryRefuseZeroPadded(benchmark::State &state)
{
    double peak = 0, held = 0;
    measureInChild(state, zeroPaddedFile(), QStringLiteral("refuse"), peak, held);
}

} // namespace

BENCHMARK(BM_OpenValidSameStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefuseZeroPadded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryRefuseZeroPadded)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWholeText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefuseLargeText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecalcRecordsThirdOctave)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, broadband, kBroadband)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenUntilLoaded, broadband, kBroadband)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, broadband, kBroadband, false)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, broadband, kBroadband)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Memory, broadband/parse, kBroadband, "parse")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memory, broadband/open, kBroadband, "open")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, third_octave, kThirdOctave)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenUntilLoaded, third_octave, kThirdOctave)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, third_octave, kThirdOctave, false)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, third_octave_in_c, kThirdOctave, true)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LevelInAAlone, third_octave, kThirdOctave)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save, third_octave, kThirdOctave)->MinTime(kMinSeconds)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Memory, third_octave/parse, kThirdOctave, "parse")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memory, third_octave/open, kThirdOctave, "open")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, third_octave_100k, kThirdOctaveLong)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenUntilLoaded, third_octave_100k, kThirdOctaveLong)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, third_octave_100k, kThirdOctaveLong, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Recalculate, third_octave_100k_in_c, kThirdOctaveLong, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Memory, third_octave_100k/parse, kThirdOctaveLong, "parse")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memory, third_octave_100k/open, kThirdOctaveLong, "open")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, broadband_1M, kBroadbandMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenUntilLoaded, broadband_1M, kBroadbandMillion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Memory, broadband_1M/parse, kBroadbandMillion, "parse")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memory, broadband_1M/open, kBroadbandMillion, "open")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    InitFirm();
    LoadCaptionGlobals();
    InstallIntervalWorker();
    int status = 0;
    if (argc == 4 && std::strcmp(argv[1], "--memory-child") == 0) {
        status = memoryChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        removeZeroPaddedFile();
    }
    StopIntervalWorkerThread();
    return status;
}
