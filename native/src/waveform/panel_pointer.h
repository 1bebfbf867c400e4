#pragma once
// The waveform panel's arithmetic: where the label column, plot and value column lie, the time
// under a horizontal position, and what pointer input does to the view (hover, placing the armed
// cursor, range zoom by dragging, wheel zoom and pan, the label column's splitter). No drawing.

#include "waveform/rows.h"
#include "waveform/time_scale.h"

#include <cstddef>
#include <optional>
#include <span>

namespace qv::waveform {

inline constexpr float kDrawerLabelColumn = 10.0f;  // the labels sit in the Pins drawer instead
inline constexpr float kSplitterWidth = 6.0f;

// Horizontal extent of the panel W and its plot P, in the panel's own coordinates.
struct PanelLayout {
    float left = 0.0f;
    float right = 0.0f;
    float label_column = 0.0f;
    float plot_left = 0.0f;
    float plot_right = 0.0f;

    // The width every time mapping uses: never below 1.
    double plot_width() const;
    // The middle of the plot: the position used when the pointer is unknown.
    double plot_middle() const { return (static_cast<double>(plot_left) + plot_right) / 2.0; }
    // Whether x lies on the plot, both edges included.
    bool on_plot(double x) const;
};

// Rows × row height, but never less than the offered height − 8.
float panel_height(std::size_t total_rows, float row_height, float minimum_height);

// The label column: 10 points while the drawer shows the labels, else `label_width` held between
// 110 and what leaves the plot 120 points; the plot lies between it and the value column.
PanelLayout panel_layout(float left, float width, float value_column_width, float label_width, bool labels_in_drawer);

// fraction(x) clamped to 0..1, and the time at that fraction of the visible window.
double plot_fraction(const PanelLayout& layout, double x);
double time_at_x(TimeScaleFields f, const PanelLayout& layout, double x);

struct PointerPosition {
    double x = 0.0;
    double y = 0.0;
};

// Sets hover_row, hover_time_us and hover_pin from a pointer over the panel's visible part (none
// when it is elsewhere); the row highlighted in the Pins drawer stands in for a missing row. The
// caller clears the three fields beforehand.
void apply_panel_hover(TimeScaleFields f, const PanelLayout& layout, float panel_top, float row_height,
                       const WaveformRows& rows, std::optional<PointerPosition> pointer_over_panel);

// Clicking or dragging with a cursor armed stores it at the time under x, within 0 .. newest
// sample, rounded to whole microseconds. Returns false (and changes nothing) off the plot or
// when no cursor is armed.
bool place_armed_cursor(TimeScaleFields f, const PanelLayout& layout, double x);

// Range zoom: the drag starts on the plot (and stops following), follows x while the button is
// held, and on release zooms onto the dragged range when it spans at least 0.5 % of the window.
// The range is cleared on release whether or not it zoomed.
void start_range_zoom(TimeScaleFields f, const PanelLayout& layout, double x);
void drag_range_zoom(TimeScaleFields f, const PanelLayout& layout, double x);
void finish_range_zoom(TimeScaleFields f);

enum class WheelUnit : std::uint8_t { Point, Line, Page };

// One raw wheel event of the frame.
struct WheelEvent {
    float delta_y = 0.0f;
    WheelUnit unit = WheelUnit::Point;
    bool ctrl_or_command = false;
};

// Points per unit: 1, 16, 120.
float wheel_unit_points(WheelUnit unit);

// The panel's wheel: Ctrl/Command movement collects until 40 points and zooms one step around
// `anchor` (0..1); otherwise Shift pans by a fifth of the window, and a plain wheel is left to
// the scroll area and drops the collected zoom. Returns true when the scroll delta is consumed.
bool apply_panel_wheel(TimeScaleFields f, std::span<const WheelEvent> events, float scroll_delta_y, bool shift_held,
                       double anchor);

// The splitter strip between the label column and the plot, limited to what is visible.
struct SplitterStrip {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};
SplitterStrip splitter_strip(const PanelLayout& layout, float panel_top, float panel_bottom, float visible_top,
                             float visible_bottom);

// Dragging the splitter moves the column edge with the pointer (110 .. 480); a double click puts
// it back to 210.
float dragged_label_width(float label_width, float pointer_dx);
float reset_label_width();

// The row details tooltip shows only over the label column, when neither the splitter nor a drag
// is active and the labels are not in the drawer.
struct TooltipConditions {
    bool splitter_active = false;
    bool panel_dragged = false;
    bool panel_hovered = false;
    bool labels_in_drawer = false;
    std::optional<std::size_t> hover_row;
    std::optional<double> pointer_x;
};
bool shows_row_tooltip(const TooltipConditions& c, float panel_left, float label_width);

}  // namespace qv::waveform
