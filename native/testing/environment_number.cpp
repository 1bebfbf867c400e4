/*
 * Parses a variable strictly as an unsigned 64-bit number, accepting it only if the whole text was
 * consumed.
 */
#include "testing/environment_number.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace qv::testing {

std::optional<std::uint64_t> environment_number(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return std::nullopt;
    std::uint64_t value = 0;
    const char* end = raw + std::char_traits<char>::length(raw);
    auto [ptr, ec] = std::from_chars(raw, end, value);
    // "200ms" stops at the m and gives nothing, as do empty text, a sign and overflow.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace qv::testing
