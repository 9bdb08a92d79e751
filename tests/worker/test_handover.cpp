// The log's side of the background work: starting the load workers, storing
// their ranges, finishing the load, and taking over a recalculation.

#include "WorkerTesting.h"

#include "AppError.h"
#include "BackgroundRelease.h"
#include "FakeIntervalWorker.h"
#include "FakeShell.h"
#include "basCaptions.h"
#include "basNumbers.h"
#include "basShared.h"
#include "basSoftwareByFirm.h"
#include "clsLog.h"
#include "clsOptions.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

using namespace workertest;

namespace {

// A log with `count` intervals; interval i has channel-A peak i, so a record shows
// where it belongs, and a date and time of its own.
std::unique_ptr<clsLog> sourceLog(int count, qint16 mode, bool channelB)
{
    auto log = std::make_unique<clsLog>();
    log->setMode(mode);
    log->Interval = 60;
    log->Criterion = 85;
    log->Exchange = 3;
    log->IsChannelBOn = channelB;
    for (int i = 1; i <= count; ++i) {
        clsLogInterval it;
        it.Initialize(log->objLogShared);
        it.SampleDate.Day = qint16(1 + i % 28);
        it.SampleDate.Month = 3;
        it.SampleDate.Year = 2024;
        it.SampleTime.setTimeFromSeconds((i * 60) % 86400);
        for (int b = 0; b <= it.LastBand(); ++b)
            it.LeqA(b).setValue(float(50 + (i + b) % 40));
        it.LminA(0).setValue(40);
        it.PeakA.setValue(float(i));
        it.DoseA.setValue(0.5f);
        if (channelB)
            it.LeqB.setValue(float(70 + i % 10));
        log->LogIntervals.Add(it);
    }
    return log;
}

// A log read back from the data-file element of another, with its intervals
// waiting to be loaded.
struct ReadLog {
    XmlDocumentPtr document;
    std::unique_ptr<clsLog> log;
};

ReadLog readBack(const QString &logElement)
{
    ReadLog r;
    r.document = LoadXmlDocumentFromText(logElement);
    EXPECT_TRUE(r.document->ok()) << qPrintable(r.document->outcome().description);
    r.log = std::make_unique<clsLog>();
    r.log->GetData(r.document->documentElement(), r.document);
    return r;
}

ReadLog readBack(clsLog &source)
{
    return readBack(source.SetTagData(true));
}

// The records of a range, as a load worker returns them.
LogIntervalArray slice(const LogIntervalArray &all, qint32 iFr, qint32 iTo)
{
    return LogIntervalArray(all.begin() + (iFr - 1), all.begin() + iTo);
}

void deleteReleasedWorkers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const QString kLoadingCompleted = QStringLiteral("Loading Completed");
const QString kCalculatingCompleted = QStringLiteral("Calculating Completed");

class Handover : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFirm(QStringLiteral("Halwick"), QStringLiteral("CorvexPro"));
        LoadCaptionGlobals();
        FakeIntervalWorker::reset();
    }
    void TearDown() override
    {
        drainWorker();
        deleteReleasedWorkers();
        SetIntervalWorkerFactory(nullptr);
        FakeIntervalWorker::reset();
        ResetBranding();
    }

    // Waits for the log's LogValuesChanged, then for anything still queued.
    static bool waitForChange(QSignalSpy &spy)
    {
        const bool ok = QTest::qWaitFor([&spy] { return spy.count() >= 1; }, kTimeoutMs);
        drainWorker();
        return ok;
    }

    FakeShell shell;
};

} // namespace

// ---------------------------------------------------------------------------
// Loading with the real worker

// Every range is loaded into its own place, and the load completes once.
TEST_F(Handover, RealWorkersLoadEveryRange)
{
    struct Case {
        const char *name;
        int count;
        qint16 mode;
        bool channelB;
        int ranges;
    };
    const Case cases[] = {
        {"broadband with channel B", 250, clsLogShared::modeBroadband(), true, 3},
        {"full octave", 120, clsLogShared::modeFullOctave(), false, 3},
        {"third octave", 40, clsLogShared::modeThirdOctave(), false, 2},
        {"one interval", 1, clsLogShared::modeBroadband(), false, 1},
    };
    InstallIntervalWorker();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell.panels.clear();
        std::unique_ptr<clsLog> source = sourceLog(c.count, c.mode, c.channelB);
        ReadLog read = readBack(*source);
        clsLog &log = *read.log;
        ASSERT_TRUE(log.IntervalsToCome());
        ASSERT_EQ(log.LoadRanges().size(), c.ranges);

        QSignalSpy changed(&log, &clsLog::LogValuesChanged);
        log.CreateLoadThreads();
        EXPECT_TRUE(log.IsLoadingIntervals());
        EXPECT_EQ(log.LogIntervals.Count(), c.count) << "the store is sized before the workers start";
        ASSERT_TRUE(waitForChange(changed));

        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(log.IsLoadingIntervals());
        EXPECT_FALSE(log.IntervalsToCome());
        EXPECT_FALSE(log.IntervalsIncomplete);
        EXPECT_TRUE(log.LoadRanges().isEmpty());
        EXPECT_EQ(log.LogIntervals.Count(), c.count);
        EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), source->LogIntervals.GetData()));
        EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kLoadingCompleted);
        EXPECT_FALSE(shell.panels.contains(QStringLiteral("Error")));
    }
}

// A record a worker cannot read stays not loaded (it reads as such, not as
// zeros) and alone: the rest of its range is read again around it. Its error is
// shown naming the interval and field, the log is marked incomplete, and the
// load still completes, with one announcement.
TEST_F(Handover, RealWorkerRangeFailure)
{
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    QString element = source->SetTagData(true);
    // Interval 150 (the second range) gets a date no parser can hold.
    qsizetype at = -1;
    for (int n = 1; n <= 150; ++n)
        at = element.indexOf(QStringLiteral("<intvl>"), at + 1);
    ASSERT_GE(at, 0);
    const qsizetype from = element.indexOf(QStringLiteral("<date>"), at) + 6;
    const qsizetype to = element.indexOf(QStringLiteral("</date>"), at);
    ASSERT_LT(to, element.indexOf(QStringLiteral("</intvl>"), at));
    element.replace(from, to - from, QStringLiteral("1/1/99999"));
    ReadLog read = readBack(element);
    clsLog &log = *read.log;
    ASSERT_EQ(log.LoadRanges(), (QStringList{QStringLiteral("1-100"), QStringLiteral("101-200"), QStringLiteral("201-250")}));

    InstallIntervalWorker();
    QSignalSpy changed(&log, &clsLog::LogValuesChanged);
    log.CreateLoadThreads();
    ASSERT_TRUE(waitForChange(changed));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(log.IsLoadingIntervals());
    EXPECT_FALSE(log.IntervalsToCome());
    EXPECT_TRUE(log.IntervalsIncomplete);
    EXPECT_EQ(shell.panels.value(QStringLiteral("Error")),
              QStringLiteral("  6: Number too large (log \"%1\", interval 150, field \"date\")  ").arg(log.Name));
    EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kLoadingCompleted);
    LogIntervalArray expected = source->LogIntervals.GetData();
    expected[std::size_t(150 - 1)] = NotLoadedRecord();
    EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), expected));
}

// An old-format log: one worker gets both texts, and the store becomes exactly
// the records it returns.
TEST_F(Handover, RealWorkerLoadsOldFormat)
{
    QString text = QStringLiteral("<NAME>Old</><MODE>0</><INTERVAL>60</><CRITERION>85</><EXCHANGE>3</>");
    for (int n = 1; n <= 3; ++n)
        text += QStringLiteral("<LOGSAMPLE><SAMPLEDATE>0%1/03/2024</><SAMPLETIME>10:0%1:00</><LEQA>8%1</>"
                               "<PEAKA>%1</></LOGSAMPLE>")
                    .arg(n);
    clsLog log;
    log.GetTagData(text);
    ASSERT_EQ(log.LoadRanges(), QStringList{QStringLiteral("0-0")});
    ASSERT_TRUE(log.IntervalsToCome());

    InstallIntervalWorker();
    QSignalSpy changed(&log, &clsLog::LogValuesChanged);
    log.CreateLoadThreads();
    ASSERT_TRUE(waitForChange(changed));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(log.IsLoadingIntervals());
    EXPECT_FALSE(log.IntervalsToCome());
    ASSERT_EQ(log.LogIntervals.Count(), 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(log.LogIntervals.Record(n).PeakA, double(n));
        EXPECT_EQ(log.LogIntervals.Record(n).mObjLeqA[0], 80.0 + n);
        EXPECT_EQ(log.LogIntervals.Record(n).SampleTime, 10 * 3600 + n * 60);
    }
    EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kLoadingCompleted);
}

// ---------------------------------------------------------------------------
// Loading with workers the test drives

// Whatever order the ranges answer in, each lands under its own numbers, and the
// load completes once, after the last answer. A failing range, or one whose
// answer does not fit its place, leaves its records not loaded (never zeros), its
// error text and the log marked incomplete.
TEST_F(Handover, RangesInAnyOrder)
{
    struct Case {
        const char *name;
        std::vector<int> order;   // range indexes, in answer order
        int failing;              // range that answers with an error, or -1
        qint16 line;
        QString errorText;
        bool misfit = false;      // the failing range answers with too few records instead
    };
    const Case cases[] = {
        {"3, 1, 2", {2, 0, 1}, -1, 0, QString()},
        {"1, 2, 3", {0, 1, 2}, -1, 0, QString()},
        {"2, 3, 1 with the last failing", {1, 2, 0}, 0, 0, QStringLiteral("  13: GetData: Type mismatch  ")},
        {"3, 1, 2 with the middle failing on a line", {2, 0, 1}, 1, 7,
         QStringLiteral("  Line: 7. 13: GetData: Type mismatch  ")},
        {"1, 3, 2 with the middle one short", {0, 2, 1}, 1, 0,
         QStringLiteral("  9: StoreLoadedIntervals: Subscript out of range  "), true},
    };
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), true);
    const LogIntervalArray all = source->LogIntervals.GetData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeIntervalWorker::reset();
        shell.panels.clear();
        ReadLog read = readBack(*source);
        clsLog &log = *read.log;
        QSignalSpy changed(&log, &clsLog::LogValuesChanged);
        // The workers are handed the separators in force on this thread.
        const QString decimal = gStrDecimalSep, date = gStrDateSep;
        gStrDecimalSep = QStringLiteral(",");
        gStrDateSep = QStringLiteral(".");
        log.CreateLoadThreads();
        gStrDecimalSep = decimal;
        gStrDateSep = date;

        const std::vector<FakeIntervalWorker::Call> calls = FakeIntervalWorker::calls();
        ASSERT_EQ(calls.size(), 3u);
        const std::pair<qint32, qint32> ranges[] = {{1, 100}, {101, 200}, {201, 250}};
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(calls[k].job, FakeIntervalWorker::Job::LoadIntervals);
            EXPECT_EQ(calls[k].iFr, ranges[k].first);
            EXPECT_EQ(calls[k].iTo, ranges[k].second);
            EXPECT_EQ(calls[k].iMode, clsLogShared::modeBroadband());
            EXPECT_TRUE(calls[k].bChannelBOn);
            EXPECT_EQ(calls[k].nodes.nodes.size(), 250u);
            EXPECT_EQ(calls[k].nodes.document, read.document);
            EXPECT_EQ(calls[k].separators.decimal, QLatin1Char(','));
            EXPECT_EQ(calls[k].separators.date, QStringLiteral("."));
        }

        // The plottable flags are set from the loaded intervals once, at the end:
        // a flag cleared now stays so until the last range is in.
        constexpr qint16 kPeak = clsLogOptions::ePeak;
        ASSERT_TRUE(Options().objLogOptions().Plottable(1, 2, kPeak));
        log.objLogOptions.setPlottable(1, 2, kPeak, false);

        for (std::size_t step = 0; step < c.order.size(); ++step) {
            const int k = c.order[step];
            FakeIntervalWorker *worker = FakeIntervalWorker::created().at(std::size_t(k));
            ASSERT_NE(worker, nullptr);
            if (k == c.failing && c.misfit)
                worker->emitLoadResults(slice(all, ranges[k].first, ranges[k].first + 9), ranges[k].first,
                                        ranges[k].second);
            else if (k == c.failing)
                worker->emitError(13, QStringLiteral("GetData: Type mismatch"), c.line);
            else
                worker->emitLoadResults(slice(all, ranges[k].first, ranges[k].second), ranges[k].first,
                                        ranges[k].second);
            if (step + 1 < c.order.size()) {
                EXPECT_EQ(changed.count(), 0) << "finished before the last range";
                EXPECT_TRUE(log.IsLoadingIntervals());
                EXPECT_TRUE(log.IntervalsToCome());
                EXPECT_FALSE(shell.panels.contains(QStringLiteral("Status")));
                EXPECT_FALSE(log.objLogOptions.Plottable(1, 2, kPeak)) << "plottable flags set before the end";
            }
        }
        // The intervals that loaded have peaks, whichever range failed: those
        // of a failed range are missing, not intervals without a peak.
        EXPECT_TRUE(log.objLogOptions.Plottable(1, 2, kPeak));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(log.IsLoadingIntervals());
        EXPECT_FALSE(log.IntervalsToCome());
        EXPECT_TRUE(log.LoadRanges().isEmpty());
        EXPECT_EQ(log.IntervalsIncomplete, c.failing >= 0);
        EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kLoadingCompleted);
        EXPECT_EQ(shell.panels.value(QStringLiteral("Error")), c.errorText);

        LogIntervalArray expected = all;
        if (c.failing >= 0)
            for (qint32 n = ranges[c.failing].first; n <= ranges[c.failing].second; ++n)
                expected[std::size_t(n - 1)] = NotLoadedRecord();
        EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), expected));

        // Every worker was released in its handler.
        deleteReleasedWorkers();
        EXPECT_EQ(FakeIntervalWorker::alive(), 0);
    }
}

// "Loading Completed" and "Calculating Completed" appear only when no log is
// busy any more.
TEST_F(Handover, CompletionTextOnlyWhenNoLogIsBusy)
{
    enum class Ending { Load, LoadError, Recalc, RecalcError };
    struct Case {
        const char *name;
        Ending ending;
        bool otherLogBusy;
        QString status;   // empty: no status text
    };
    const Case cases[] = {
        {"load, nothing else busy", Ending::Load, false, kLoadingCompleted},
        {"load, another log busy", Ending::Load, true, QString()},
        {"failed load, nothing else busy", Ending::LoadError, false, kLoadingCompleted},
        {"failed load, another log busy", Ending::LoadError, true, QString()},
        {"recalculation, nothing else busy", Ending::Recalc, false, kCalculatingCompleted},
        {"recalculation, another log busy", Ending::Recalc, true, QString()},
        {"failed recalculation, nothing else busy", Ending::RecalcError, false, kCalculatingCompleted},
        {"failed recalculation, another log busy", Ending::RecalcError, true, QString()},
    };
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeIntervalWorker::reset();
        shell.panels.clear();
        std::unique_ptr<clsLog> source = sourceLog(20, clsLogShared::modeBroadband(), false);
        ReadLog read = readBack(*source);
        clsLog &log = c.ending == Ending::Load || c.ending == Ending::LoadError ? *read.log : *source;
        if (&log == read.log.get())
            log.CreateLoadThreads();
        else
            log.RecalcValues(2);
        ASSERT_EQ(FakeIntervalWorker::created().size(), 1u);
        FakeIntervalWorker *worker = FakeIntervalWorker::created()[0];
        shell.busy = c.otherLogBusy;
        switch (c.ending) {
        case Ending::Load: worker->emitLoadResults(source->LogIntervals.GetData(), 1, 20); break;
        case Ending::Recalc: worker->emitRecalcResults(source->LogIntervals.GetData(), CumulativeResults()); break;
        case Ending::LoadError:
        case Ending::RecalcError: worker->emitError(9, QStringLiteral("x"), 0); break;
        }
        shell.busy = false;
        EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), c.status);
        EXPECT_FALSE(log.IsLoadingIntervals());
        EXPECT_FALSE(log.IsRecalculating());
    }
}

// Without a worker the load cannot start: the log is not left loading, the
// error is shown, and the caller gets error 429.
TEST_F(Handover, NoWorkerForTheLoad)
{
    struct Case {
        const char *name;
        IntervalWorkerFactory factory;
    };
    int made = 0;
    const Case cases[] = {
        {"no factory installed", nullptr},
        {"factory that makes nothing", FakeIntervalWorker::failingFactory()},
        {"the second worker cannot be made",
         [&made]() -> IntervalWorkerPtr {
             return ++made == 1 ? IntervalWorkerPtr(new FakeIntervalWorker) : IntervalWorkerPtr();
         }},
    };
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell.panels.clear();
        SetIntervalWorkerFactory(c.factory);
        ReadLog read = readBack(*source);
        clsLog &log = *read.log;
        QSignalSpy changed(&log, &clsLog::LogValuesChanged);
        try {
            log.CreateLoadThreads();
            ADD_FAILURE() << "the load started without a worker";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrCantCreateObject);
        }
        EXPECT_FALSE(log.IsLoadingIntervals());
        EXPECT_EQ(shell.panels.value(QStringLiteral("Error")),
                  QStringLiteral("  429: ") + AppError::standardDescription(ErrCantCreateObject)
                      + QStringLiteral("  "));
        EXPECT_EQ(changed.count(), 0);
        deleteReleasedWorkers();
        EXPECT_EQ(FakeIntervalWorker::alive(), 0);
    }
}

// Records handed over are moved out by a receiver that no other receiver shares
// them with; the sender's own handle (the emit's temporary, which may outlive the
// event's delivery) does not count. A receiver that takes them while another
// receiver's copy is alive gets a copy, and the other copy keeps every record.
TEST(IntervalRecordsHandover, TakeMovesOnlyWhenNoOtherReceiverHoldsThem)
{
    LogIntervalArray records(3);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].PeakA = double(i + 1);
    const IntervalRecords sent(records);
    {
        const IntervalRecords spy = sent;
        const IntervalRecords queued = sent;
        EXPECT_EQ(queued.take(), records);
        EXPECT_EQ(spy.records(), records);
        EXPECT_EQ(sent.records(), records);
    }
    {
        // The sender's handle is still alive, as it is when the receiver's thread
        // runs before the sender's has left its emit.
        IntervalRecords queued;
        queued = sent;
        EXPECT_EQ(queued.take(), records);
        EXPECT_TRUE(queued.records().empty());
        EXPECT_TRUE(sent.records().empty());
    }
}

TEST(ThreadErrorText, Layout)
{
    struct Case {
        qint32 number;
        const char *description;
        qint16 line;
        const char *text;
    };
    const Case cases[] = {
        {13, "GetData: Type mismatch", 0, "  13: GetData: Type mismatch  "},
        {13, "GetData: Type mismatch", 7, "  Line: 7. 13: GetData: Type mismatch  "},
        {6, "", -2, "  Line: -2. 6:   "},
        {-2147221503, "runLoading: x", 0, "  -2147221503: runLoading: x  "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clsLog::ThreadErrorText(c.number, QString::fromLatin1(c.description), c.line),
                  QString::fromLatin1(c.text));
}

// ---------------------------------------------------------------------------
// Recalculation hand-over

// The worker's answer replaces the records exactly; a returned cumulative value
// replaces the log's when it is not 0 and the log has none or the pass is forced;
// channel B only for a log that has it.
TEST_F(Handover, RecalculationTakeOver)
{
    struct Case {
        const char *name;
        qint32 calcMode;   // 2: not forced, 4: forced
        bool channelB;
        float leq, lmin, lmax, peak, leqB;   // expected afterwards
    };
    // Before: Leq 50, Lmin 0, Lmax 95, Peak 0, Leq B 0. Returned: Leq 70, Lmin 40,
    // Lmax 0, Peak 120, Leq B 80.
    const Case cases[] = {
        {"not forced", 2, true, 50, 40, 95, 120, 80},
        {"forced", 4, true, 70, 40, 95, 120, 80},
        {"without channel B", 4, false, 70, 40, 95, 120, 0},
    };
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeIntervalWorker::reset();
        std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeBroadband(), c.channelB);
        log->LeqCumA(0).setValue(50);
        log->LmaxCumA(0).setValue(95);
        QSignalSpy changed(log.get(), &clsLog::LogValuesChanged);
        log->RecalcValues(c.calcMode);
        EXPECT_TRUE(log->IsRecalculating());
        const std::vector<FakeIntervalWorker::Call> calls =
            FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(sameRecords(calls[0].recalc.PrevLogIntervals.copy(), log->LogIntervals.GetData()));
        EXPECT_EQ(calls[0].recalc.iCalcMode, c.calcMode);
        EXPECT_EQ(calls[0].recalc.bChannelBOn, c.channelB);

        CumulativeResults returned;
        returned.LeqCumA = {70};
        returned.LminCumA = {40};
        returned.LmaxCumA = {0};
        returned.PeakCumA = 120;
        returned.LeqCumB = 80;
        const LogIntervalArray records = {bbRecord(61), bbRecord(62)};
        calls[0].worker->emitRecalcResults(records, returned);

        EXPECT_FALSE(log->IsRecalculating());
        EXPECT_TRUE(sameRecords(log->LogIntervals.GetData(), records));
        EXPECT_EQ(log->LeqCumA(0).CalcValue(), c.leq);
        EXPECT_EQ(log->LminCumA(0).CalcValue(), c.lmin);
        EXPECT_EQ(log->LmaxCumA(0).CalcValue(), c.lmax);
        EXPECT_EQ(log->PeakCumA().CalcValue(), c.peak);
        EXPECT_EQ(log->LeqCumB.CalcValue(), c.leqB);
        EXPECT_EQ(log->LeqCumA(0).Value(), 50.0f) << "the value as read is never touched";
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kCalculatingCompleted);
    }
}

// The recalculation is handed the log's records as they are, without a copy:
// the worker reads the store's own records. A record written meanwhile is
// written into a copy of the store's, so what the worker reads stays as it was.
TEST_F(Handover, RecalculationSharesTheRecordsWithoutACopy)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeBroadband(), false);
    log->RecalcValues(4);
    const std::vector<FakeIntervalWorker::Call> calls =
        FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 1u);
    const RecordSnapshot &handed = calls[0].recalc.PrevLogIntervals;
    ASSERT_EQ(handed.count(), 20);
    for (const qint32 n : {1, 10, 20})
        EXPECT_EQ(&handed.record(n), log->LogIntervals.RecordIfPresent(n)) << "record " << n << " was copied";

    const LogIntervalArray handedBefore = handed.copy();
    clsLogInterval edited = log->LogIntervals.Item(10);
    edited.LeqA(0).setValue(99);
    log->LogIntervals.Commit(edited, 10);
    EXPECT_EQ(log->LogIntervals.RecordIfPresent(10)->mObjLeqA[0], 99.0);
    EXPECT_TRUE(sameRecords(handed.copy(), handedBefore)) << "the records changed under the worker";
}

namespace {

// Workers made, one after the other, at the place of the last one let go, as an
// allocator may well place them.
class SamePlaceWorker : public FakeIntervalWorker {
public:
    using FakeIntervalWorker::FakeIntervalWorker;
    static void *operator new(std::size_t size)
    {
        if (taken || size > sizeof(place))
            return ::operator new(size);
        taken = true;
        return place;
    }
    static void operator delete(void *p)
    {
        if (p == static_cast<void *>(place))
            taken = false;
        else
            ::operator delete(p);
    }

private:
    alignas(std::max_align_t) static inline unsigned char place[4096];
    static inline bool taken = false;
};

// Raises a worker's event on another thread, as the worker thread does: the log
// gets it queued, once its own thread runs its events.
void raiseQueued(const std::function<void()> &raise)
{
    std::thread(raise).join();
}

} // namespace

// An answer already on its way when its worker was let go (the log's work
// abandoned, then asked for again) is not taken for the answer of the worker made
// since, even one at the same address: the job's number, not the worker, tells
// whether an answer is current.
TEST_F(Handover, AnAnswerOfAWorkerLetGoIsNotTakenForALaterOne)
{
    SetIntervalWorkerFactory([] { return IntervalWorkerPtr(new SamePlaceWorker); });
    const auto flushReleasedWorkers = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    {
        SCOPED_TRACE("recalculation");
        FakeIntervalWorker::reset();
        std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeBroadband(), false);
        log->RecalcValues(4);
        QPointer<FakeIntervalWorker> first = FakeIntervalWorker::created().at(0);
        const void *place = first.data();
        CumulativeResults stale;
        stale.LeqCumA = {11};
        raiseQueued([&] { first->emitRecalcResults({bbRecord(11), bbRecord(11)}, stale); });
        log->CancelBackgroundWork();
        flushReleasedWorkers();
        ASSERT_TRUE(first.isNull());

        log->RecalcValues(4);
        FakeIntervalWorker *second = FakeIntervalWorker::created().at(1);
        ASSERT_EQ(static_cast<const void *>(second), place) << "the second worker is not where the first was";
        QCoreApplication::processEvents();
        EXPECT_TRUE(log->IsRecalculating()) << "the answer of the worker let go was taken";
        EXPECT_EQ(log->LogIntervals.Count(), 20);

        CumulativeResults current;
        current.LeqCumA = {77};
        const LogIntervalArray records = log->LogIntervals.GetData();
        second->emitRecalcResults(records, current);
        EXPECT_FALSE(log->IsRecalculating());
        EXPECT_EQ(log->LeqCumA(0).CalcValue(), 77.0f);
        EXPECT_TRUE(sameRecords(log->LogIntervals.GetData(), records));
    }
    {
        SCOPED_TRACE("load");
        flushReleasedWorkers();
        FakeIntervalWorker::reset();
        std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
        const LogIntervalArray all = source->LogIntervals.GetData();
        ReadLog read = readBack(*source);
        clsLog &log = *read.log;
        log.CreateLoadThreads();
        QPointer<FakeIntervalWorker> first = FakeIntervalWorker::created().at(0);
        const void *place = first.data();
        raiseQueued([&] { first->emitLoadResults(LogIntervalArray(100, bbRecord(11)), 1, 100); });
        log.CancelBackgroundWork();
        flushReleasedWorkers();
        ASSERT_TRUE(first.isNull());

        log.CreateLoadThreads();
        const std::pair<qint32, qint32> ranges[] = {{1, 100}, {101, 200}, {201, 250}};
        ASSERT_EQ(FakeIntervalWorker::created().size(), 6u);
        ASSERT_EQ(static_cast<const void *>(FakeIntervalWorker::created().at(3).data()), place)
            << "the new worker of the first range is not where the last one was";
        QCoreApplication::processEvents();
        for (std::size_t k = 0; k < 3; ++k) {
            FakeIntervalWorker *worker = FakeIntervalWorker::created().at(3 + k);
            worker->emitLoadResults(slice(all, ranges[k].first, ranges[k].second), ranges[k].first, ranges[k].second);
        }
        EXPECT_FALSE(log.IsLoadingIntervals());
        EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), all)) << "the records of the worker let go were taken";
    }
}

// A failed recalculation leaves the log as it was and says so.
TEST_F(Handover, RecalculationFailure)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeBroadband(), false);
    log->LeqCumA(0).setValue(50);
    const LogIntervalArray before = log->LogIntervals.GetData();
    QSignalSpy changed(log.get(), &clsLog::LogValuesChanged);
    log->RecalcValues(2);
    ASSERT_EQ(FakeIntervalWorker::created().size(), 1u);
    FakeIntervalWorker::created()[0]->emitError(6, QStringLiteral("RecalcInterval: Overflow"), 0);

    EXPECT_FALSE(log->IsRecalculating());
    EXPECT_EQ(shell.panels.value(QStringLiteral("Error")), QStringLiteral("  6: RecalcInterval: Overflow  "));
    EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kCalculatingCompleted);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(sameRecords(log->LogIntervals.GetData(), before));
    EXPECT_EQ(log->LeqCumA(0).CalcValue(), 50.0f);
    deleteReleasedWorkers();
    EXPECT_EQ(FakeIntervalWorker::alive(), 0);
}

// The real worker recalculates a long log whose cut range lies beyond 16 bits.
TEST_F(Handover, RealWorkerRecalculatesLongLogWithCutRange)
{
    constexpr qint32 kRecords = 40000;
    struct Case {
        bool included;
        float level;   // every cumulative level of the records that count
    };
    InstallIntervalWorker();
    for (const Case c : {Case{false, 60}, Case{true, 100}}) {
        SCOPED_TRACE(c.included ? "included" : "left out");
        shell.panels.clear();
        clsLog log;
        log.setMode(clsLogShared::modeBroadband());
        log.Interval = 60;
        log.Criterion = 85;
        log.Exchange = 3;
        log.LogIntervals.setArraySize(kRecords);
        for (qint32 n = 1; n <= kRecords; ++n) {
            const double level = n >= 35000 && n <= 36000 ? 100 : 60;
            LogInterval &r = log.LogIntervals.Record(n);
            r = bbRecord(level, level, level);
            r.mLngInterval = 60;
            r.SampleTime = (n * 60) % 86400;
        }
        log.LogIntervals.CutIntervals = QStringList{QStringLiteral("35000~36000")};
        log.LogIntervals.IntervalsToBeIncluded = c.included;
        QSignalSpy changed(&log, &clsLog::LogValuesChanged);
        log.RecalcValues(2);
        ASSERT_TRUE(waitForChange(changed));

        EXPECT_FALSE(shell.panels.contains(QStringLiteral("Error"))) << qPrintable(shell.panels.value("Error"));
        EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kCalculatingCompleted);
        EXPECT_FALSE(log.IsRecalculating());
        EXPECT_EQ(log.LogIntervals.Count(), kRecords);
        EXPECT_EQ(log.LminCumA(0).CalcValue(), c.level);
        EXPECT_EQ(log.LmaxCumA(0).CalcValue(), c.level);
        EXPECT_NEAR(log.LeqCumA(0).CalcValue(), c.level, 0.05);
    }
}

// Recalculating a broadband log in full (as after a weighting conversion, which
// leaves such a log as it is) keeps its measured levels: the cumulative values
// come out as in the ordinary full recalculation, not from levels of 0.
TEST_F(Handover, RealWorkerFullPassKeepsBroadbandLevels)
{
    InstallIntervalWorker();
    std::unique_ptr<clsLog> log = sourceLog(30, clsLogShared::modeBroadband(), true);
    for (qint32 n = 1; n <= log->LogIntervals.Count(); ++n)
        log->LogIntervals.Record(n).mObjLmaxA.set(0, 95);
    const LogIntervalArray before = log->LogIntervals.GetData();
    std::vector<float> cumulative[2];
    // The full pass, then the pass that follows a conversion of the bands (which
    // a broadband log has none of): neither changes a level measured.
    const qint32 modes[] = {4, 3};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(modes[m]);
        QSignalSpy changed(log.get(), &clsLog::LogValuesChanged);
        log->RecalcValues(modes[m]);
        ASSERT_TRUE(waitForChange(changed));
        EXPECT_FALSE(shell.panels.contains(QStringLiteral("Error")));

        const LogIntervalArray after = log->LogIntervals.GetData();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].mObjLeqA[0], before[i].mObjLeqA[0]) << "record " << i + 1;
            EXPECT_EQ(after[i].mObjLminA[0], before[i].mObjLminA[0]) << "record " << i + 1;
            EXPECT_EQ(after[i].mObjLmaxA[0], before[i].mObjLmaxA[0]) << "record " << i + 1;
        }
        cumulative[m] = {log->LeqCumA(0).CalcValue(), log->LminCumA(0).CalcValue(), log->LmaxCumA(0).CalcValue(),
                         log->SELCumA().CalcValue(), log->DoseMTCumA().CalcValue()};
    }
    EXPECT_EQ(cumulative[1], cumulative[0]);
    EXPECT_EQ(cumulative[1][1], 40.0f);
    EXPECT_EQ(cumulative[1][2], 95.0f);
    EXPECT_GT(cumulative[1][0], 50.0f);
}

// When a later worker cannot be made, the workers already started are given up:
// their answers must not count towards a later, successful load of the same log.
TEST_F(Handover, RetryAfterAWorkerCouldNotBeMade)
{
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    ReadLog read = readBack(*source);
    clsLog &log = *read.log;
    QSignalSpy changed(&log, &clsLog::LogValuesChanged);
    LogIntervalArray storeAtCompletion;
    QObject::connect(&log, &clsLog::LogValuesChanged, &log, [&] {
        if (storeAtCompletion.empty())
            storeAtCompletion = log.LogIntervals.GetData();
    });
    {
        // Nothing runs on the worker thread until both attempts have been made.
        WorkerThreadGate gate;
        int made = 0;
        SetIntervalWorkerFactory([&made]() -> IntervalWorkerPtr {
            return ++made == 1 ? MakeIntervalWorker() : IntervalWorkerPtr();
        });
        EXPECT_THROW(log.CreateLoadThreads(), AppError);
        EXPECT_FALSE(log.IsLoadingIntervals());
        ASSERT_TRUE(log.IntervalsToCome()) << "the load is still to be done";
        EXPECT_TRUE(log.IntervalsIncomplete) << "a range was abandoned";

        InstallIntervalWorker();
        log.CreateLoadThreads();
        EXPECT_TRUE(log.IsLoadingIntervals());
    }
    ASSERT_TRUE(waitForChange(changed));
    drainWorker();

    EXPECT_EQ(changed.count(), 1) << "the load completed more than once";
    EXPECT_TRUE(sameRecords(storeAtCompletion, source->LogIntervals.GetData())) << "completed before every range was in";
    EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), source->LogIntervals.GetData()));
    EXPECT_FALSE(log.IsLoadingIntervals());
    EXPECT_FALSE(log.IntervalsToCome());
    EXPECT_FALSE(log.IntervalsIncomplete) << "every range arrived on the second attempt: the log may be saved";
}

// The real worker's recalculation of an octave log reaches the log: records,
// every band's cumulative values, and channel B, in one change.
TEST_F(Handover, RealWorkerRecalculationReachesTheLog)
{
    // The request the log sends, caught by a fake worker.
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    std::unique_ptr<clsLog> probe = sourceLog(20, clsLogShared::modeFullOctave(), true);
    probe->RecalcValues(4);
    const std::vector<FakeIntervalWorker::Call> calls =
        FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 1u);
    const RecalcRequest request = calls[0].recalc;
    ASSERT_EQ(request.iCumulativeFrqs, 11);
    LogIntervalArray records = request.PrevLogIntervals.copy();
    clsLogShared shared;
    shared.setMode(request.iMode);
    for (LogInterval &r : records) {
        clsThread::RecalcInterval(r, request, shared);
        clsThread::KeepAsFileHolds(r);
    }
    const CumulativeResults expected = clsThread::CaptureCumVars(records, request, shared);

    InstallIntervalWorker();
    std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeFullOctave(), true);
    QSignalSpy changed(log.get(), &clsLog::LogValuesChanged);
    log->RecalcValues(4);
    ASSERT_TRUE(waitForChange(changed));

    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(log->IsRecalculating());
    EXPECT_TRUE(log->FullyCalculated);
    EXPECT_TRUE(sameRecords(log->LogIntervals.GetData(), records));
    for (int b = 0; b <= 11; ++b) {
        SCOPED_TRACE(b);
        // Kept as a data file holds them.
        EXPECT_EQ(log->LeqCumA(b).CalcValue(), AsFileHolds(expected.LeqCumA[std::size_t(b)]));
        EXPECT_EQ(log->LminCumA(b).CalcValue(), AsFileHolds(expected.LminCumA[std::size_t(b)]));
        EXPECT_EQ(log->LmaxCumA(b).CalcValue(), AsFileHolds(expected.LmaxCumA[std::size_t(b)]));
    }
    EXPECT_NE(expected.LeqCumA[11], 0.0f);
    EXPECT_EQ(log->PeakCumA().CalcValue(), AsFileHolds(expected.PeakCumA));
    EXPECT_EQ(log->LeqCumB.CalcValue(), AsFileHolds(expected.LeqCumB));
    EXPECT_NE(expected.LeqCumB, 0.0f);
    EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kCalculatingCompleted);
}

// A log closed while its workers still have jobs queued: the workers go with it
// and nothing reaches the closed log.
TEST_F(Handover, LogClosedWhileLoading)
{
    std::vector<QPointer<IntervalWorker>> made;
    SetIntervalWorkerFactory([&made]() -> IntervalWorkerPtr {
        IntervalWorkerPtr worker = MakeIntervalWorker();
        made.emplace_back(worker.get());
        return worker;
    });
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    {
        WorkerThreadGate gate;
        ReadLog read = readBack(*source);
        read.log->CreateLoadThreads();
        read.log.reset();
        read.document.reset();
    }
    drainWorker();
    drainWorker();
    ASSERT_EQ(made.size(), 3u);
    for (const QPointer<IntervalWorker> &worker : made)
        EXPECT_TRUE(worker.isNull()) << "a worker outlived its log";
}

// A log of one interval and that interval's record describe the same sound over
// the same time: the log's formulas and the worker's give the same dose, LEP,d and
// SEL (each side has its own code path to them).
TEST_F(Handover, LogAndWorkerFormulasAgreeOnOneInterval)
{
    for (const qint32 interval : {60, 900, 3600, 28800}) {
        for (const float leq : {70.0f, 85.0f, 101.5f}) {
            SCOPED_TRACE(::testing::Message() << interval << " s at " << leq << " dB");
            std::unique_ptr<clsLog> log = sourceLog(1, clsLogShared::modeBroadband(), false);
            log->Interval = interval;
            log->LeqCumA(0).setValue(leq);
            log->CompleteRecalcProcess();

            RecalcRequest job = plainRequest({}, 4);
            job.iInterval = interval;
            job.iCriterion = log->Criterion;
            job.iExchange = log->Exchange;
            LogInterval r = bbRecord(leq);
            clsLogShared shared;
            shared.setMode(job.iMode);
            clsThread::RecalcInterval(r, job, shared);

            const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, std::fabs(b)); };
            EXPECT_PRED2(near, r.DoseA, double(log->DoseMTCumA().CalcValue()));
            EXPECT_PRED2(near, r.LepdA, double(log->LepdMTCumA().CalcValue()));
            EXPECT_PRED2(near, r.SELA, double(log->SELCumA().CalcValue()));
            EXPECT_GT(r.DoseA, 0.0);
        }
    }
}

// ---------------------------------------------------------------------------
// Work asked for while the intervals load, copies of a loading log, and
// abandoned work

namespace {

const std::pair<qint32, qint32> kRanges250[] = {{1, 100}, {101, 200}, {201, 250}};

// Answers the load ranges of a log read back from a 250-interval source with its
// records (the fake workers made for the load are the first three).
void answerRange(const LogIntervalArray &all, std::size_t k)
{
    FakeIntervalWorker *worker = FakeIntervalWorker::created().at(k);
    ASSERT_NE(worker, nullptr);
    worker->emitLoadResults(slice(all, kRanges250[k].first, kRanges250[k].second), kRanges250[k].first,
                            kRanges250[k].second);
}

// A 250-interval log read back from its element and loading with fake workers
// (which must be installed), its first range in.
struct LoadingLog {
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    LogIntervalArray all = source->LogIntervals.GetData();
    ReadLog read = readBack(*source);
    clsLog &log = *read.log;

    LoadingLog()
    {
        log.CreateLoadThreads();
        answerRange(all, 0);
    }
};

} // namespace

// A recalculation asked for while ranges are still coming in does not start from
// the zeros in their place: it waits, busy, and runs on every record once the
// last range is in; two asked for run one after the other, in order.
TEST_F(Handover, RecalculationAskedWhileLoadingRunsAfterTheLoad)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    LoadingLog loading;
    clsLog &log = loading.log;
    const LogIntervalArray &all = loading.all;

    log.RecalcValues(4);
    log.RecalcValues(2);
    EXPECT_TRUE(log.IsRecalculating()) << "a waiting recalculation keeps the log busy";
    EXPECT_TRUE(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).empty())
        << "a recalculation started before the last range";
    answerRange(all, 2);
    answerRange(all, 1);
    EXPECT_FALSE(log.IsLoadingIntervals());
    EXPECT_TRUE(log.IsRecalculating());
    EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), all)) << "every loaded record is intact";

    std::vector<FakeIntervalWorker::Call> calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].recalc.iCalcMode, 4);
    EXPECT_TRUE(sameRecords(calls[0].recalc.PrevLogIntervals.copy(), all)) << "the recalculation works from every record";

    LogIntervalArray recalculated = all;
    recalculated[0].DoseA = 9;
    calls[0].worker->emitRecalcResults(recalculated, CumulativeResults());
    EXPECT_TRUE(log.IsRecalculating()) << "the second one runs now";
    calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].recalc.iCalcMode, 2);
    EXPECT_TRUE(sameRecords(calls[1].recalc.PrevLogIntervals.copy(), recalculated));
    calls[1].worker->emitRecalcResults(recalculated, CumulativeResults());
    EXPECT_FALSE(log.IsRecalculating());
    EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), recalculated));
    EXPECT_EQ(shell.panels.value(QStringLiteral("Status")), kCalculatingCompleted);
}

// A wait for a log (as a zoom waits before it copies the log) lasts until
// nothing the log was asked is left: two passes asked while the intervals load
// (two quick Applies) run one after the other once they are in, and a wait
// begun meanwhile does not end at the first one's answer, so a copy made then
// has the last rule with the last pass's interval doses.
TEST_F(Handover, AWaitForTheLogLastsUntilItsLastPassHasAnswered)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    LoadingLog loading;
    clsLog &log = loading.log;
    log.Criterion = 80;
    log.RecalcValues(4);
    log.Criterion = 75;
    log.RecalcValues(4);
    answerRange(loading.all, 2);
    answerRange(loading.all, 1);
    const auto passes = [] { return FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals); };
    ASSERT_EQ(passes().size(), 1u);

    // Each pass answers a moment after it is asked, with doses of its own.
    QTimer answering;
    std::size_t answered = 0;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        const std::vector<FakeIntervalWorker::Call> calls = passes();
        if (calls.size() <= answered || !calls[answered].worker)
            return;
        LogIntervalArray records = calls[answered].recalc.PrevLogIntervals.copy();
        for (LogInterval &r : records)
            r.DoseA = double(answered + 1);
        ++answered;
        calls[answered - 1].worker->emitRecalcResults(records, CumulativeResults());
    });
    answering.start(10);
    WaitForRecalculation(log, kTimeoutMs);
    answering.stop();

    EXPECT_FALSE(log.IsRecalculating()) << "the wait ended between two passes";
    EXPECT_EQ(answered, 2u);
    clsLog zoomed;
    zoomed.Copy(log, 1, 10);
    EXPECT_EQ(zoomed.Criterion, 75);
    EXPECT_EQ(zoomed.LogIntervals.Record(1).DoseA, 2.0) << "the doses of the pass before the last";
}

// The same with the real worker: the records loaded all stay, recalculated.
TEST_F(Handover, RealWorkerRecalculationAskedWhileLoadingKeepsEveryRecord)
{
    InstallIntervalWorker();
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), true);
    ReadLog read = readBack(*source);
    clsLog &log = *read.log;
    {
        WorkerThreadGate gate;   // no range is in yet
        log.CreateLoadThreads();
        log.RecalcValues(4);
    }
    ASSERT_TRUE(QTest::qWaitFor([&log] { return !log.IsLoadingIntervals() && !log.IsRecalculating(); }, kTimeoutMs));
    drainWorker();

    RecalcRequest job = plainRequest({}, 4);
    job.iInterval = log.Interval;
    job.iCriterion = log.Criterion;
    job.iExchange = log.Exchange;
    job.bChannelBOn = true;
    LogIntervalArray expected = source->LogIntervals.GetData();
    for (LogInterval &r : expected) {
        clsThread::RecalcInterval(r, job, *log.objLogShared);
        clsThread::KeepAsFileHolds(r);
    }
    EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), expected));
    EXPECT_TRUE(log.FullyCalculated);
    EXPECT_NE(log.LeqCumA(0).CalcValue(), 0.0f);
    EXPECT_FALSE(shell.panels.contains(QStringLiteral("Error")));
}

// A result worked out from records that changed meanwhile is not taken; the
// recalculation is made again from the records as they are. A recalculation
// waiting for a load that ends with a range missing does not run.
TEST_F(Handover, StaleResultsAreNotTakenAndIncompleteLoadsAreNotRecalculated)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    {
        std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeBroadband(), false);
        log->RecalcValues(2);
        clsLogInterval edited = log->LogIntervals.Item(5);
        edited.LeqA(0).setValue(99);
        log->LogIntervals.Commit(edited, 5);
        const LogIntervalArray current = log->LogIntervals.GetData();

        std::vector<FakeIntervalWorker::Call> calls =
            FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 1u);
        calls[0].worker->emitRecalcResults(calls[0].recalc.PrevLogIntervals.copy(), CumulativeResults());
        EXPECT_TRUE(sameRecords(log->LogIntervals.GetData(), current)) << "the edit was overwritten";
        calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 2u) << "the recalculation was not made again";
        EXPECT_EQ(calls[1].recalc.iCalcMode, 2);
        EXPECT_TRUE(sameRecords(calls[1].recalc.PrevLogIntervals.copy(), current));
        EXPECT_TRUE(log->IsRecalculating());
        LogIntervalArray answer = current;
        answer[4].DoseA = 2;
        calls[1].worker->emitRecalcResults(answer, CumulativeResults());
        EXPECT_FALSE(log->IsRecalculating());
        EXPECT_TRUE(sameRecords(log->LogIntervals.GetData(), answer));
    }
    {
        FakeIntervalWorker::reset();
        LoadingLog loading;
        loading.log.RecalcValues(4);
        FakeIntervalWorker::created().at(1)->emitError(6, QStringLiteral("GetData: Overflow"));
        answerRange(loading.all, 2);
        EXPECT_TRUE(loading.log.IntervalsIncomplete);
        EXPECT_FALSE(loading.log.IsRecalculating());
        EXPECT_TRUE(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).empty())
            << "a log with a range missing was recalculated from its zeros";
    }
}

// A recalculation is taken as what it was asked to be, whatever is asked of the
// log while it runs: a new exposure time given meanwhile (as the exposure-time
// dialogs give it, mode 0) leaves a full pass a full pass, which marks the log
// fully calculated and refreshes what it can show, and a pass made again for
// records that changed meanwhile goes out in its own mode; the new time is then
// applied to the values the pass brings. By hand, 20 minutes at the Leq of 90 dB
// the pass gives, criterion 85, 3 dB, a new exposure time of 2 hours:
// Dose %(MT) 100 × (1/3) / 8 × 2^(5/3) = 13.23 %, Dose %(ET) 13.23 × 2 × 3 =
// 79.37 %, LEP,d(ET) 90 + 10 lg(2/8) = 83.98 dB, TWA 3 / ln 2 × ln 0.7937 + 85
// = 84.00 dB; a Brevan meter's own dose over its exposure time gives way to the
// new time as it does without a pass running.
TEST_F(Handover, ARecalculationKeepsItsModeWhenANewExposureTimeComesMeanwhile)
{
    struct Case {
        const char *what;
        qint32 mode;
        const char *model;
        bool recordsChanged;
        bool forced;   // the pass replaces the values the log holds
    };
    const Case cases[] = {
        {"full pass", 4, "TK216L", false, true},
        {"full pass of a Brevan meter", 4, "TK116", false, true},
        {"full pass made again for records changed meanwhile", 4, "TK216L", true, true},
        {"pass of the values as they are", 2, "TK216L", false, false},
    };
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeIntervalWorker::reset();
        std::unique_ptr<clsLog> log = sourceLog(20, clsLogShared::modeBroadband(), false);
        log->InsName = QLatin1String(c.model);
        log->setFreqWeightA(QStringLiteral("A"));
        log->StartDate.setDate(QStringLiteral("04/03/2024"));
        log->StartTime.setTime(QStringLiteral("08:00:00"));
        log->EndDate.setDate(QStringLiteral("04/03/2024"));
        log->EndTime.setTime(QStringLiteral("08:20:00"));
        log->objLogOptions.ExposureTime = 8;
        // What the file gave: no peak yet, so none to show, and the meter's dose.
        log->LeqCumA(0).setValue(c.forced ? 80.0f : 90.0f);
        log->DoseMTCumA().setValue(c.forced ? 1.3f : 13.228f);
        log->DoseETCumA().setValue(50.0f);
        log->objLogOptions.setPlottable(1, 1, clsLogOptions::ePeak, false);
        QSignalSpy changed(log.get(), &clsLog::LogValuesChanged);

        log->RecalcValues(c.mode);
        log->objLogOptions.ExposureTime = 2;
        log->RecalcValues(0);
        if (c.recordsChanged)
            log->LogIntervals.Record(5).PeakA = 77;

        CumulativeResults answer;
        answer.LeqCumA = {90.0f};
        answer.PeakCumA = 110.0f;
        std::vector<FakeIntervalWorker::Call> calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
        ASSERT_EQ(calls.size(), 1u);
        calls[0].worker->emitRecalcResults(calls[0].recalc.PrevLogIntervals.copy(), answer);
        if (c.recordsChanged) {
            calls = FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals);
            ASSERT_EQ(calls.size(), 2u) << "the recalculation was not made again";
            EXPECT_EQ(calls[1].recalc.iCalcMode, c.mode);
            EXPECT_EQ(calls[1].recalc.bForce, c.forced);
            EXPECT_EQ(calls[1].recalc.PrevLogIntervals.copy().at(4).PeakA, 77);
            calls[1].worker->emitRecalcResults(calls[1].recalc.PrevLogIntervals.copy(), answer);
        }
        EXPECT_FALSE(log->IsRecalculating());

        EXPECT_EQ(log->FullyCalculated, c.mode == 4);
        EXPECT_EQ(log->objLogOptions.Plottable(1, 1, clsLogOptions::ePeak), c.mode == 4)
            << "what the log can show is refreshed by a full pass only";
        EXPECT_FLOAT_EQ(log->objLogOptions.ExposureTime, 2.0f);
        EXPECT_NEAR(log->LeqCumA(0).CalcValue(), 90.0f, 1e-4f);
        EXPECT_NEAR(log->DoseMTCumA().CalcValue(), 13.228f, 0.005f);
        EXPECT_NEAR(log->DoseETCumA().CalcValue(), 79.37f, 0.02f);
        EXPECT_NEAR(log->LepdETCumA().CalcValue(), 83.98f, 0.005f);
        EXPECT_NEAR(log->TWACumA().CalcValue(), 84.0f, 0.005f);
        EXPECT_EQ(changed.count(), 2) << "the new time, then the pass with it";
    }
}

// Once every range is in, the log lets go of the parsed document its intervals
// were read from (with the last log of the document, the document goes, freed
// on the release thread rather than the main thread).
TEST_F(Handover, TheDocumentIsReleasedOnceLoaded)
{
    InstallIntervalWorker();
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    ReadLog read = readBack(*source);
    clsLog &log = *read.log;
    const std::weak_ptr<XmlDocument> document = read.document;
    read.document.reset();
    ASSERT_FALSE(document.expired()) << "the log keeps the document while intervals are to load";
    ASSERT_EQ(log.IntervalNodes().nodes.size(), 250u);
    QSignalSpy changed(&log, &clsLog::LogValuesChanged);
    // Let go by the time the log says it is loaded, not whenever a worker lets
    // go: by then at most the release thread holds it.
    long holdersWhenLoaded = -1;
    QObject::connect(&log, &clsLog::LogValuesChanged, &log, [&] { holdersWhenLoaded = document.use_count(); });
    log.CreateLoadThreads();
    ASSERT_TRUE(waitForChange(changed));
    EXPECT_LE(holdersWhenLoaded, 1) << "a load job or the log still held the document when the log was loaded";
    EXPECT_FALSE(log.IntervalNodes().document) << "the log kept the document";
    drainWorker();
    deleteReleasedWorkers();
    WaitForBackgroundReleases();
    EXPECT_TRUE(log.IntervalNodes().nodes.empty());
    EXPECT_TRUE(document.expired()) << "the document outlived the load";
    EXPECT_TRUE(sameRecords(log.LogIntervals.GetData(), source->LogIntervals.GetData()));
}

// A copy of a log whose intervals are still to come is never complete: a whole
// copy takes over the intervals to load and loads them itself; a zoomed copy, or
// a copy of a log that failed to load a range, is incomplete.
TEST_F(Handover, CopiesOfALoadingLog)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    std::unique_ptr<clsLog> source = sourceLog(250, clsLogShared::modeBroadband(), false);
    const LogIntervalArray all = source->LogIntervals.GetData();
    ReadLog read = readBack(*source);
    clsLog &log = *read.log;

    clsLog before;   // taken before the load started
    before.Copy(log, 0, 0);
    EXPECT_TRUE(before.IntervalsToCome());
    EXPECT_FALSE(before.IntervalsIncomplete);

    log.CreateLoadThreads();
    answerRange(all, 0);
    clsLog whole, zoomed;
    whole.Copy(log, 0, 0);
    zoomed.Copy(log, 2, 120);
    EXPECT_TRUE(whole.IntervalsToCome());
    EXPECT_FALSE(whole.IsLoadingIntervals());
    EXPECT_EQ(whole.LoadRanges(), (QStringList{QStringLiteral("1-100"), QStringLiteral("101-200"),
                                              QStringLiteral("201-250")}));
    EXPECT_TRUE(zoomed.IntervalsIncomplete);
    EXPECT_FALSE(zoomed.IntervalsToCome());

    // The whole copies load for themselves and end with every record.
    for (clsLog *copy : {&whole, &before}) {
        FakeIntervalWorker::reset();
        copy->CreateLoadThreads();
        const std::vector<FakeIntervalWorker::Call> calls = FakeIntervalWorker::calls();
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].nodes.document, read.document);
        for (std::size_t k = 0; k < 3; ++k)
            answerRange(all, k);
        EXPECT_FALSE(copy->IntervalsToCome());
        EXPECT_FALSE(copy->IntervalsIncomplete);
        EXPECT_TRUE(sameRecords(copy->LogIntervals.GetData(), all));
    }

    // The source loses a range: a copy of it now is incomplete.
    FakeIntervalWorker::reset();
    ReadLog failing = readBack(*source);
    failing.log->CreateLoadThreads();
    answerRange(all, 0);
    answerRange(all, 1);
    FakeIntervalWorker::created().at(2)->emitError(6, QStringLiteral("GetData: Overflow"));
    ASSERT_TRUE(failing.log->IntervalsIncomplete);
    clsLog ofIncomplete;
    ofIncomplete.Copy(*failing.log, 0, 0);
    EXPECT_TRUE(ofIncomplete.IntervalsIncomplete);
    EXPECT_FALSE(ofIncomplete.IntervalsToCome());
}

// Abandoned work: every job of the log is cancelled, nothing the workers still
// send reaches it, a recalculation waiting for the load is dropped, and the
// intervals not loaded stay to be loaded.
TEST_F(Handover, CancelledWorkAnswersNoOne)
{
    SetIntervalWorkerFactory(FakeIntervalWorker::factory());
    LoadingLog loading;
    clsLog &log = loading.log;
    const LogIntervalArray &all = loading.all;
    log.RecalcValues(4);
    const std::vector<QPointer<FakeIntervalWorker>> workers = FakeIntervalWorker::created();
    ASSERT_EQ(workers.size(), 3u);
    QSignalSpy changed(&log, &clsLog::LogValuesChanged);

    log.CancelBackgroundWork();
    EXPECT_FALSE(log.IsLoadingIntervals());
    EXPECT_FALSE(log.IsRecalculating());
    EXPECT_TRUE(log.IntervalsToCome()) << "what was not loaded is still to load";
    for (std::size_t k = 1; k < 3; ++k) {
        ASSERT_FALSE(workers[k].isNull());
        EXPECT_TRUE(workers[k]->cancelled());
        workers[k]->emitLoadResults(slice(all, kRanges250[k].first, kRanges250[k].second), kRanges250[k].first,
                                    kRanges250[k].second);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(log.IsRecalculating());
    EXPECT_TRUE(FakeIntervalWorker::callsOf(FakeIntervalWorker::Job::RecalcIntervals).empty());
    deleteReleasedWorkers();
    EXPECT_EQ(FakeIntervalWorker::alive(), 0);
}
