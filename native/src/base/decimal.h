#pragma once
// Unsigned decimal numbers in text: an optional leading '+', then ASCII digits and nothing else
// (no '-', no blanks, no other signs), refused when the value passes the caller's limit.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "base/result.h"

namespace qv::base {

enum class DecimalError : std::uint8_t {
    Empty,      // no text at all
    NotADigit,  // a character other than a digit (a lone '+' included)
    TooLarge,   // the value passes the limit
};

// One fixed sentence per error.
std::string_view decimal_error_text(DecimalError error);

// Read left to right: whichever problem comes first is the one reported.
Result<std::uint64_t, DecimalError> parse_decimal(std::string_view text,
                                                  std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

// The value, or nothing whatever the error.
std::optional<std::uint64_t> decimal_value(std::string_view text,
                                           std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

// The same without the '+': only ASCII digits, as version numbers and grammar tokens are written.
Result<std::uint64_t, DecimalError> parse_digits(std::string_view text,
                                                 std::uint64_t max = std::numeric_limits<std::uint64_t>::max());
std::optional<std::uint64_t> digits_value(std::string_view text,
                                          std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

}  // namespace qv::base
