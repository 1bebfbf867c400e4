#pragma once
// The numbers of the waveform area: sizes of the ruler row, lane area and value column; placing
// cursors from the ruler; where the ruler's ticks, labels, time box and badges go; the view's
// keyboard shortcuts; following after the navigation strip; the pane's frame rate.

#include "waveform/palette.h"
#include "waveform/time_scale.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::waveform {

inline constexpr float kRulerRowHeight = 30.0f;
inline constexpr float kBadgeWidth = 15.0f;
inline constexpr float kBadgeHeight = 13.0f;

// 108 points for Bus values when a Bus row is shown, else 40.
float value_column_width(bool has_bus_rows);
// The lane area's height limit, also the panel's minimum height: available − 26, at least 120.
float lane_area_max_height(float available_height);

// The plot's horizontal extent as the panel reported it.
struct PlotSpan {
    double left = 0.0;
    double right = 0.0;
    double width() const;  // at least 1
};

// x of a time: left × (1 − f) + right × f, f its fraction of the window (not clamped).
double x_of_time(TimeScaleFields f, const PlotSpan& plot, double time_us);
bool time_in_window(TimeScaleFields f, double time_us);

// The slot a ruler press acts on: a cursor in the window whose line is within 10 points (the
// nearest; the earlier letter on a tie), else the armed one, else the first unset, else A.
std::size_t ruler_slot_at(TimeScaleFields f, const PlotSpan& plot, double pointer_x);
// The time under the pointer on the ruler, within 0 .. newest sample, whole microseconds.
std::uint64_t ruler_time_at(TimeScaleFields f, const PlotSpan& plot, double pointer_x);
// Stores that time in the slot and stops following; nothing without recorded data.
void place_ruler_cursor(TimeScaleFields f, const PlotSpan& plot, std::size_t slot, double pointer_x);

// "1.250 s", "12.500 ms", "12.5 µs": the time label box over the ruler.
std::string ruler_time_text(double time_us);
// The same with as many decimals as one step of `resolution_us` (the time one pixel spans)
// needs: "83.1 µs" rather than every digit of the pointer's time, and above 1 ms at least the
// three decimals and at most whole microseconds ("9.261593 s" at 1.4 µs a pixel).
std::string ruler_time_text(double time_us, double resolution_us);
// The box's left edge: centred on x, kept on the plot (left edge first when it cannot fit).
double time_box_left(double x, double box_width, const PlotSpan& plot);

// Ticks: four minor ticks between each pair of the eleven major ones.
std::vector<double> minor_tick_xs(const PlotSpan& plot);
struct MajorTick {
    double x = 0.0;
    std::string label;  // the time at the tick, its unit chosen by the window's end
};
std::vector<MajorTick> major_ticks(TimeScaleFields f, const PlotSpan& plot);

// The time box as the tick labels must avoid it.
struct TimeBox {
    double left = 0.0;
    double right = 0.0;
};
// Which tick labels are drawn, given their widths: each more than 8 points right of the last
// drawn, ending at most 2 points past the plot, and clear of the time box by 4 points.
std::vector<bool> tick_labels_shown(std::span<const MajorTick> ticks, std::span<const double> label_widths,
                                    const PlotSpan& plot, std::optional<TimeBox> box);

// The line between cursors A and B, fractions held to the window; none when 1 point or shorter.
struct Span {
    double from = 0.0;
    double to = 0.0;
};
std::optional<Span> cursor_span_line(TimeScaleFields f, const PlotSpan& plot);
inline constexpr Rgba kCursorSpanColour = scaled(kCursorColours[0], 0.6);

// The letters drawn on the ruler for times inside the window: the trigger "T", then A, B, C.
struct RulerBadge {
    char letter = 'A';
    Rgba fill;
    double x = 0.0;
};
std::vector<RulerBadge> ruler_badges(TimeScaleFields f, const PlotSpan& plot);

// The keys pressed this frame that the view acts on, each once, in this order.
struct ViewKeys {
    bool fit = false;       // F
    bool zoom_in = false;   // + or =
    bool zoom_out = false;  // −
    bool left = false;
    bool right = false;
    bool shift = false;     // with the arrows: 80 % of the window instead of 10 %
    bool home = false;
    bool end = false;
    bool arm[3] = {false, false, false};  // 1, 2, 3
    bool escape = false;
    bool next_edge = false;      // N
    bool previous_edge = false;  // P
};
void apply_view_keys(TimeScaleFields f, std::span<const std::vector<std::uint64_t>> change_lists, const ViewKeys& keys);

// After the navigation strip: a start it moved by more than 0.5 µs decides following, and a
// following view ends at the newest sample.
void follow_after_strip(TimeScaleFields f, double start_before_us);

// Counts a frame of a pane; the rate is measured over windows of at least half a second.
void count_render_frame(capture::WaveformViewState& view, std::chrono::steady_clock::time_point now);

}  // namespace qv::waveform
