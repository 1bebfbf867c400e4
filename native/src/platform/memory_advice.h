#pragma once
// Hints to the kernel about how a block of memory will be used, and freed heap handed back.

#include <cstddef>

namespace qv::platform {

// Asks for huge pages behind the whole 2 MiB pages inside [data, data + bytes), so that filling
// a large, freshly reserved block takes a few page faults instead of one per 4 KiB. A hint only:
// where the kernel declines, or the block is smaller than one huge page, nothing changes.
void advise_huge_pages(const void* data, std::size_t bytes);

// Hands the free pages of the heap back to the system: after many small allocations are freed
// together, the allocator would otherwise keep their pages resident.
void release_free_heap();

}  // namespace qv::platform
