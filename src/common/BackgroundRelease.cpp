#include "BackgroundRelease.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

namespace {

QMutex gPoolMutex;
QThreadPool *gPool = nullptr;

void stopAtExit()
{
    QThreadPool *pool = nullptr;
    {
        QMutexLocker lock(&gPoolMutex);
        pool = gPool;
        gPool = nullptr;
    }
    if (pool) {
        pool->waitForDone();
        delete pool;
    }
}

QThreadPool *pool()
{
    QMutexLocker lock(&gPoolMutex);
    if (!gPool) {
        // One thread: releases are seldom, and each mostly waits on the system.
        gPool = new QThreadPool;
        gPool->setMaxThreadCount(1);
        gPool->setObjectName(QStringLiteral("BackgroundRelease"));
        qAddPostRoutine(stopAtExit);
    }
    return gPool;
}

} // namespace

void detail::ReleaseLater(std::function<void()> release)
{
    pool()->start(std::move(release));
}

void WaitForBackgroundReleases()
{
    QThreadPool *running = nullptr;
    {
        QMutexLocker lock(&gPoolMutex);
        running = gPool;
    }
    if (running)
        running->waitForDone();
}
