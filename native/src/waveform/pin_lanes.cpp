/*
 * Computes how the drawer's lanes are placed, coloured and used as drop targets, so that they line
 * up with the waveform rows. lane_geometry reads the layout the waveform stored in the view; its
 * row height and scroll are the kind of values lane_row and visible_lane_rows work from. The
 * functions keep no state and draw nothing.
 */
#include "waveform/pin_lanes.h"

#include "base/unicode_text.h"

#include <algorithm>
#include <cmath>

namespace qv::waveform {
namespace {

constexpr float kNumberRightGap = 29.0f;  // the hide button's room
constexpr float kNameLeft = 24.0f;
constexpr float kMinNameRoom = 60.0f;
constexpr float kNameToNumberGap = 8.0f;

// The colour a trace of this pin is drawn in.
Rgba trace_kind_colour(const model::Pin& pin) {
    using model::PinDirection;
    // Follows the same rule as trace_kind in plot_rules.cpp, so a lane's bar and its trace share a
    // colour; change both together. Input and observe are tested before output, so a function text
    // naming both counts as input.
    PinDirection kind = pin.direction;
    if (kind == PinDirection::Power || kind == PinDirection::Nc || kind == PinDirection::Gnd) {
        if (!pin.bsr_function) return kGreyKind;
        const std::string& f = *pin.bsr_function;
        if (f.find("input") != std::string::npos || f.find("observe") != std::string::npos)
            kind = PinDirection::Input;
        else if (f.find("output") != std::string::npos)
            kind = PinDirection::Output;
        else
            return kGreyKind;
    }
    switch (kind) {
        case PinDirection::Output: return kOutputTrace;
        case PinDirection::Bidir: return kBidirTrace;
        case PinDirection::Z: return kHighZEdge;
        default: return kInputTrace;  // input and clock
    }
}

// Scales by 0.85 and rounds: 204 becomes 173. The alpha 217 is 255 at the same share, which keeps
// the colour premultiplied.
Rgba bar_of(Rgba c) {
    auto s = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(v * 0.85 + 0.5, 255.0)); };
    return {s(c.r), s(c.g), s(c.b), 217};
}

}  // namespace

LaneRow lane_row(std::size_t r, float y_top, float row_height) {
    const float top = y_top + static_cast<float>(r) * row_height;
    const float bottom = top + row_height;
    return {top, bottom, (top + bottom) / 2.0f};
}

LaneRange visible_lane_rows(float visible_top, float visible_bottom, float row_height, std::size_t total_rows) {
    // Written as a negated test so that a NaN height also gives an empty range.
    if (!(row_height > 0.0f)) return {0, 0};
    // Rows of 24 with 50 to 130 visible give first = 2 and last = 6, so the partly visible rows 2
    // and 5 are included.
    const double first = std::max(0.0, std::floor(static_cast<double>(visible_top) / row_height));
    const double last = std::clamp(std::ceil(static_cast<double>(visible_bottom) / row_height), 0.0,
                                   static_cast<double>(total_rows));
    const auto f = static_cast<std::size_t>(std::min(first, static_cast<double>(total_rows)));
    // Scrolled past the end, the range is empty rather than reversed.
    return {f, std::max(f, static_cast<std::size_t>(last))};
}

float lane_font_size(float row_height) { return row_height >= 26.0f ? 12.0f : 11.0f; }

Rgba pin_lane_bar_colour(const model::Pin& pin) { return bar_of(trace_kind_colour(pin)); }

LaneNumberPlacement lane_number_placement(float x0, float x1, float number_width) {
    const float n = x1 - kNumberRightGap - number_width;
    // From 0 to 200 with a number 40 wide, n is 131 and 107 points remain, so the number shows and
    // the name ends at 123. With x1 = 150 just 57 remain: the number is hidden and the name may
    // reach 121.
    if (n - (x0 + kNameLeft) > kMinNameRoom) return {true, n, n - kNameToNumberGap};
    return {false, 0.0f, x1 - kNumberRightGap};
}

std::string lane_number_text(const model::Pin& pin) {
    // Trimming serves the test alone; a number with surrounding spaces is returned unchanged.
    if (base::trim_unicode_space(pin.number).empty()) return "—";
    return pin.number;
}

LaneLook pin_lane_look(std::size_t r, bool selected, bool hovered) {
    constexpr Rgba kBright{245, 245, 245, 255};
    // The order sets the priority: selection hides hover, and hover hides the stripe. The fills of
    // 9 and 3 are premultiplied, that is, white at a very low alpha.
    if (selected) return {Rgba{57, 57, 57, 255}, kBright};
    if (hovered) return {Rgba{9, 9, 9, 9}, kBright};
    if (r % 2 == 1) return {Rgba{3, 3, 3, 3}, kLightText};
    return {std::nullopt, kLightText};
}

bool pin_lane_selected(std::size_t pin, const std::set<std::size_t>& selected, std::optional<std::size_t> current) {
    return selected.contains(pin) || (selected.empty() && current == pin);
}

std::optional<bool> lane_drop_after(std::size_t pin, std::span<const std::size_t> moved, float x0, float x1,
                                    const LaneRow& row, std::optional<float> x, std::optional<float> y) {
    if (std::find(moved.begin(), moved.end(), pin) != moved.end()) return std::nullopt;
    if (!x || !y || *x < x0 || *x > x1 || *y < row.top || *y > row.bottom) return std::nullopt;
    // A pointer exactly on the middle drops before the lane.
    return *y > row.middle;
}

std::optional<LaneGeometry> lane_geometry(const capture::WaveformViewState& view) {
    if (!view.layout_snapshot) return std::nullopt;
    const capture::LayoutSnapshot& s = *view.layout_snapshot;
    // lane_rect holds left, top, right, bottom.
    return LaneGeometry{s.row_height, s.lane_content_height, s.lane_rect[3] - s.lane_rect[1], s.lane_scroll};
}

}  // namespace qv::waveform
