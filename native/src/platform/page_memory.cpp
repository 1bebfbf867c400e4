#include "platform/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace qv::platform {
namespace {

std::size_t page_size() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// munmap works on whole pages: both calls round the size the same way.
std::size_t whole_pages(std::size_t bytes) {
    const std::size_t page = page_size();
    return bytes > SIZE_MAX - page ? 0 : (bytes + page - 1) / page * page;
}

}  // namespace

void* map_aligned_pages(std::size_t bytes, std::size_t alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) return nullptr;
    alignment = std::max(alignment, page_size());
    bytes = whole_pages(bytes);
    if (bytes == 0 || bytes > SIZE_MAX - alignment) return nullptr;
    // Map enough to find an aligned start, then hand the unused head and tail back.
    const std::size_t span = bytes + alignment;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (begin + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
    const std::size_t head = start - begin;
    const std::size_t tail = span - head - bytes;
    if (head) ::munmap(raw, head);
    if (tail) ::munmap(reinterpret_cast<void*>(start + bytes), tail);
    return reinterpret_cast<void*>(start);
}

void populate_pages(void* data, std::size_t bytes) {
    if (!data || bytes == 0) return;
#ifdef MADV_POPULATE_WRITE
    if (::madvise(data, whole_pages(bytes), MADV_POPULATE_WRITE) == 0) return;
#endif
    // Older kernels: one write per page does the same. Reading and writing back each page's first
    // byte keeps whatever the block already holds.
    const std::size_t page = page_size();
    auto* bytes_at = static_cast<volatile unsigned char*>(data);
    for (std::size_t offset = 0; offset < bytes; offset += page) bytes_at[offset] = bytes_at[offset];
}

void unmap_pages(void* data, std::size_t bytes) {
    if (data) ::munmap(data, whole_pages(bytes));
}

}  // namespace qv::platform
