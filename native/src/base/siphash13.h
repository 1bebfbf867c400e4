#pragma once
// SipHash-1-3 (one compression round, three finalisation rounds), 64-bit output.

#include <cstdint>
#include <span>

namespace qv::base {

std::uint64_t siphash13(std::span<const std::uint8_t> data, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace qv::base