#pragma once
// Counts heap allocations of the whole program (this header replaces the global operator new;
// include it in one benchmark source only).

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<unsigned long long> g_allocations{0};

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
