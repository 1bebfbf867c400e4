#pragma once
// FNV-1a, 32 bits: a small stable hash for short keys (never for anything an attacker chooses to
// collide).

#include <cstdint>
#include <string_view>

namespace qv::base {

constexpr std::uint32_t fnv1a_32(std::string_view bytes) {
    std::uint32_t hash = 0x811C9DC5u;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

}  // namespace qv::base
