/*
 * Turns typed text into a number and decides whether a word range starting there may be read.
 * Parsing accepts values up to 64 bits, so the 32-bit limit and the alignment hold only once
 * check_mcu_read_range has returned nothing.
 */
#include "debug/mcu_address.h"

#include <cstdio>
#include <limits>

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/unicode_text.h"

namespace qv::debug {
namespace {

std::optional<std::uint64_t> parse_hex(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = base::hex_digit_value(c);
        // Tested before the shift, which would otherwise push out the top four bits: sixteen F
        // digits still fit, a seventeenth is refused.
        if (digit < 0 || value > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

Result<std::uint64_t, std::string> parse_mcu_address(std::string_view text) {
    const std::string_view trimmed = base::trim_unicode_space(text);
    // Underscores go before the prefix is examined, so "0x2000_0000" reads as 0x20000000.
    std::string compact;
    for (char c : trimmed)
        if (c != '_') compact.push_back(c);
    std::optional<std::uint64_t> value;
    if (compact.size() >= 2 && compact[0] == '0' && (compact[1] == 'x' || compact[1] == 'X')) {
        value = parse_hex(std::string_view(compact).substr(2));
    } else {
        value = base::decimal_value(compact);
    }
    if (!value) return err(std::string(trimmed));
    return *value;
}

std::optional<std::string> check_mcu_read_range(std::uint64_t address, std::uint64_t count) {
    if (address % 4 != 0) return "Address " + mcu_hex32(address) + " is not word aligned.";
    // Bounding the count first keeps 4 * count - 1 below from wrapping, at zero as well as at huge
    // values.
    if (count < 1 || count > kMaxMcuReadWords) return "Read 1 to " + std::to_string(kMaxMcuReadWords) + " words at a time.";
    // address + 4 * count - 1 <= 0xFFFFFFFF, without wrapping.
    constexpr std::uint64_t kTop = 0xFFFFFFFFull;
    // The first test protects the subtraction in the second. At 0xFFFFFFFC one word fits (3 > 3 is
    // false) and two do not (7 > 3).
    if (address > kTop || 4 * count - 1 > kTop - address) return std::string("The range goes past the 32-bit address space.");
    return std::nullopt;
}

std::string mcu_hex32(std::uint64_t value) {
    // The longest result is "0x", 16 digits and the terminator, 19 bytes.
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace qv::debug
