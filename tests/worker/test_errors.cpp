// Failures inside a job: each becomes exactly one error event, named after the
// step that failed (a record a load cannot read: after the record and its
// field), and spends the worker.

#include "WorkerTesting.h"

#include "AppError.h"
#include "ProcessMemory.h"

#include <QAtomicInt>
#include <QElapsedTimer>

#include <limits>

using namespace workertest;

namespace {

struct FailureCase {
    const char *name;
    std::function<void(IntervalWorker &)> call;
    QString prefix;
    qint64 number;
    int progressBefore;   // records loaded before the failure
    // A record a load could not read is named with its field (record 0: the
    // job failed as a whole).
    qint32 record = 0;
    QString field = QString();
    // What the error says, when not its number's standard text: a number no
    // field can hold says what it is.
    QString description = QString();
};

// AddressSanitizer ends the program on an allocation it cannot make, rather than
// let it fail as the program expects.
constexpr bool kAllocationsMayFail = !processmemory::kUnderAddressSanitizer;

RecalcRequest withCut(const QString &range)
{
    RecalcRequest r = plainRequest({bbRecord(80), bbRecord(70)});
    r.colCutIntervals = QStringList{range};
    return r;
}

} // namespace

TEST(WorkerFailures, OneErrorEventWithTheStepsName)
{
    const IntervalNodeList nodes = numberedNodes(3);
    const IntervalNodeList badDate = intervalNodes(
        numberedElement(1) + QStringLiteral("<intvl><date>99999/01/2000</date></intvl>") + numberedElement(3));
    const IntervalNodeList hugeNumber =
        intervalNodes(numberedElement(1) + QStringLiteral("<intvl><ca><peak>1e40</peak></ca></intvl>"));
    const QString badBlock = QStringLiteral("<LOGSAMPLE><SAMPLEDATE>1/1/99999</></LOGSAMPLE>");
    const IntervalNodeList noTime =
        intervalNodes(numberedElement(1) + QStringLiteral("<intvl><ca><peaktm>10:75:00</peaktm></ca></intvl>"));
    const IntervalNodeList nanBand =
        intervalNodes(numberedElement(1) + QStringLiteral("<intvl><ca><leq><f>nan</f></leq></ca></intvl>"));
    const IntervalNodeList twice =
        intervalNodes(numberedElement(1) + QStringLiteral("<intvl><ca><dose>1</dose><dose>2</dose></ca></intvl>"));
    const QString noTimeBlock = QStringLiteral("<LOGSAMPLE><SAMPLETIME>99:99:99</></LOGSAMPLE>");

    const FailureCase cases[] = {
        {"range backwards", [&](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, 3, 2); },
         QStringLiteral("runLoading: "), ErrSubscript, 0},
        {"more records than memory holds",
         [&](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, 1, std::numeric_limits<qint32>::max()); },
         QStringLiteral("runLoading: "), ErrOutOfMemory, 0},
        {"load with an invalid mode", [&](IntervalWorker &w) { w.LoadIntervals(nodes, 9, false, 1, 1); },
         QStringLiteral("runLoading: "), ErrInvalidMode, 0},
        {"old-format load with an invalid mode",
         [&](IntervalWorker &w) { w.LoadIntervalsOld(QString(), QString(), -1, false); },
         QStringLiteral("runLoading: "), ErrInvalidMode, 0},
        {"record beyond the elements", [&](IntervalWorker &w) { w.LoadIntervals(nodes, 0, false, 3, 4); },
         QString(), ErrObjectNotSet, 1, 4},
        {"date out of range", [&](IntervalWorker &w) { w.LoadIntervals(badDate, 0, false, 1, 3); }, QString(),
         ErrOverflow, 1, 2, QStringLiteral("date"), QStringLiteral("Number too large")},
        {"time that is none", [&](IntervalWorker &w) { w.LoadIntervals(noTime, 0, false, 1, 2); }, QString(),
         ErrTypeMismatch, 1, 2, QStringLiteral("ca/peaktm")},
        {"number beyond a float", [&](IntervalWorker &w) { w.LoadIntervals(hugeNumber, 0, false, 1, 2); },
         QString(), ErrOverflow, 1, 2, QStringLiteral("ca/peak"), QStringLiteral("Number too large")},
        {"band level of NaN", [&](IntervalWorker &w) { w.LoadIntervals(nanBand, 0, false, 1, 2); }, QString(),
         ErrOverflow, 1, 2, QStringLiteral("ca/leq/f"), QStringLiteral("Not a number")},
        {"field given twice", [&](IntervalWorker &w) { w.LoadIntervals(twice, 0, false, 1, 2); }, QString(),
         ErrRepeated, 1, 2, QStringLiteral("ca/dose")},
        {"old-format date out of range",
         [&](IntervalWorker &w) { w.LoadIntervalsOld(QStringLiteral("<PEAKA>1</>"), badBlock, 0, false); },
         QString(), ErrOverflow, 1, 2, QStringLiteral("SAMPLEDATE"), QStringLiteral("Number too large")},
        {"old-format time that is none",
         [&](IntervalWorker &w) { w.LoadIntervalsOld(QStringLiteral("<PEAKA>1</>"), noTimeBlock, 0, false); },
         QString(), ErrTypeMismatch, 1, 2, QStringLiteral("SAMPLETIME")},
        {"recalculation with an invalid mode",
         [&](IntervalWorker &w) {
             RecalcRequest r = plainRequest({bbRecord(80)});
             r.iMode = 3;
             w.RecalcIntervals(r);
         },
         QStringLiteral("runRecalculating: "), ErrInvalidMode, 0},
        {"level far out of range", [&](IntervalWorker &w) { w.RecalcIntervals(plainRequest({bbRecord(900)}, 4)); },
         QStringLiteral("RecalcInterval: "), ErrOverflow, 0},
        {"cut range without ~", [&](IntervalWorker &w) { w.RecalcIntervals(withCut(QStringLiteral("1-2"))); },
         QStringLiteral("CaptureCumVars: "), ErrInvalidCall, 0},
        {"cut range not numeric", [&](IntervalWorker &w) { w.RecalcIntervals(withCut(QStringLiteral("x~2"))); },
         QStringLiteral("CaptureCumVars: "), ErrTypeMismatch, 0},
        {"cut range beyond 32 bits",
         [&](IntervalWorker &w) { w.RecalcIntervals(withCut(QStringLiteral("1~4294967296"))); },
         QStringLiteral("CaptureCumVars: "), ErrOverflow, 0},
        {"cumulative bands beyond the mode",
         [&](IntervalWorker &w) {
             RecalcRequest r = plainRequest({bbRecord(80)});
             r.iCumulativeFrqs = 1;
             w.RecalcIntervals(r);
         },
         QStringLiteral("CaptureCumVars: "), ErrSubscript, 0},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.number == ErrOutOfMemory && !kAllocationsMayFail)
            continue;
        IntervalWorkerPtr worker = MakeIntervalWorker();
        WorkerEvents seen;
        seen.watch(worker.get());
        c.call(*worker);
        ASSERT_TRUE(seen.waitForEndings(1));
        drainWorker();

        const std::vector<WorkerEvent> endings = seen.endings();
        ASSERT_EQ(endings.size(), 1u) << "a failed job raised more than its error";
        const WorkerEvent &e = endings[0];
        ASSERT_EQ(e.kind, c.record != 0 ? WorkerEvent::RecordError : WorkerEvent::Error);
        EXPECT_EQ(e.errNo, qint32(c.number));
        EXPECT_EQ(e.line, 0);
        EXPECT_EQ(e.description, c.prefix + (c.description.isEmpty() ? AppError(c.number).description() : c.description));
        EXPECT_EQ(e.record, c.record);
        EXPECT_EQ(e.field, c.field);
        EXPECT_EQ(int(seen.progress().size()), c.progressBefore);
        EXPECT_EQ(asThread(worker)->state(), clsThread::State::Spent);
    }
}

// Stopping the worker thread (at exit) ends the running job at its next record
// and starts none of the queued ones, without an event, whatever is queued.
TEST(WorkerStop, TheThreadStopsAtOnceWhateverIsQueued)
{
    constexpr int kRecords = 20000;
    const IntervalNodeList nodes = numberedNodes(kRecords);
    std::vector<IntervalWorkerPtr> workers;
    WorkerEvents seen;
    QAtomicInt read = 0;
    // The first job holds at its first progress report until the stop has been
    // asked for, so the stop always meets a running job however fast it reads.
    QThread *const thread = IntervalWorkerThread();
    const auto holdUntilStopAsked = [thread, &read](qint32, float) {
        if (read.fetchAndAddRelaxed(1) != 0)
            return;
        QElapsedTimer held;
        held.start();
        while (!thread->isInterruptionRequested() && held.elapsed() < kTimeoutMs)
            QThread::msleep(1);
    };
    for (int k = 0; k < 20; ++k) {
        workers.push_back(MakeIntervalWorker());
        seen.watch(workers.back().get(), false);
        QObject::connect(workers.back().get(), &IntervalWorker::ThreadLoadProgress, workers.back().get(),
                         holdUntilStopAsked, Qt::DirectConnection);
        workers.back()->LoadIntervals(nodes, 0, false, 1, kRecords);
    }
    ASSERT_TRUE(QTest::qWaitFor([&read] { return read.loadRelaxed() > 0; }, kTimeoutMs));

    QElapsedTimer clock;
    clock.start();
    StopIntervalWorkerThread();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_LT(read.loadRelaxed(), kRecords) << "the running job read its whole range";
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.endings().empty()) << "an abandoned job answered";
    // The workers, whose thread is gone, are deleted here.
    for (IntervalWorkerPtr &worker : workers)
        delete worker.release();
    // A new worker gets a new thread.
    IntervalWorkerPtr fresh = MakeIntervalWorker();
    WorkerEvents after;
    after.watch(fresh.get(), false);
    fresh->LoadIntervals(nodes, 0, false, 1, 2);
    ASSERT_TRUE(after.waitForEndings(1));
    drainWorker();
    EXPECT_EQ(after.endings().at(0).kind, WorkerEvent::LoadResults);
}
