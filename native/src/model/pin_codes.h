#pragma once
// The per-pin code bytes of a retained sample and where they are kept. A capture keeps
// hundreds of thousands of samples, each with its own few hundred bytes, made by one thread
// and mostly freed in the order they were made (rolled over or written to the disk cache).
// Such bytes can come from a pool of large blocks instead of one heap allocation each: a
// vector made with `pooled_pin_codes()` takes its storage from the pool, any other from the
// heap. Copies always start on the heap, so a short-lived copy never holds a pool block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace qv::model {

// `bytes` of storage from the calling thread's pool block (or, when the pool has none to give or
// the request is large, from the heap, marked so that free_pooled_pin_code_bytes knows).
void* allocate_pooled_pin_code_bytes(std::size_t bytes);
// Frees storage from allocate_pooled_pin_code_bytes, whichever thread made it.
void free_pooled_pin_code_bytes(void* data) noexcept;
// Pool blocks currently mapped, in use or kept for reuse; for tests and benchmarks.
std::size_t pin_code_pool_blocks();
// Pool blocks mapped since the process started, each one's pages zeroed by the kernel; for tests
// and benchmarks.
std::size_t pin_code_pool_blocks_mapped_ever();

template <typename T>
class PinCodeAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    // Pooled and heap storage are freed differently: the storage moves with its allocator.
    using is_always_equal = std::false_type;

    PinCodeAllocator() noexcept = default;
    explicit PinCodeAllocator(bool pooled) noexcept : pooled_(pooled) {}
    template <typename U>
    PinCodeAllocator(const PinCodeAllocator<U>& other) noexcept : pooled_(other.pooled()) {}

    T* allocate(std::size_t n) {
        if (!pooled_) return std::allocator<T>().allocate(n);
        return static_cast<T*>(allocate_pooled_pin_code_bytes(n * sizeof(T)));
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (pooled_)
            free_pooled_pin_code_bytes(data);
        else
            std::allocator<T>().deallocate(data, n);
    }
    PinCodeAllocator select_on_container_copy_construction() const noexcept { return PinCodeAllocator(); }
    bool pooled() const noexcept { return pooled_; }

    template <typename U>
    friend bool operator==(const PinCodeAllocator& a, const PinCodeAllocator<U>& b) noexcept {
        return a.pooled() == b.pooled();
    }

private:
    bool pooled_ = false;
};

using PinCodes = std::vector<std::uint8_t, PinCodeAllocator<std::uint8_t>>;

// An empty vector whose storage, once it grows, comes from the pool.
inline PinCodes pooled_pin_codes() { return PinCodes(PinCodeAllocator<std::uint8_t>(true)); }

// Sets `codes` to `bytes` with one block copy: std::vector copies element by element when its
// allocator is not the standard one, which costs a capture's hot paths several times more.
inline void copy_pin_codes(PinCodes& codes, std::span<const std::uint8_t> bytes) {
    codes.resize(bytes.size());
    if (!bytes.empty()) std::memcpy(codes.data(), bytes.data(), bytes.size());
}

inline PinCodes to_pin_codes(const std::vector<std::uint8_t>& bytes) { return PinCodes(bytes.begin(), bytes.end()); }
inline std::vector<std::uint8_t> to_byte_vector(const PinCodes& codes) {
    return std::vector<std::uint8_t>(codes.begin(), codes.end());
}

inline bool operator==(const PinCodes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace qv::model
