#pragma once
// Two copies of the program as two processes of their own, made by fork: each
// makes its change, both wait for the word, and both save at the same moment;
// each copy's end is waited for within a bound.
//
// Fork copies only the calling thread: a lock another thread held would stay
// held in the copy. So the tests that fork run in a fresh process of their test
// program, which has no other thread, started by RunForkingTests.

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <sys/types.h>

namespace forkedcopies {

// Set in the fresh process the forking tests run in.
inline const char *const kForkingChild = "CORVEX_TWO_COPIES_CHILD";

// What the copies and the test share: the copies wait for the word to save, and
// a copy that fails says why. `outcome` is the copies' own to fill.
struct Shared {
    std::atomic<int> ready;
    std::atomic<int> go;
    char failure[2][512];
    std::atomic<int> outcome[2];
};

// Shared memory for the copies (null when it cannot be had); unmapped by
// releaseShared.
Shared *makeShared();
void releaseShared(Shared *shared);

// Starts a copy that makes its change, says it is ready, waits for the word (at
// most a minute) and saves; it ends with 0 when the save went through, else
// with the error it raised in its `failure`. On `ownThread` the change and the
// save run on a thread the copy starts, not on the one fork copied: work that
// would wait with events running there (which would share the wake-ups of the
// parent's event loop with the other copy) runs in place.
pid_t startCopy(Shared *shared, int copy, const std::function<void()> &change, const std::function<void()> &save,
                bool ownThread = false);

// Waits for a copy for at most `limit`; false (the copy killed) when it did not
// end by then, or did not end well.
bool copyEndedWell(pid_t pid, std::chrono::seconds limit);

// Waits until both copies are ready (at most a minute); false when they are not.
bool bothReady(const Shared *shared);

// What one copy does: its change, then, at the word, its save.
struct CopyWork {
    std::function<void()> change;
    std::function<void()> save;
};

// Starts both copies, gives the word once both have made their change, and
// waits for both saves (each bounded).
void saveBothAtOnce(Shared *shared, const CopyWork (&work)[2], bool ownThread = false);

// Runs the tests matching `filter` in a fresh process of this test program, with
// kForkingChild set, and expects `tests` of them to pass there.
void RunForkingTests(const QString &filter, int tests);

} // namespace forkedcopies
