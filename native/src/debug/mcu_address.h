#pragma once
// The checks in front of an MCU memory read: a typed address, and a range of 32-bit words that
// must be aligned, short enough and inside the 32-bit address space.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::debug {

// The most words one read asks for.
inline constexpr std::uint64_t kMaxMcuReadWords = 256;

// Decimal, or hexadecimal after "0x"/"0X"; surrounding white space and underscores are ignored
// and one '+' may lead the digits. The error is the trimmed text (underscores kept), for the
// caller's "Not an address: {text}".
Result<std::uint64_t, std::string> parse_mcu_address(std::string_view text);

// Nothing when `count` words from `address` may be read, else the reason (English only).
std::optional<std::string> check_mcu_read_range(std::uint64_t address, std::uint64_t count);

// "0x" and 8 or more upper-case hexadecimal digits.
std::string mcu_hex32(std::uint64_t value);

}  // namespace qv::debug
