#pragma once
// Long work of a command (parsing a data file of a million intervals takes
// seconds) run on a thread of its own while the main thread waits for it with
// its events running, so the windows keep painting and timers keep firing. The
// user's input (mouse, keys) waits until the work is done: the command is still
// one step for the user, as it was when it held the main thread.
//
// The work must not touch what the main thread owns, nor anything events handled
// meanwhile may change. What it throws is thrown again on the caller's thread.

#include <exception>
#include <functional>
#include <optional>
#include <utility>

// Work that ends within this time is simply waited for, without events running.
inline constexpr int kOffMainThreadQuietWaitMs = 50;

void RunOffMainThread(const std::function<void()> &work);

// While one lives (on the main thread), the waits let the user's input run too:
// its maker keeps the input from the windows itself, but for what it lets
// through (a request to quit, and the questions that asks).
class OffMainThreadInputGate {
public:
    OffMainThreadInputGate();
    ~OffMainThreadInputGate();
    OffMainThreadInputGate(const OffMainThreadInputGate &) = delete;
    OffMainThreadInputGate &operator=(const OffMainThreadInputGate &) = delete;
    static bool Active();
};

// Whether the wait under way on the main thread lets the user's input through:
// only the outermost, while a gate lives. Work started from inside it (a save the
// quitting questions ask for while a file opens) holds the input back again.
bool OffMainThreadWaitTakesInput();

// For tests: runs on the work's thread before the work itself (none when empty),
// so a test can hold the work until its own events have run.
void SetOffMainThreadWorkHook(std::function<void()> hook);

template <typename T>
T RunOffMainThread(const std::function<T()> &work)
{
    std::optional<T> result;
    RunOffMainThread(std::function<void()>([&] { result.emplace(work()); }));
    return std::move(*result);
}
