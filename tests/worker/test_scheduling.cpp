// The worker object's job scheduling: where jobs run, the busy rule, which calls
// an object still accepts, and releasing a worker from its own event.

#include "WorkerTesting.h"

#include "AppError.h"

#include <QAtomicInt>
#include <QTimer>

using namespace workertest;

namespace {

// The jobs the scheduling cases arm.
enum class Arm { LoadFirstTwo, LoadThird, LoadBackwards, LoadOld, Recalc, RecalcBadCut };

void arm(IntervalWorker &worker, Arm job, const IntervalNodeList &nodes)
{
    switch (job) {
    case Arm::LoadFirstTwo: worker.LoadIntervals(nodes, 0, false, 1, 2); break;
    case Arm::LoadThird: worker.LoadIntervals(nodes, 0, false, 3, 3); break;
    case Arm::LoadBackwards: worker.LoadIntervals(nodes, 0, false, 2, 1); break;
    case Arm::LoadOld:
        worker.LoadIntervalsOld(QStringLiteral("<PEAKA>7</>"), QStringLiteral("<LOGSAMPLE><PEAKA>8</></LOGSAMPLE>"), 0,
                                false);
        break;
    case Arm::Recalc: worker.RecalcIntervals(plainRequest({bbRecord(80), bbRecord(70)})); break;
    case Arm::RecalcBadCut: {
        RecalcRequest r = plainRequest({bbRecord(80)});
        r.colCutIntervals = QStringList{QStringLiteral("1-2")};
        worker.RecalcIntervals(r);
        break;
    }
    }
}

struct ScheduleCase {
    const char *name;
    std::vector<Arm> calls;              // all made before the job can start
    WorkerEvent::Kind ending;            // the one ending event
    qint32 iFr, iTo;                     // of a load result
    clsThread::State after;
    bool acceptsNext;                    // a later load is answered
};

const ScheduleCase kScheduleCases[] = {
    {"one load", {Arm::LoadFirstTwo}, WorkerEvent::LoadResults, 1, 2, clsThread::State::Idle, true},
    {"two loads before the start", {Arm::LoadFirstTwo, Arm::LoadThird}, WorkerEvent::LoadResults, 3, 3,
     clsThread::State::Idle, true},
    {"load, then recalculation before the start", {Arm::LoadFirstTwo, Arm::Recalc}, WorkerEvent::RecalcResults, 0, 0,
     clsThread::State::Spent, false},
    {"recalculation, then load before the start", {Arm::Recalc, Arm::LoadThird}, WorkerEvent::LoadResults, 3, 3,
     clsThread::State::Idle, true},
    {"old-format load", {Arm::LoadOld}, WorkerEvent::LoadResults, 0, 0, clsThread::State::Idle, true},
    {"recalculation", {Arm::Recalc}, WorkerEvent::RecalcResults, 0, 0, clsThread::State::Spent, false},
    {"failed load", {Arm::LoadBackwards}, WorkerEvent::Error, 0, 0, clsThread::State::Spent, false},
    {"failed recalculation", {Arm::RecalcBadCut}, WorkerEvent::Error, 0, 0, clsThread::State::Spent, false},
    {"failed load after a good one was overwritten", {Arm::LoadFirstTwo, Arm::LoadBackwards}, WorkerEvent::Error, 0,
     0, clsThread::State::Spent, false},
};

} // namespace

// Calls made before the job starts give one job with the last call's arguments;
// afterwards a successful load leaves the object ready for a new job, anything
// else spends it for good.
TEST(WorkerScheduling, CallsBeforeTheStartAndAfterTheJob)
{
    const IntervalNodeList nodes = numberedNodes(3);
    for (const ScheduleCase &c : kScheduleCases) {
        SCOPED_TRACE(c.name);
        IntervalWorkerPtr worker = MakeIntervalWorker();
        WorkerEvents seen;
        seen.watch(worker.get());
        {
            WorkerThreadGate gate;
            for (Arm call : c.calls) {
                arm(*worker, call, nodes);
                // Only stored and queued: nothing runs while the call returns.
                EXPECT_EQ(asThread(worker)->state(), clsThread::State::Queued);
            }
        }
        drainWorker();
        const std::vector<WorkerEvent> endings = seen.endings();
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(endings[0].kind, c.ending);
        if (c.ending == WorkerEvent::LoadResults) {
            EXPECT_EQ(endings[0].iFr, c.iFr);
            EXPECT_EQ(endings[0].iTo, c.iTo);
        }
        EXPECT_EQ(asThread(worker)->state(), c.after);

        arm(*worker, Arm::LoadFirstTwo, nodes);
        drainWorker();
        const std::vector<WorkerEvent> later = seen.endings();
        if (c.acceptsNext) {
            ASSERT_EQ(later.size(), 2u);
            EXPECT_EQ(later[1].kind, WorkerEvent::LoadResults);
            EXPECT_EQ(later[1].iFr, 1);
            EXPECT_EQ(later[1].iTo, 2);
            EXPECT_EQ(asThread(worker)->state(), clsThread::State::Idle);
        } else {
            EXPECT_EQ(later.size(), 1u) << "a spent worker answered a new call";
            EXPECT_EQ(asThread(worker)->state(), clsThread::State::Spent);
        }
    }
}

// Only the job that ran reports progress: the overwritten call leaves no trace.
TEST(WorkerScheduling, OverwrittenCallReportsNoProgress)
{
    const IntervalNodeList nodes = numberedNodes(3);
    IntervalWorkerPtr worker = MakeIntervalWorker();
    WorkerEvents seen;
    seen.watch(worker.get());
    {
        WorkerThreadGate gate;
        worker->LoadIntervals(nodes, 0, false, 1, 3);
        worker->LoadIntervals(nodes, 0, false, 2, 2);
    }
    drainWorker();
    const std::vector<WorkerEvent> progress = seen.progress();
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].counter, 1);
    EXPECT_EQ(progress[0].percent, 1.0f);
    ASSERT_EQ(seen.endings().size(), 1u);
    ASSERT_EQ(seen.endings()[0].records.size(), 1u);
    EXPECT_EQ(seen.endings()[0].records[0].PeakA, 2.0);
}

// A call that arrives while the job runs does nothing: no second job, no event,
// and the running job ends with its own arguments.
TEST(WorkerScheduling, CallWhileRunningIsIgnored)
{
    const IntervalNodeList nodes = numberedNodes(3);
    const Arm intruders[] = {Arm::LoadThird, Arm::LoadOld, Arm::Recalc, Arm::LoadBackwards};
    for (Arm intruder : intruders) {
        SCOPED_TRACE(int(intruder));
        IntervalWorkerPtr worker = MakeIntervalWorker();
        clsThread *thread = asThread(worker);
        WorkerEvents seen;
        seen.watch(worker.get());
        std::vector<clsThread::State> statesSeen;
        bool intruded = false;
        // Runs on the worker thread, in the middle of the job.
        QObject::connect(
            worker.get(), &IntervalWorker::ThreadLoadProgress, thread,
            [&, thread](qint32 counter, float) {
                if (counter != 1 || intruded)
                    return;
                intruded = true;
                statesSeen.push_back(thread->state());
                arm(*thread, intruder, nodes);
                statesSeen.push_back(thread->state());
            },
            Qt::DirectConnection);
        worker->LoadIntervals(nodes, 0, false, 1, 2);
        ASSERT_TRUE(seen.waitForEndings(1));
        drainWorker();

        ASSERT_TRUE(intruded);
        EXPECT_EQ(statesSeen, (std::vector<clsThread::State>{clsThread::State::Running, clsThread::State::Running}));
        const std::vector<WorkerEvent> endings = seen.endings();
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(endings[0].kind, WorkerEvent::LoadResults);
        EXPECT_EQ(endings[0].iFr, 1);
        EXPECT_EQ(endings[0].iTo, 2);
        EXPECT_EQ(seen.progress().size(), 2u);
        EXPECT_EQ(thread->state(), clsThread::State::Idle);
    }
}

// A recalculation without records fails at the call itself and arms nothing: the
// object still takes a proper job afterwards.
TEST(WorkerScheduling, RecalculationWithoutRecordsFailsTheCall)
{
    IntervalWorkerPtr worker = MakeIntervalWorker();
    WorkerEvents seen;
    seen.watch(worker.get());
    try {
        worker->RecalcIntervals(plainRequest({}));
        ADD_FAILURE() << "no error from a recalculation without records";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrSubscript);
    }
    EXPECT_EQ(asThread(worker)->state(), clsThread::State::Idle);
    drainWorker();
    EXPECT_TRUE(seen.events.empty());

    worker->RecalcIntervals(plainRequest({bbRecord(80)}));
    drainWorker();
    ASSERT_EQ(seen.endings().size(), 1u);
    EXPECT_EQ(seen.endings()[0].kind, WorkerEvent::RecalcResults);
}

// Every worker lives on the one worker thread, and jobs run there, never on the
// thread that called.
TEST(WorkerScheduling, AllWorkersShareOneThreadAwayFromTheCaller)
{
    IntervalWorkerPtr a = MakeIntervalWorker();
    IntervalWorkerPtr b = MakeIntervalWorker();
    QThread *workerThread = IntervalWorkerThread();
    EXPECT_EQ(a->thread(), workerThread);
    EXPECT_EQ(b->thread(), workerThread);
    EXPECT_NE(workerThread, QThread::currentThread());

    std::vector<QThread *> ranOn;
    for (IntervalWorker *w : {a.get(), b.get()})
        QObject::connect(
            w, &IntervalWorker::ThreadLoadResults, w,
            [&ranOn](const LogIntervalArray &, qint32, qint32) { ranOn.push_back(QThread::currentThread()); },
            Qt::DirectConnection);
    const IntervalNodeList nodes = numberedNodes(2);
    a->LoadIntervals(nodes, 0, false, 1, 1);
    b->LoadIntervals(nodes, 0, false, 2, 2);
    drainWorker();
    EXPECT_EQ(ranOn, (std::vector<QThread *>{workerThread, workerThread}));
}

// The main thread stays free while a large load runs: its timer keeps firing
// before the result arrives.
TEST(WorkerScheduling, MainThreadStaysResponsiveDuringALargeLoad)
{
    constexpr int kRecords = 10000;
    // One third-octave element: Leq, Lmin and Lmax in all 34 bands.
    auto shared = std::make_shared<clsLogShared>();
    shared->setMode(clsLogShared::modeThirdOctave());
    QString element = QStringLiteral("<intvl><date>02/03/2024</date><time>10:00:00</time><ca>");
    for (const char *container : {"leq", "lmin", "lmax"}) {
        element += QStringLiteral("<%1>").arg(QLatin1String(container));
        for (int b = 0; b <= shared->LastBand(); ++b)
            element += QStringLiteral("<f%1>%2</f%1>").arg(shared->eStr(qint16(b)).toUpper()).arg(50 + b);
        element += QStringLiteral("</%1>").arg(QLatin1String(container));
    }
    element += QStringLiteral("</ca></intvl>");
    const IntervalNodeList nodes = intervalNodes(element.repeated(kRecords));
    ASSERT_EQ(nodes.nodes.size(), std::size_t(kRecords));

    IntervalWorkerPtr worker = MakeIntervalWorker();
    WorkerEvents seen;
    seen.watch(worker.get(), false);
    int ticks = 0;
    int ticksAtResult = -1;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    QObject::connect(worker.get(), &IntervalWorker::ThreadLoadResults, &timer,
                     [&](const LogIntervalArray &, qint32, qint32) { ticksAtResult = ticks; });
    timer.start();
    worker->LoadIntervals(nodes, clsLogShared::modeThirdOctave(), false, 1, kRecords);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticksAtResult >= 0 && !seen.endings().empty(); }, kTimeoutMs));
    timer.stop();

    const std::vector<WorkerEvent> endings = seen.endings();
    ASSERT_EQ(endings[0].kind, WorkerEvent::LoadResults);
    EXPECT_GT(ticksAtResult, 0) << "the main thread was held while the job ran";
    const LogIntervalArray &records = endings[0].records;
    ASSERT_EQ(records.size(), std::size_t(kRecords));
    EXPECT_EQ(records.back().mObjLmaxA[33], 83.0);
    EXPECT_EQ(records.back().mObjLeqA[0], 50.0);
}

// Releasing a worker from the handler of its own ending event is safe, on the
// main thread as on the worker thread in the middle of the emit.
TEST(WorkerScheduling, ReleasingTheWorkerInItsOwnHandler)
{
    struct Case {
        const char *name;
        Arm job;
        bool onWorkerThread;
    };
    const Case cases[] = {
        {"load result, main thread", Arm::LoadFirstTwo, false},
        {"load result, worker thread", Arm::LoadFirstTwo, true},
        {"recalculation result, main thread", Arm::Recalc, false},
        {"recalculation result, worker thread", Arm::Recalc, true},
        {"error, main thread", Arm::LoadBackwards, false},
        {"error, worker thread", Arm::LoadBackwards, true},
    };
    const IntervalNodeList nodes = numberedNodes(3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IntervalWorkerPtr worker = MakeIntervalWorker();
        IntervalWorker *raw = worker.get();
        QAtomicInt destroyed = 0;
        QAtomicInt endings = 0;
        QObject::connect(raw, &QObject::destroyed, raw, [&destroyed] { destroyed.storeRelease(1); },
                         Qt::DirectConnection);
        QObject context;   // main thread
        const Qt::ConnectionType type = c.onWorkerThread ? Qt::DirectConnection : Qt::QueuedConnection;
        QObject *receiver = c.onWorkerThread ? static_cast<QObject *>(raw) : &context;
        auto release = [&worker, &endings] {
            endings.fetchAndAddOrdered(1);
            worker.reset();
        };
        QObject::connect(
            raw, &IntervalWorker::ThreadLoadResults, receiver,
            [release](const LogIntervalArray &, qint32, qint32) { release(); }, type);
        QObject::connect(
            raw, &IntervalWorker::ThreadRecalcResults, receiver,
            [release](const LogIntervalArray &, const CumulativeResults &) { release(); }, type);
        QObject::connect(
            raw, &IntervalWorker::ThreadError, receiver, [release](qint32, const QString &, qint16) { release(); },
            type);
        arm(*raw, c.job, nodes);
        EXPECT_TRUE(QTest::qWaitFor([&destroyed] { return destroyed.loadAcquire() == 1; }, kTimeoutMs));
        drainWorker();
        EXPECT_EQ(endings.loadAcquire(), 1);
    }
}

// A successful load leaves the worker ready for a new job: a client that learns
// of the result in its handler and asks for the next range at once must get it,
// however late the worker thread gets back from raising the event.
TEST(WorkerScheduling, NewJobFromTheResultHandlerIsAccepted)
{
    const IntervalNodeList nodes = numberedNodes(3);
    IntervalWorkerPtr worker = MakeIntervalWorker();
    WorkerEvents seen;
    seen.watch(worker.get());
    QSemaphore handled;
    QObject context;   // main thread
    bool asked = false;
    // First the client's own handler (queued to the main thread) ...
    QObject::connect(worker.get(), &IntervalWorker::ThreadLoadResults, &context,
                     [&](const LogIntervalArray &, qint32 iFr, qint32) {
                         if (iFr == 1 && !asked) {
                             asked = true;
                             worker->LoadIntervals(nodes, 0, false, 3, 3);
                             handled.release();
                         }
                     });
    // ... then a slot on the worker thread that is slow to return from the event.
    QObject::connect(
        worker.get(), &IntervalWorker::ThreadLoadResults, worker.get(),
        [&handled](const LogIntervalArray &, qint32 iFr, qint32) {
            if (iFr == 1)
                handled.tryAcquire(1, kTimeoutMs);
        },
        Qt::DirectConnection);

    worker->LoadIntervals(nodes, 0, false, 1, 2);
    ASSERT_TRUE(seen.waitForEndings(1));
    ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked; }, kTimeoutMs));
    drainWorker();

    const std::vector<WorkerEvent> endings = seen.endings();
    ASSERT_EQ(endings.size(), 2u) << "the call made in the result handler was dropped";
    EXPECT_EQ(endings[1].kind, WorkerEvent::LoadResults);
    EXPECT_EQ(endings[1].iFr, 3);
    EXPECT_EQ(asThread(worker)->state(), clsThread::State::Idle);
}
