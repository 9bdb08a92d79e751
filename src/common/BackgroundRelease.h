#pragma once
// Letting go of large objects away from the main thread. Freeing a parsed data
// file of a long log, or a log's old records, gives hundreds of megabytes back to
// the system, which takes long enough to hold up the window; handed here, the
// last reference is dropped on a thread of its own instead. The object must be
// safe to destroy on another thread (no QObject, nothing a thread owns).

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace detail {
void ReleaseLater(std::function<void()> release);
}

// Takes the object over (moved in) and destroys it on the release thread.
template <typename T>
void ReleaseInBackground(T &&object)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(object));
    detail::ReleaseLater([held = std::move(held)]() mutable { held.reset(); });
}

// Waits until everything handed over so far has been released (tests, and the
// end of the program, which runs this itself).
void WaitForBackgroundReleases();

// Gives the pages of a large block of memory back to the system a stretch at a
// time; what the block held is lost (it reads as zeros). Freeing a block of
// hundreds of megabytes at once holds the process's memory map for as long as the
// system takes to free its pages, and every other thread that touches new memory
// meanwhile (the window's, drawing) waits; given back first, the block is freed
// in a moment. Only for a block its caller alone holds and is about to free.
void GiveBackPages(void *data, std::size_t bytes);
