/*
 * Turns pointer and wheel input over the waveform panel into changes of the view state.
 * panel_layout places the columns and the plot; plot_fraction and time_at_x then map a position to
 * a time, so hover, cursor placement and range zoom agree on what lies under the pointer. A range
 * zoom runs through start, drag and finish calls and keeps its two ends in the view between them.
 * Wheel zoom keeps its collected movement there too.
 */
#include "waveform/panel_pointer.h"

#include "capture/waveform_history.h"
#include "waveform/navigation.h"
#include "capture/waveform_view_state.h"

#include <algorithm>
#include <cmath>

namespace qv::waveform {
namespace {

constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr double kMinZoomShare = 0.005;  // a shorter drag is taken for a click
constexpr double kMinZoomSpanUs = 1'000.0;
constexpr double kMaxZoomSpanUs = 600'000'000.0;
constexpr float kWheelZoomStep = 40.0f;
constexpr double kShiftPanShare = 0.2;
constexpr float kMinPlotWidth = 120.0f;

// With nothing recorded the end is 0, which confines cursors and zoom ranges to time 0.
double recorded_end(const TimeScaleFields& f) { return static_cast<double>(f.capture_end_us.value_or(0)); }

}  // namespace

// In a panel narrower than its columns plot_right falls left of plot_left; the floor of 1 keeps
// the divisor in plot_fraction positive.
double PanelLayout::plot_width() const { return std::max(static_cast<double>(plot_right) - plot_left, 1.0); }

// Tests against plot_width() rather than plot_right, so the accepted range matches the one
// plot_fraction maps, even when the floor of 1 applies.
bool PanelLayout::on_plot(double x) const { return x >= plot_left && x <= plot_left + plot_width(); }

float panel_height(std::size_t total_rows, float row_height, float minimum_height) {
    return std::max(static_cast<float>(total_rows) * row_height, minimum_height - 8.0f);
}

PanelLayout panel_layout(float left, float width, float value_column_width, float label_width, bool labels_in_drawer) {
    float column = kDrawerLabelColumn;
    if (!labels_in_drawer) {
        // The outer max keeps the clamp's upper bound from dropping below its lower one. Width 400
        // with a value column of 80 leaves 200, so a label width of 210 becomes 200; at width 250
        // only 50 would remain, and the column stays at 110, squeezing the plot instead.
        const float widest = std::max(capture::kMinLabelWidth, width - value_column_width - kMinPlotWidth);
        column = std::clamp(label_width, capture::kMinLabelWidth, widest);
    }
    const float right = left + width;
    return {left, right, column, left + column, right - value_column_width};
}

double plot_fraction(const PanelLayout& layout, double x) {
    return std::clamp((x - layout.plot_left) / layout.plot_width(), 0.0, 1.0);
}

double time_at_x(TimeScaleFields f, const PanelLayout& layout, double x) {
    return f.view.view_start_us + f.window_us() * plot_fraction(layout, x);
}

void apply_panel_hover(TimeScaleFields f, const PanelLayout& layout, float panel_top, float row_height,
                       const WaveformRows& rows, std::optional<PointerPosition> pointer) {
    capture::WaveformViewState& v = f.view;
    if (pointer) {
        // Floor, not truncation: with the panel top at 100 and rows of 24, y = 90 gives row -1 and
        // is rejected, where a cast would yield row 0. The range test comes before the conversion
        // to an unsigned index.
        const double row = std::floor((pointer->y - panel_top) / row_height);
        if (row >= 0.0 && row < static_cast<double>(rows.total())) v.hover_row = static_cast<std::size_t>(row);
        if (pointer->x >= layout.plot_left && pointer->x <= layout.plot_right && f.capture_end_us)
            v.hover_time_us = time_at_x(f, layout, pointer->x);
    }
    // The highlighted row may lie beyond the current row count, so it is checked before it stands
    // in. Doing this before the pin lookup gives a row highlighted in the drawer its hover_pin
    // too.
    if (!v.hover_row && v.highlighted_row && *v.highlighted_row < rows.total()) v.hover_row = v.highlighted_row;
    v.hover_pin.reset();
    if (v.hover_row) {
        const auto ref = row_at(rows, *v.hover_row);
        if (ref && !ref->is_bus) v.hover_pin = rows.pin_rows[ref->index];
    }
}

bool place_armed_cursor(TimeScaleFields f, const PanelLayout& layout, double x) {
    const auto slot = f.view.armed_cursor;
    if (!slot || *slot > capture::kMarkerC || !layout.on_plot(x)) return false;
    // Zero is applied first and the recorded end last, so a cursor placed past the newest sample
    // lands on it.
    const double t = std::min(std::max(time_at_x(f, layout, x), 0.0), recorded_end(f));
    f.view.time_slots[capture::kMarkerA + *slot] = static_cast<std::uint64_t>(std::round(t));
    return true;
}

void start_range_zoom(TimeScaleFields f, const PanelLayout& layout, double x) {
    if (!layout.on_plot(x)) return;
    const double t = time_at_x(f, layout, x);
    // Both ends start equal, so a press without movement has zero length and finish_range_zoom
    // takes it for a click.
    f.view.zoom_drag_start_us = t;
    f.view.zoom_drag_end_us = t;
    f.view.follow_tail = false;
}

void drag_range_zoom(TimeScaleFields f, const PanelLayout& layout, double x) {
    // Without a started drag this does nothing. time_at_x clamps, so dragging past the plot holds
    // the end at the window's edge.
    if (f.view.zoom_drag_start_us) f.view.zoom_drag_end_us = time_at_x(f, layout, x);
}

void finish_range_zoom(TimeScaleFields f) {
    capture::WaveformViewState& v = f.view;
    const auto start = v.zoom_drag_start_us;
    const auto end = v.zoom_drag_end_us;
    // The ends were copied above, so the early returns below leave no stale range behind.
    v.zoom_drag_start_us.reset();
    v.zoom_drag_end_us.reset();
    if (!start || !end || !std::isfinite(*start) || !std::isfinite(*end)) return;
    // The limit scales with the window: at 1,000,000 µs visible, a drag under 5,000 µs is ignored.
    if (std::fabs(*end - *start) < kMinZoomShare * f.window_us()) return;
    const double total = recorded_end(f);
    const double lo = std::clamp(std::min(*start, *end), 0.0, total);
    const double hi = std::clamp(std::max(*start, *end), 0.0, total);
    const double span = std::clamp(hi - lo, kMinZoomSpanUs, kMaxZoomSpanUs);
    const double centre = (lo + hi) / 2.0;
    // The dragged range decides the scale exactly; the ladder step only follows it.
    const double per_div = std::clamp(span / kDivisions, kMinMicrosPerDiv, kMaxMicrosPerDiv);
    f.view.micros_per_div = per_div;
    v.scale_index = nearest_time_div_step(per_div);
    v.time_scale_unit = time_scale_unit_for(per_div);
    // Centres the window on the range without running past the newest sample or before 0. With a
    // 10 ms window and 25 ms recorded, a centre at 22 ms asks for a start at 17 ms but gets 15 ms.
    // A recording shorter than the window starts at 0.
    f.view.view_start_us = std::min(std::max(total - kDivisions * per_div, 0.0),
                                      std::max(centre - kDivisions / 2.0 * per_div, 0.0));
    f.view.follow_tail = false;
}

float wheel_unit_points(WheelUnit unit) {
    switch (unit) {
        case WheelUnit::Point: return 1.0f;
        case WheelUnit::Line: return 16.0f;
        case WheelUnit::Page: return 120.0f;
    }
    return 1.0f;
}

bool apply_panel_wheel(TimeScaleFields f, std::span<const WheelEvent> events, float scroll_delta_y, bool shift_held,
                       double anchor) {
    float zoom = 0.0f;
    for (const WheelEvent& e : events)
        if (e.ctrl_or_command) zoom += e.delta_y * wheel_unit_points(e.unit);
    // A reference into the view, so small movements add up across frames.
    float& collected = f.view.wheel_zoom_accumulator;
    if (std::fabs(zoom) >= kFloatEpsilon) {
        collected += zoom;
        // At most one zoom step per call, and the excess is dropped: three one-line events of 16
        // points make 48, which zooms once and discards 8.
        if (std::fabs(collected) >= kWheelZoomStep) {
            zoom_time_scale(f, collected > 0.0f, anchor);
            collected = 0.0f;
        }
        return false;
    }
    // A frame without scrolling returns before the reset below, so pauses between wheel events
    // keep the collected zoom.
    if (std::fabs(scroll_delta_y) < kFloatEpsilon) return false;
    if (!shift_held) {
        collected = 0.0f;
        return false;
    }
    // Wheel away from the user (positive) goes back in time.
    step_view(f, scroll_delta_y > 0.0f ? -kShiftPanShare : kShiftPanShare);
    return true;
}

SplitterStrip splitter_strip(const PanelLayout& layout, float panel_top, float panel_bottom, float visible_top,
                             float visible_bottom) {
    // Centred on the column edge, reaching 3 points to either side. When the panel is wholly out
    // of view, top exceeds bottom.
    const float x = layout.left + layout.label_column;
    return {x - kSplitterWidth / 2.0f, x + kSplitterWidth / 2.0f, std::max(panel_top, visible_top),
            std::min(panel_bottom, visible_bottom)};
}

float dragged_label_width(float label_width, float pointer_dx) {
    // These limits ignore the panel's width; panel_layout narrows the result further when the plot
    // needs room.
    return std::clamp(label_width + pointer_dx, capture::kMinLabelWidth, capture::kMaxLabelWidth);
}

float reset_label_width() { return capture::kDefaultLabelWidth; }

bool shows_row_tooltip(const TooltipConditions& c, float panel_left, float label_width) {
    // hover_row alone is not enough, since apply_panel_hover can fill it from the drawer's
    // highlight while the pointer is elsewhere.
    return !c.splitter_active && !c.panel_dragged && c.hover_row && c.panel_hovered && c.pointer_x &&
           !c.labels_in_drawer && *c.pointer_x <= panel_left + label_width;
}

}  // namespace qv::waveform
