#pragma once
// The fixed text forms of the waveform view: grouped integers, Bus values, times with their
// unit, local dates, and a text shortened to a width. None of them is translated.

#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::waveform {

// 1234567 → "1,234,567".
std::string format_grouped_integer(std::uint64_t value);

// The Bus value text of levels (first = most significant bit; 0 low, 1 high, 2 Z, 3 X):
// "8'hA5", "5'h1F", "8'hXF", "4'hZ"; no levels give "0'h0".
std::string hex_nibble_text(std::span<const std::uint8_t> levels);

// The text cut to ⌊width ÷ 6.9⌋ characters: nothing up to 3, the head up to 8, else head, "…"
// and tail. A text that fits is returned unchanged.
std::string fit_text_to_width(std::string_view text, float width_points);

// A time label whose unit follows the largest time shown beside it (span) and whose decimals
// resolve the spacing of neighbouring labels (step); all in µs.
std::string format_time_label(double value_us, double span_us, double step_us);

// "2.500 s", "100.000 ms", "500 µs".
std::string format_toolbar_time(double time_us);

inline constexpr std::string_view kUnknownSystemTime = "unknown system time";
// Unix milliseconds as local "YYYY-MM-DD HH:MM:SS.mmm", or "unknown system time" when the
// instant has no local calendar date.
std::string format_local_date_time(std::uint64_t unix_ms);

// The local time of day "HH:MM:SS.mmm", or "--:--:--.---" without a local date.
std::string format_local_clock(std::uint64_t unix_ms);

// The wall-clock lines of a cursor's tooltip: the first segment holding the time decides;
// none when it has no wall-clock start or no segment holds the time.
struct CursorWallClock {
    std::uint64_t unix_ms = 0;
    std::string clock;  // format_local_clock
    std::string date;   // format_local_date_time
};
std::optional<CursorWallClock> cursor_wall_clock(std::span<const model::CaptureSegment> segments, std::uint64_t time_us);

// The kind a pin is sampled as: its boundary cell's function when it tells input (or observe)
// or output, else the pin's direction.
model::PinDirection sampled_direction(const model::Pin& pin);

}  // namespace qv::waveform
