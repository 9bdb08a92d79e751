#include "BackgroundRelease.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThreadPool>

#include <algorithm>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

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

void GiveBackPages(void *data, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    if (!data || page == 0)
        return;
    // The whole pages inside the block, a stretch at a time: each step holds the
    // memory map only as long as its own pages take.
    constexpr std::uintptr_t kStretch = std::uintptr_t(16) << 20;
    std::uintptr_t from = (std::uintptr_t(data) + page - 1) / page * page;
    const std::uintptr_t to = (std::uintptr_t(data) + bytes) / page * page;
    while (from < to) {
        const std::uintptr_t length = std::min(kStretch, to - from);
        madvise(reinterpret_cast<void *>(from), length, MADV_DONTNEED);
        from += length;
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
