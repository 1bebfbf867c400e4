/*
 * Keeps a list of rows level with the waveform lanes in row height, top offset and scroll
 * position. The functions hold no state: the caller passes in the lane geometry and the list's
 * previous offset, and gets back the offsets to apply.
 */
#include "app/pins/lanes_list_layout.h"

#include <algorithm>
#include <cmath>

namespace qv::app {
namespace {

// Offsets closer than this show the same rows.
constexpr float kSameScroll = 0.5f;

}  // namespace

// Adding to drawn_frame avoids the wrap of current_frame - 1 at frame 0; lanes drawn in frame 7
// pass in 8 and fail in 9.
bool lanes_drawn_recently(std::uint64_t drawn_frame, std::uint64_t current_frame) { return drawn_frame + 1 >= current_frame; }

std::optional<float> lanes_alignment_space(bool waveform_tab, std::optional<float> lane_top, float list_top) {
    if (!waveform_tab || !lane_top || *lane_top < list_top) return std::nullopt;
    return std::round((*lane_top - list_top) * 32.0f) / 32.0f;
}

LanesListLayout lanes_list_layout(const std::optional<waveform::LaneGeometry>& lanes, std::size_t row_count) {
    LanesListLayout layout;
    if (lanes && lanes->row_height > 0.0f) layout.row_height = lanes->row_height;
    layout.content_height = static_cast<float>(row_count) * layout.row_height;
    if (lanes) {
        layout.content_height = std::max(layout.content_height, lanes->content_height);
        if (lanes->viewport_height > 0.0f) layout.max_height = lanes->viewport_height;
    }
    layout.label_size = layout.row_height >= kLanesListLargeLabelFrom ? 12.0f : 11.0f;
    return layout;
}

LanesScrollSync sync_lanes_scroll(const std::optional<waveform::LaneGeometry>& lanes, float list_now,
                                  std::optional<float> list_last_frame) {
    if (!lanes) return {};
    // Hand scrolling is tested first, or the list would be pulled back before the lanes could
    // follow: from 10 to 14, the lanes get 14.
    if (list_last_frame && std::fabs(list_now - *list_last_frame) > kSameScroll) return {std::nullopt, list_now};
    if (std::fabs(list_now - lanes->scroll) > kSameScroll) return {lanes->scroll, std::nullopt};
    return {};
}

}  // namespace qv::app
