#pragma once
// The plot's decisions that need no painter: each pin row's trace kind and colour, the level
// margins of a row size, the level of a pin at a time, the value column's texts and looks, the
// high-impedance dash pattern, and the colour form the toolkit blends with.

#include "model/bus_group.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"
#include "waveform/palette.h"
#include "capture/waveform_view_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::waveform {

// What a pin row's trace is drawn as: its direction, except that power, nc and gnd pins take
// the kind their boundary cell samples (input or observe, else output) when it tells one.
enum class TraceKind : std::uint8_t { Input, Output, Bidir, Clock, Z, Power, Nc, Gnd };

TraceKind trace_kind(const model::Pin& pin);
// The colour of the kind's stripe, traces and value box; grey for power, nc and gnd.
Rgba trace_kind_colour(TraceKind kind);
// Whether the kind's trace is drawn under the two trace switches (never for power, nc, gnd).
bool trace_shown(TraceKind kind, bool show_input_trace, bool show_output_trace);
// Output and bidirectional pins show their driven data beside the captured level.
bool has_driven_trace(TraceKind kind);

// Distance of the high and low levels from the row's edges: 5, 8, 11 for S, M, L.
float level_margin(capture::RowHeight height);
// Monospace size of a row's label: 11 for S, else 12.
float row_label_font_size(capture::RowHeight height);
// Half height of a Bus value box: height / 2 − margin + 2 held to 5..11.
float bus_box_half_height(capture::RowHeight height);

// The captured level (0..3) of a pin at time t, read from its change words inside the first
// segment holding t; none without a segment, a list, or a change of that segment up to t.
std::optional<std::uint8_t> level_at(std::span<const model::CaptureSegment> segments,
                                     std::span<const std::vector<std::uint64_t>> change_lists, std::size_t pin,
                                     std::uint64_t time_us);

// The time the value column shows: the hovered time in whole microseconds (negative as 0),
// else cursor A, else none (the newest visible value).
std::optional<std::uint64_t> value_column_time(std::optional<double> hover_time_us,
                                               std::optional<std::uint64_t> cursor_a);

// A Bus row's value column text: the levels of its members at the value time when every member
// names a pin with data then, else the last value the plot shows.
std::string bus_value_column_text(std::string_view last_shown, std::span<const std::optional<std::size_t>> members,
                                  std::span<const model::CaptureSegment> segments,
                                  std::span<const std::vector<std::uint64_t>> change_lists,
                                  std::optional<std::uint64_t> value_time);

// "12 · PA3": a pin row's second label line from its package number and port.
std::string pin_detail_text(const model::Pin& pin);

// The one-character box of a pin row's value column.
struct PinValueBox {
    Rgba fill;
    Rgba outline;
    std::string_view text;
    Rgba text_colour;
};
PinValueBox pin_value_box(std::optional<std::uint8_t> level, Rgba kind_colour);

// The high-impedance dashes from left to right: 7 points every 12, at fixed screen places.
struct DashPiece {
    float from = 0.0f;
    float to = 0.0f;
};
std::vector<DashPiece> high_impedance_dashes(float left, float right);

// The straight-alpha form of a premultiplied colour (rgb × 255 ÷ alpha), as the toolkit blends.
Rgba unpremultiplied(Rgba c);
// An unmultiplied colour at an alpha, premultiplied.
Rgba premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

}  // namespace qv::waveform
