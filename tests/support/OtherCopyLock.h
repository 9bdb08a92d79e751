#pragma once
// Another copy of the program in the middle of saving a file, holding the lock
// that saves of it take ("<file>.lock", made by SaveLock as the other copy's
// save makes it) until the test lets it go: a copy stopped with Ctrl+Z while it
// saves, as far as this copy can tell. It holds the lock from a thread
// of its own, so a save on the main thread that waited for it without a limit
// would not hang the test: the lock is let go by itself after `safety`.

#include "AppError.h"
#include "SaveLock.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class OtherCopyLock {
public:
    explicit OtherCopyLock(const QString &file, std::chrono::milliseconds safety = std::chrono::seconds(30))
        : mThread([this, file, safety] { hold(file, safety); })
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mState != State::Taking; });
    }
    ~OtherCopyLock()
    {
        release();
        mThread.join();
    }
    OtherCopyLock(const OtherCopyLock &) = delete;
    OtherCopyLock &operator=(const OtherCopyLock &) = delete;

    // Whether the lock was taken (it was free when asked for).
    bool taken()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mState != State::NotTaken;
    }
    // Whether it is held still: not let go by release(), nor by the safety.
    bool held()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mState == State::Held;
    }
    // Lets the lock go once `whileHeld` (what the other copy's save writes) has
    // run on the holding thread; returns once it is gone.
    void release(std::function<void()> whileHeld = {})
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mState != State::Held)
            return;
        mWhileHeld = std::move(whileHeld);
        mRelease = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mState != State::Held; });
    }
    // Lets the lock go on the holding thread after `delay`, with `whileHeld`
    // run first, without waiting here: for a save that waits on this thread.
    void releaseAfter(std::chrono::milliseconds delay, std::function<void()> whileHeld = {})
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mWhileHeld = std::move(whileHeld);
        mReleaseAt = std::chrono::steady_clock::now() + delay;
        mChanged.notify_all();
    }

private:
    enum class State { Taking, NotTaken, Held, Released };

    void hold(const QString &saved, std::chrono::milliseconds safety)
    {
        // A copy saving there has its folder.
        QDir().mkpath(QFileInfo(saved).absolutePath());
        SaveLock file(saved);
        bool taken = false;
        try {
            taken = file.tryTake();
        } catch (const AppError &) {
        }
        std::unique_lock<std::mutex> lock(mMutex);
        mState = taken ? State::Held : State::NotTaken;
        mChanged.notify_all();
        if (!taken)
            return;
        mReleaseAt = std::chrono::steady_clock::now() + safety;
        while (!mRelease && std::chrono::steady_clock::now() < mReleaseAt)
            mChanged.wait_until(lock, mReleaseAt);
        if (mWhileHeld)
            mWhileHeld();
        file.release();
        mState = State::Released;
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    State mState = State::Taking;
    bool mRelease = false;
    std::chrono::steady_clock::time_point mReleaseAt;
    std::function<void()> mWhileHeld;
    std::thread mThread;
};
