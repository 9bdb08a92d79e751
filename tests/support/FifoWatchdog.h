#pragma once
// A named pipe's watchdog for tests of what must never be opened: whenever a
// reader holds (or waits in) the pipe's reading end, its writing end is opened
// and closed again, so a reader blocked in open() goes on with an empty file.
// It counts the releases: a program that never opens the pipe leaves the count
// at 0, and one that does cannot hang the test.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString &path) : mPath(QFile::encodeName(path)), mThread([this] { run(); }) {}
    ~FifoWatchdog()
    {
        mStop = true;
        mThread.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;
    int releases() const { return mReleases; }

private:
    void run()
    {
        while (!mStop) {
            // Succeeds only while a reader holds (or waits in) the reading end.
            const int fd = ::open(mPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++mReleases;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    const QByteArray mPath;
    std::atomic<bool> mStop{false};
    std::atomic<int> mReleases{0};
    std::thread mThread;
};
