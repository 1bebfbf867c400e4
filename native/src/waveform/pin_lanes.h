#pragma once
// The arithmetic of the Pins drawer's lanes list, which lines up with the waveform rows: each
// lane's place, which lanes are visible, their colours and fonts, where the pin number fits, the
// drop target of a drag, and the lane geometry the waveform publishes for the drawer.

#include "model/jtag_device.h"
#include "waveform/palette.h"
#include "capture/waveform_view_state.h"

#include <cstddef>
#include <optional>
#include <set>
#include <span>

namespace qv::waveform {

// Lane r of the list whose content starts at y_top.
struct LaneRow {
    float top = 0.0f;
    float bottom = 0.0f;
    float middle = 0.0f;
};
LaneRow lane_row(std::size_t r, float y_top, float row_height);

// The rows first .. last − 1 that meet the visible part, measured from the content's top.
struct LaneRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
LaneRange visible_lane_rows(float visible_top, float visible_bottom, float row_height, std::size_t total_rows);

// Monospace 12 points from a row height of 26, else 11.
float lane_font_size(float row_height);

// The bar colours: the pin's trace kind (power, nc and gnd take the kind their boundary cell
// samples, else grey) at 85 % with alpha 217; the Bus bar likewise from the Bus colour.
Rgba pin_lane_bar_colour(const model::Pin& pin);
inline constexpr Rgba kBusLaneBar{213, 173, 18, 217};

// Where the package pin number goes: drawn left of the hide button when more than 60 points
// remain for the name, which then ends 8 points before it; else hidden and the name may reach
// x1 − 29.
struct LaneNumberPlacement {
    bool shown = false;
    float left = 0.0f;
    float name_right = 0.0f;
};
LaneNumberPlacement lane_number_placement(float x0, float x1, float number_width);
// The pin's number, or an em dash when it is empty or only white space.
std::string lane_number_text(const model::Pin& pin);

// The lane's fill and text colour: selected, hovered, or striped on odd rows.
struct LaneLook {
    std::optional<Rgba> fill;
    Rgba text;
};
LaneLook pin_lane_look(std::size_t r, bool selected, bool hovered);
// A pin counts as selected when it is among the selected pins, or none are and it is current.
bool pin_lane_selected(std::size_t pin, const std::set<std::size_t>& selected, std::optional<std::size_t> current);

// Which side of a lane a dragged pin would be dropped on, or none when the pointer is outside
// the lane or the lane's own pin is being moved.
std::optional<bool> lane_drop_after(std::size_t pin, std::span<const std::size_t> moved_pins, float x0, float x1,
                                    const LaneRow& row, std::optional<float> pointer_x, std::optional<float> pointer_y);

// The lanes the waveform laid out in its last frame, for the drawer to line up with: row height,
// height of all lanes, viewport height and vertical scroll offset. None before the first layout.
struct LaneGeometry {
    float row_height = 0.0f;
    float content_height = 0.0f;
    float viewport_height = 0.0f;
    float scroll = 0.0f;
};
std::optional<LaneGeometry> lane_geometry(const capture::WaveformViewState& view);

}  // namespace qv::waveform
