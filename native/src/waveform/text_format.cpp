/*
 * Produces the waveform view's text from raw values: integers, Bus levels, times, dates and
 * shortened labels. Times arrive as microseconds since the start of the recording, while
 * wall-clock texts come from Unix milliseconds; cursor_wall_clock joins the two through the
 * segment that holds the cursor. Inputs that cannot be shown yield a fixed fallback text or an
 * empty result.
 */
#include "waveform/text_format.h"

#include "base/saturating.h"
#include "base/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <vector>

namespace qv::waveform {
namespace {

std::string printf_text(const char* format, int decimals, double value, std::string_view unit) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, decimals, value);
    // snprintf returns the length it wanted to write, so the count is capped at what the buffer
    // holds; a negative result leaves only the unit.
    std::string text(buffer, n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1) : 0);
    text += ' ';
    text += unit;
    return text;
}

// Byte offsets of each Unicode scalar value of well-formed UTF-8 text.
std::vector<std::size_t> scalar_starts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!base::is_utf8_continuation(text[i])) starts.push_back(i);
    return starts;
}

}  // namespace

std::string format_grouped_integer(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one with 6
        // digits left and one with 3 left.
        if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string hex_nibble_text(std::span<const std::uint8_t> levels) {
    const std::size_t n = levels.size();
    if (n == 0) return "0'h0";
    // Leading low bits fill up the first nibble: 5 levels need 3, so 1 1111 reads as 0001 1111 and
    // prints "5'h1F". The outer modulo gives 0 when the count is already a multiple of four.
    const std::size_t padding = (4 - n % 4) % 4;
    std::string digits;
    for (std::size_t group = 0; group < (n + padding) / 4; ++group) {
        bool unknown = false, high_z = false;
        unsigned value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t position = group * 4 + k;
            const std::uint8_t level = position < padding ? 0 : levels[position - padding];
            unknown |= level == 3;
            high_z |= level == 2;
            value = (value << 1) | (level == 1 ? 1u : 0u);
        }
        // One unknown bit makes the whole digit X, and otherwise one high-impedance bit makes it
        // Z; the number is used when neither occurs.
        digits += unknown ? 'X' : high_z ? 'Z' : "0123456789ABCDEF"[value];
    }
    return std::to_string(n) + "'h" + digits;
}

std::string fit_text_to_width(std::string_view text, float width_points) {
    const double chars = std::isnan(width_points) || width_points < 0.0f ? 0.0 : std::floor(width_points / 6.9);
    // Capped before the cast, because converting a double too large for the integer type is
    // undefined.
    const std::size_t n = chars > 1e9 ? std::size_t{1'000'000'000} : static_cast<std::size_t>(chars);
    if (n <= 3) return {};
    const std::vector<std::size_t> starts = scalar_starts(text);
    if (starts.size() <= n) return std::string(text);
    // The text has more than n characters here, so starts[n] exists, and cutting there never
    // splits a UTF-8 sequence.
    if (n < 9) return std::string(text.substr(0, starts[n]));
    // The ellipsis takes one of the n places: n = 10 gives 4 characters of head and 5 of tail, the
    // tail getting the odd one.
    const std::size_t head = (n - 1) / 2;
    const std::size_t tail = n - 1 - head;
    return std::string(text.substr(0, starts[head])) + "…" + std::string(text.substr(starts[starts.size() - tail]));
}

std::string format_time_label(double v, double span, double step) {
    std::string_view unit = "µs";
    double divisor = 1.0;
    if (span >= 1'000'000.0) {
        unit = "s";
        divisor = 1'000'000.0;
    } else if (span >= 1'000.0) {
        unit = "ms";
        divisor = 1'000.0;
    }
    const double x = v / divisor;
    // Zero is written without decimals, and an exact test would let tiny rounding leftovers
    // through as "0.000" or "-0.000".
    if (std::fabs(x) < std::numeric_limits<double>::epsilon()) return "0 " + std::string(unit);
    const double q = step / divisor;
    int f = 0;
    if (q != 0.0 && std::isfinite(q)) {
        // The 1e-9 keeps an exact power of ten from rounding up to a further digit. Labels in ms
        // with a step of 1 µs have q = 0.001, so raw is 3 and f is 4.
        const double raw = std::ceil(-1e-9 - std::log10(std::fabs(q)));
        // Limited to the int range before the cast, with one left free at the top for the + 1.
        const double limited = std::clamp(raw, static_cast<double>(std::numeric_limits<int>::min()),
                                          static_cast<double>(std::numeric_limits<int>::max() - 1));
        f = static_cast<int>(limited) + 1;
    }
    // Microsecond labels have 0 to 2 decimals and the larger units 3 to 6, whatever the step asks
    // for.
    const int decimals = divisor == 1.0 ? std::clamp(f, 0, 2) : std::clamp(f, 3, 6);
    return printf_text("%.*f", decimals, x, unit);
}

std::string format_toolbar_time(double t) {
    // The unit follows the value itself, with no span to share it: 2,500 µs gives "2.500 ms".
    if (t >= 1'000'000.0) return printf_text("%.*f", 3, t / 1'000'000.0, "s");
    if (t >= 1'000.0) return printf_text("%.*f", 3, t / 1'000.0, "ms");
    return printf_text("%.*f", 0, t, "µs");
}

namespace {

// The local calendar fields of a Unix millisecond count; none when the instant lies past the
// formatter's last year (262,142) or the conversion fails.
std::optional<std::tm> local_calendar(std::uint64_t unix_ms) {
    constexpr std::int64_t kLastYear = 262'142;
    const auto seconds = static_cast<std::time_t>(unix_ms / 1000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    // tm_year counts from 1900 and is widened before the addition so that the sum cannot overflow.
    if (static_cast<std::int64_t>(local.tm_year) + 1900 > kLastYear) return std::nullopt;
    return local;
}

}  // namespace

std::string format_local_date_time(std::uint64_t unix_ms) {
    const auto local = local_calendar(unix_ms);
    if (!local) return std::string(kUnknownSystemTime);
    char buffer[64];
    // The calendar fields hold whole seconds, so the milliseconds are taken from the original
    // count.
    const int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02d:%02d:%02d.%03u",
                                static_cast<long long>(local->tm_year) + 1900, local->tm_mon + 1, local->tm_mday,
                                local->tm_hour, local->tm_min, local->tm_sec, static_cast<unsigned>(unix_ms % 1000));
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::string(kUnknownSystemTime);
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string format_local_clock(std::uint64_t unix_ms) {
    const auto local = local_calendar(unix_ms);
    if (!local) return "--:--:--.---";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03u", local->tm_hour, local->tm_min, local->tm_sec,
                  static_cast<unsigned>(unix_ms % 1000));
    return buffer;
}

std::optional<CursorWallClock> cursor_wall_clock(std::span<const model::CaptureSegment> segments, std::uint64_t t) {
    for (const auto& segment : segments) {
        // Both ends are inclusive, so a time on a shared boundary belongs to the segment listed
        // first.
        if (segment.start_us > t || t > segment.end_us) continue;
        // The search ends here instead of trying later segments, which could hold the same time
        // with another date.
        if (!segment.started_unix_ms) return std::nullopt;
        // A damaged recording may carry any start: the sum saturates rather than wrapping
        // round to a plausible-looking date.
        const std::uint64_t ms = base::sat_add(*segment.started_unix_ms, (t - segment.start_us) / 1000);
        return CursorWallClock{ms, format_local_clock(ms), format_local_date_time(ms)};
    }
    return std::nullopt;
}

model::PinDirection sampled_direction(const model::Pin& pin) {
    if (!pin.bsr_function) return pin.direction;
    const std::string& f = *pin.bsr_function;
    // Tested before "output", so a function naming both counts as input; the match is
    // case-sensitive.
    if (f.find("input") != std::string::npos || f.find("observe") != std::string::npos) return model::PinDirection::Input;
    if (f.find("output") != std::string::npos) return model::PinDirection::Output;
    return pin.direction;
}


}  // namespace qv::waveform
