/*
 * Records each job call in one static list shared by all fake workers and keeps a second static
 * list of every fake created, without doing any of the work. The constructor raises a count of
 * live fakes and the destructor lowers it. A test reads calls() or callsOf(), then answers through
 * the emit methods, which raise the worker's signals at once. answerRecalcLater raises the same
 * answer from a timer instead. factory() and failingFactory() are what the program is given to
 * make its workers.
 */
#include "FakeIntervalWorker.h"

#include <QTimer>

namespace {
// Fakes constructed minus fakes destroyed; reset() leaves it alone, so it still counts workers a
// test's owners never released.
int gAlive = 0;
}

FakeIntervalWorker::FakeIntervalWorker(QObject *parent) : IntervalWorker(parent)
{
    ++gAlive;
    // A QPointer turns null when the worker is deleted, so a test can see which workers their
    // owners let go of.
    created().emplace_back(this);
}

FakeIntervalWorker::~FakeIntervalWorker()
{
    --gAlive;
}

void FakeIntervalWorker::LoadIntervals(const IntervalNodeList &objIntervalNodes, qint16 iMode, bool bChannelBOn,
                                       qint32 iFr, qint32 iTo, const LocaleSeparators &separators,
                                       const BandShifts &takeBack)
{
    Call call;
    // A raw pointer: it stays in the list after the worker is deleted, and created() tells whether
    // it is still there.
    call.worker = this;
    call.job = Job::LoadIntervals;
    call.nodes = objIntervalNodes;
    call.iMode = iMode;
    call.bChannelBOn = bChannelBOn;
    call.iFr = iFr;
    call.iTo = iTo;
    call.separators = separators;
    call.takeBack = takeBack;
    calls().push_back(std::move(call));
}

void FakeIntervalWorker::LoadIntervalsOld(const QString &sFirstInterval, const QString &sMoreIntervals, qint16 iMode,
                                          bool bChannelBOn, const LocaleSeparators &separators)
{
    Call call;
    call.worker = this;
    call.job = Job::LoadIntervalsOld;
    call.firstInterval = sFirstInterval;
    call.moreIntervals = sMoreIntervals;
    call.iMode = iMode;
    call.bChannelBOn = bChannelBOn;
    call.separators = separators;
    calls().push_back(std::move(call));
}

void FakeIntervalWorker::RecalcIntervals(RecalcRequest request)
{
    Call call;
    call.worker = this;
    call.job = Job::RecalcIntervals;
    call.recalc = request;
    calls().push_back(std::move(call));
}

void FakeIntervalWorker::emitLoadProgress(qint32 counter, float percent)
{
    emit ThreadLoadProgress(counter, percent);
}

void FakeIntervalWorker::emitLoadResults(const LogIntervalArray &intervals, qint32 iFr, qint32 iTo)
{
    emit ThreadLoadResults(intervals, iFr, iTo);
}

void FakeIntervalWorker::emitRecalcResults(const LogIntervalArray &intervals, const CumulativeResults &cumulative)
{
    emit ThreadRecalcResults(intervals, cumulative);
}

void FakeIntervalWorker::emitError(qint32 errNo, const QString &description, qint16 line)
{
    emit ThreadError(errNo, description, line);
}

std::vector<FakeIntervalWorker::Call> &FakeIntervalWorker::calls()
{
    // Made on first use and shared by every fake; it is kept across tests until reset().
    static std::vector<Call> list;
    return list;
}

std::vector<FakeIntervalWorker::Call> FakeIntervalWorker::callsOf(Job job)
{
    std::vector<Call> result;
    for (const Call &call : calls())
        if (call.job == job)
            result.push_back(call);
    return result;
}

std::vector<QPointer<FakeIntervalWorker>> &FakeIntervalWorker::created()
{
    static std::vector<QPointer<FakeIntervalWorker>> list;
    return list;
}

int FakeIntervalWorker::alive()
{
    return gAlive;
}

void FakeIntervalWorker::reset()
{
    calls().clear();
    created().clear();
}

IntervalWorkerFactory FakeIntervalWorker::factory()
{
    // Each call of the factory makes a new worker with no parent, held by the returned pointer.
    return [] { return IntervalWorkerPtr(new FakeIntervalWorker); };
}

IntervalWorkerFactory FakeIntervalWorker::failingFactory()
{
    // An empty pointer: the caller gets no worker at all.
    return [] { return IntervalWorkerPtr(); };
}

void FakeIntervalWorker::answerRecalcLater(const Call &call, int delayMs, const CumulativeResults &cumulative)
{
    // call.worker is the timer's context, so Qt drops the answer when the worker is destroyed
    // first. The records are taken with copy() now, when the answer is scheduled, not when the
    // timer fires.
    QTimer::singleShot(delayMs, call.worker,
                       [worker = call.worker, records = call.recalc.PrevLogIntervals.copy(), cumulative] {
                           worker->emitRecalcResults(records, cumulative);
                       });
}
