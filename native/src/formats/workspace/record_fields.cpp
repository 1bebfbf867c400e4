/*
 * Makes the readers for single JSON numbers that go into a signed 32-bit integer or a double. Each
 * factory returns a ScalarReader whose function holds the target pointer, so the target must
 * outlive the reader. The function either stores the value and returns true, or fills in the
 * error, leaves the target untouched and returns false.
 */
#include "formats/workspace/record_fields.h"

#include <charconv>
#include <system_error>
#include <limits>

namespace qv::formats::workspace {

using base::json::Event;
using base::json::EventKind;

std::unique_ptr<base::json::ValueReader> read_i32(std::int32_t* out) {
    return std::make_unique<base::json::ScalarReader>([out](const Event& event, std::string& error) {
        constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
        constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
        // The limit is compared as a 64-bit unsigned value, before narrowing, so a large number
        // cannot wrap into range: 2147483647 is stored and 2147483648 is refused.
        if (event.kind == EventKind::Unsigned && event.unsigned_number <= static_cast<std::uint64_t>(kMax)) {
            *out = static_cast<std::int32_t>(event.unsigned_number);
            return true;
        }
        if (event.kind == EventKind::Integer && event.integer >= kMin && event.integer <= kMax) {
            *out = static_cast<std::int32_t>(event.integer);
            return true;
        }
        // Out-of-range integers end here along with every other kind of event, Float included,
        // whatever its value.
        error = base::json::invalid_type(event, "i32");
        return false;
    });
}

std::unique_ptr<base::json::ValueReader> read_f64(double* out) {
    return std::make_unique<base::json::ScalarReader>([out](const Event& event, std::string& error) {
        switch (event.kind) {
            case EventKind::Unsigned: *out = static_cast<double>(event.unsigned_number); return true;
            // An integer has no negative zero, so a zero arriving as the signed kind is stored as
            // -0.0 to keep its sign.
            case EventKind::Integer: *out = event.integer == 0 ? -0.0 : static_cast<double>(event.integer); return true;
            case EventKind::Float: {
                // The text as written; a value beyond the double range reads as infinity, which the
                // loader replaces like any other time per division that is not positive and finite.
                const std::string_view text = event.text;
                double value = 0.0;
                const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
                if (ec == std::errc::result_out_of_range) {
                    // from_chars reports the same error for too large and too small and leaves
                    // value unset, so the exponent's sign in the text decides: 1e-400 becomes 0.0,
                    // and -1e400 becomes infinity, then is negated below.
                    const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
                    const bool negative = !text.empty() && text.front() == '-';
                    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
                    if (negative) value = -value;
                } else if (ec != std::errc{} || end != text.data() + text.size()) {
                    // Text that does not parse, or parses only in part, is refused instead of
                    // keeping the leading number.
                    error = base::json::invalid_type(event, "f64");
                    return false;
                }
                *out = value;
                return true;
            }
            default:
                error = base::json::invalid_type(event, "f64");
                return false;
        }
    });
}

}  // namespace qv::formats::workspace
