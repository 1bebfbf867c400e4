#pragma once
// Whole numbers in text as the converter and the VCD reader read them: an optional sign, ASCII digits only, and
// one of four fixed reasons when that fails. Exact femtosecond times need 128 bits.

#include "base/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::base {

using u128 = unsigned __int128;

inline constexpr std::string_view kEmptyInteger = "cannot parse integer from empty string";
inline constexpr std::string_view kInvalidDigit = "invalid digit found in string";
inline constexpr std::string_view kIntegerTooLarge = "number too large to fit in target type";
inline constexpr std::string_view kIntegerTooSmall = "number too small to fit in target type";

// An optional '+', then digits.
Result<u128, std::string> parse_u128(std::string_view text);
// An optional '+' or '-', then digits, within [min, max].
Result<std::int64_t, std::string> parse_signed(std::string_view text, std::int64_t min, std::int64_t max);

// Overflow-checked arithmetic: false when the result does not fit.
bool multiply_u128(u128 a, u128 b, u128& out);
// 10^n for n in 0..38.
u128 power_of_ten(int n);

std::string u128_text(u128 value);

// Eight upper-case hexadecimal digits, as IDCODEs and memory words are shown.
std::string upper_hex8(std::uint32_t value);

}  // namespace qv::base
