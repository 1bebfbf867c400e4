#pragma once
// The "In the waveform" lanes list beside the waveform: its rows take the lanes' height and the
// two scroll together, so that each row stays beside its lane.

#include "waveform/pin_lanes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qv::app {

inline constexpr float kLanesListDefaultRowHeight = 32.0f;
// Row labels use the 12-point monospace font from this row height, 11 points below it.
inline constexpr float kLanesListLargeLabelFrom = 26.0f;

struct LanesListLayout {
    float row_height = kLanesListDefaultRowHeight;
    float content_height = 0.0f;
    std::optional<float> max_height;  // the lanes' viewport, once the waveform has laid them out
    float label_size = 12.0f;
};

// Lanes laid out in this frame or the one before are where they are drawn; older ones are not.
bool lanes_drawn_recently(std::uint64_t drawn_frame, std::uint64_t current_frame);

// The list lines up with the lanes only beside them: on the Waveform tab, with lanes laid out
// recently and no higher than the list's top. Then it returns the space to leave above the first
// row, so that each row is level with its lane (rounded to 1/32 point).
std::optional<float> lanes_alignment_space(bool waveform_tab, std::optional<float> lane_top, float list_top);

// Before the waveform has been laid out the list keeps 32-point rows and scrolls on its own.
LanesListLayout lanes_list_layout(const std::optional<waveform::LaneGeometry>& lanes, std::size_t row_count);

// Which offset follows which: a list scrolled by hand moves the lanes, otherwise the list
// follows the lanes. Both empty when they already agree or there are no lanes.
struct LanesScrollSync {
    std::optional<float> list_scroll;
    std::optional<float> lane_scroll;
};
LanesScrollSync sync_lanes_scroll(const std::optional<waveform::LaneGeometry>& lanes, float list_now,
                                  std::optional<float> list_last_frame);

}  // namespace qv::app
