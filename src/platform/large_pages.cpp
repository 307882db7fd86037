// SPDX-License-Identifier: MIT
#include "platform/large_pages.h"

#include <cstdlib>  // says whether this is glibc

#if defined(__linux__) && defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void UseLargePages() {
    constexpr size_t kMiB = size_t{1} << 20;
    constexpr size_t kHugePage = 2 * kMiB;
    // Every thread allocates from the main heap: the decoders' pictures land there too.
    mallopt(M_ARENA_MAX, 1);
    // Pictures and file buffers stay in the heap instead of mmaps of their own, which would
    // fault in afresh each time and go back to the kernel on free.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(64 * kMiB));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(128 * kMiB));
    // The heap grows now by enough for the start, so that one advice covers it.
    mallopt(M_TOP_PAD, static_cast<int>(64 * kMiB));
    void* probe = std::malloc(kHugePage);
    const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1);
    if (top > from) madvise(reinterpret_cast<void*>(from), top - from, MADV_HUGEPAGE);
    std::free(probe);
}
#else
void UseLargePages() {}
#endif
