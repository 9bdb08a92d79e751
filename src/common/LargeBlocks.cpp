/*
 * On Linux, large blocks are anonymous mappings cut to start on a 2 MB boundary and marked for
 * huge pages; elsewhere they come from malloc and free. AdviseHugePages only hints, on the whole 2
 * MB pages inside a range. FreeLargeBlock must be given the same byte count the block was taken
 * with, since on Linux it unmaps exactly that length.
 */
#include "LargeBlocks.h"

#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

} // namespace

void AdviseHugePages(void *data, std::size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (!data || bytes < kLargeBlockBytes)
        return;
    // Start rounded up and end rounded down to 2 MB: data at 3 MB with 5 MB gives from 4 MB and to
    // 8 MB, so 4 MB are advised.
    const std::uintptr_t from = (std::uintptr_t(data) + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t to = (std::uintptr_t(data) + bytes) / kHugePage * kHugePage;
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

void *TakeLargeBlock(std::size_t bytes)
{
#ifdef Q_OS_LINUX
    if (bytes == 0)
        return nullptr;
    // Mapped with room to spare, then cut to start on a huge page's boundary.
    const std::size_t mapped = bytes + kHugePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = std::uintptr_t(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    // Head and tail beyond the aligned block are unmapped: raw at 1 MB, bytes 4 MB, mapped 6 MB
    // gives aligned 2 MB, a 1 MB head, end 7 MB, wanted 6 MB and a 1 MB tail.
    if (aligned > start)
        munmap(raw, aligned - start);
    const std::uintptr_t end = start + mapped;
    const std::uintptr_t wanted = aligned + bytes;
    if (end > wanted)
        munmap(reinterpret_cast<void *>(wanted), end - wanted);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void *>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
#else
    return std::malloc(bytes);
#endif
}

void FreeLargeBlock(void *block, std::size_t bytes)
{
    if (!block)
        return;
#ifdef Q_OS_LINUX
    // Unmaps exactly `bytes` from the block, so a different count than was taken leaves pages
    // mapped or unmaps too much.
    munmap(block, bytes);
#else
    Q_UNUSED(bytes);
    std::free(block);
#endif
}
