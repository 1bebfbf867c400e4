#pragma once
// Counters, sizes and times of the capture path saturate instead of wrapping.

#include <chrono>
#include <cstdint>
#include <limits>

namespace qv::base {

inline constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > kU64Max - b ? kU64Max : a + b;
}

constexpr std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

constexpr std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kU64Max / b ? kU64Max : a * b;
}

// `from` plus `ms` milliseconds, or the clock's last instant when the sum does not fit: a
// nanosecond clock ends about 292 years on, well inside what a u64 of milliseconds can ask.
template <class TimePoint>
TimePoint sat_after_ms(TimePoint from, std::uint64_t ms) {
    using Duration = typename TimePoint::duration;
    const Duration left = from.time_since_epoch() < Duration::zero() ? Duration::max() : TimePoint::max() - from;
    const auto left_ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
    if (ms > static_cast<std::uint64_t>(left_ms)) return TimePoint::max();
    return from + std::chrono::duration_cast<Duration>(std::chrono::milliseconds(static_cast<std::int64_t>(ms)));
}

}  // namespace qv::base