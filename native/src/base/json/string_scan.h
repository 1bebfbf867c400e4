#pragma once
// Finds where a JSON string's plain run stops, eight bytes at a time: recordings hold strings of
// hundreds of pin states, and a byte-at-a-time search was most of their parsing.

#include <bit>
#include <cstdint>
#include <cstring>

namespace qv::base::json {

namespace string_scan_detail {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// A high bit in each byte of `v` below `limit` (limit <= 0x80); bytes above the lowest such byte
// may be marked wrongly, so only the lowest mark is exact.
constexpr std::uint64_t bytes_below(std::uint64_t v, std::uint8_t limit) { return (v - kOnes * limit) & ~v & kHighs; }
constexpr std::uint64_t bytes_equal(std::uint64_t v, char c) {
    return bytes_below(v ^ (kOnes * static_cast<std::uint8_t>(c)), 1);
}

}  // namespace string_scan_detail

// The first of [p, end) that is a quote or a backslash, or (with `controls`) a control character
// below 0x20; `end` when there is none.
inline const char* find_string_stop(const char* p, const char* end, bool controls) {
    using namespace string_scan_detail;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            std::uint64_t marks = bytes_equal(v, '"') | bytes_equal(v, '\\');
            if (controls) marks |= bytes_below(v, 0x20);
            // Each mask's lowest mark is exact, so the lowest of their union is.
            if (marks) return p + std::countr_zero(marks) / 8;
        }
    }
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || (controls && c < 0x20)) return p;
    }
    return end;
}

}  // namespace qv::base::json
