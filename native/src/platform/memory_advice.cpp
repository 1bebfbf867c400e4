/*
 * Gives the kernel and the allocator hints about memory, ignoring the results because no caller
 * depends on them.
 */
#include "platform/memory_advice.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace qv::platform {

void advise_huge_pages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The last test keeps begin + bytes from wrapping around.
    if (data == nullptr || bytes < kHugePage || begin > UINTPTR_MAX - bytes) return;
    // Rounding the start up and the end down leaves neighbouring memory alone: 5 MiB starting at 3
    // MiB gives 4 to 8 MiB.
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last <= first) return;
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void release_free_heap() {
#if defined(__GLIBC__)
    (void)::malloc_trim(0);
#endif
}

}  // namespace qv::platform
