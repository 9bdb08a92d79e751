#pragma once
// Memory for the few very large things the program holds (a long log's parsed
// data file, its records): taken in huge pages where the system offers them.
// Every page of fresh memory costs the system a fault when it is first touched
// and a step to free; a million-interval log touches gigabytes, and in 4 KB
// pages those faults take seconds (tens of seconds on a virtual machine), during
// which the other threads of the program, the window's among them, wait on the
// same memory map. In 2 MB pages there are five hundred times fewer of them, and
// such a block is given back at once.

#include <algorithm>
#include <cstddef>
#include <vector>

// Blocks smaller than this gain nothing from huge pages.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(4) << 20;

// Asks for huge pages in the whole 2 MB pages of [data, data + bytes), memory
// not yet touched. Nothing where the system has none; a hint, never a failure.
void AdviseHugePages(void *data, std::size_t bytes);

// A block of `bytes` (a multiple of 2 MB best) of its own, in huge pages where
// offered; nullptr when there is no memory for it. Freed with FreeLargeBlock.
void *TakeLargeBlock(std::size_t bytes);
void FreeLargeBlock(void *block, std::size_t bytes);

// Makes room for `count` elements, in huge pages when they are many, before the
// elements are made (which touches the room).
template <typename T>
void ReserveLarge(std::vector<T> &v, std::size_t count)
{
    const bool fresh = v.capacity() < count;
    v.reserve(count);
    if (fresh && v.capacity() * sizeof(T) >= kLargeBlockBytes && v.empty())
        AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

// Makes `count` elements in the empty `v` a stretch of `stretch` at a time,
// asking `stop` before each: false, with the stretches made so far, when it said
// to stop. Touching a hundred megabytes of fresh memory takes long enough (half
// a second and more on a busy machine) that the work making it must be able to
// stop meanwhile.
template <typename T, typename Stop>
bool MakeLarge(std::vector<T> &v, std::size_t count, Stop &&stop, std::size_t stretch = 4096)
{
    ReserveLarge(v, count);
    while (v.size() < count) {
        if (stop())
            return false;
        v.resize(std::min(count, v.size() + std::max<std::size_t>(stretch, 1)));
    }
    return true;
}
