// Work of a command run away from the main thread while the main thread's
// events keep running, and large objects let go of on the release thread.

#include "AppError.h"
#include "BackgroundRelease.h"
#include "OffMainThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

namespace {

// Work that takes longer than the quiet wait lets the main thread's timers fire
// meanwhile (the window paints); its result and its failure reach the caller.
TEST(OffMainThread, TimersFireWhileLongWorkRuns)
{
    QThread *const main = QThread::currentThread();
    std::atomic<bool> ticked{false};
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&ticked] { ticked = true; });
    timer.start();
    const int result = RunOffMainThread(std::function<int()>([&] {
        EXPECT_NE(QThread::currentThread(), main);
        // Until the main thread's timer has fired (at most ten seconds).
        const QDeadlineTimer deadline(10000);
        while (!ticked && !deadline.hasExpired())
            QThread::msleep(1);
        return 42;
    }));
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(ticked) << "the main thread's events did not run while the work ran";

    // Short work is waited for with no event run at all.
    ticked = false;
    RunOffMainThread([] {});
    EXPECT_FALSE(ticked);

    try {
        RunOffMainThread([] {
            QThread::msleep(kOffMainThreadQuietWaitMs + 20);
            throw AppError(ErrOverflow);
        });
        ADD_FAILURE() << "the failure was lost";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrOverflow);
    }
}

// Under a gate only the outermost wait takes the user's input: work started from
// inside it (a save asked for while a file opens) is one step again, and what the
// user does meanwhile waits until it has ended.
TEST(OffMainThread, OnlyTheOutermostGatedWaitTakesInput)
{
    const auto waitTakesInput = [](const std::function<void()> &inside) {
        std::atomic<bool> seen{false};
        bool takes = false;
        QTimer::singleShot(0, [&] {
            takes = OffMainThreadWaitTakesInput();
            if (inside)
                inside();
            seen = true;
        });
        RunOffMainThread([&seen] {
            const QDeadlineTimer deadline(10000);
            while (!seen && !deadline.hasExpired())
                QThread::msleep(1);
        });
        return takes;
    };
    EXPECT_FALSE(waitTakesInput({})) << "no gate: input waits";
    const OffMainThreadInputGate gate;
    bool nestedTakes = true;
    EXPECT_TRUE(waitTakesInput([&] { nestedTakes = waitTakesInput({}); }));
    EXPECT_FALSE(nestedTakes) << "work started inside the gated wait let the input through";
}

// An object handed over is destroyed on the release thread, not the caller's.
TEST(BackgroundRelease, ObjectsGoOnTheReleaseThread)
{
    struct Marker {
        std::shared_ptr<std::atomic<QThread *>> freedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        ~Marker()
        {
            if (freedOn)
                *freedOn = QThread::currentThread();
        }
        Marker() = default;
        Marker(Marker &&other) noexcept : freedOn(std::move(other.freedOn)) {}
    };
    Marker marker;
    const auto freedOn = marker.freedOn;
    ReleaseInBackground(std::move(marker));
    WaitForBackgroundReleases();
    ASSERT_NE(freedOn->load(), nullptr);
    EXPECT_NE(freedOn->load(), QThread::currentThread());
}

} // namespace
