#pragma once
// Blocks of memory straight from the kernel, for stores that manage their own space.

#include <cstddef>

namespace qv::platform {

// `bytes` of zeroed, readable and writable memory starting at a multiple of `alignment` (a power
// of two); nullptr when the kernel has none to give.
void* map_aligned_pages(std::size_t bytes, std::size_t alignment);
// Faults in every page of [data, data + bytes) now, so that the thread that later fills the block
// does not pay for the kernel zeroing its pages. Nothing in the block changes.
void populate_pages(void* data, std::size_t bytes);
// Gives back a block from map_aligned_pages with the same size.
void unmap_pages(void* data, std::size_t bytes);

}  // namespace qv::platform
