#include "WorkerThread.h"

#include "clsThread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace {

QMutex gThreadMutex;
QThread *gThread = nullptr;

void stopAtExit()
{
    StopIntervalWorkerThread();
}

} // namespace

QThread *IntervalWorkerThread()
{
    QMutexLocker lock(&gThreadMutex);
    if (!gThread) {
        gThread = new QThread;
        gThread->setObjectName(QStringLiteral("IntervalWorker"));
        gThread->start();
        qAddPostRoutine(stopAtExit);
    }
    return gThread;
}

void StopIntervalWorkerThread()
{
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&gThreadMutex);
        thread = gThread;
        gThread = nullptr;
    }
    if (!thread)
        return;
    // Every job, running or queued, sees the request and ends at its next record
    // without an event, so the thread stops at once whatever is queued.
    thread->requestInterruption();
    thread->quit();
    thread->wait();
    delete thread;
}

IntervalWorkerPtr MakeIntervalWorker()
{
    auto *worker = new clsThread;
    worker->moveToThread(IntervalWorkerThread());
    return IntervalWorkerPtr(worker);
}

void InstallIntervalWorker()
{
    SetIntervalWorkerFactory(&MakeIntervalWorker);
}
