#pragma once
// The view fields of one shown waveform (main tab, CPU package waveform, compare panes) that
// the capture store does not keep itself. The window (micros_per_div, view_start_us,
// follow_tail), the cursors and the trigger live in the store's view, which its clear resets.

#include "waveform/bus_timeline.h"
#include "waveform/time_scale.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::waveform {

enum class RowHeight : std::uint8_t { Compact = 0, Normal = 1, Tall = 2 };

// 22, 32 or 46 points.
float row_height_points(RowHeight height);
// S, M or L on the View button.
char row_height_letter(RowHeight height);

inline constexpr float kDefaultLabelWidth = 210.0f;
inline constexpr float kMinLabelWidth = 110.0f;
inline constexpr float kMaxLabelWidth = 480.0f;

// The lane area as it was laid out in the last frame; a difference asks for a repaint.
struct LayoutSnapshot {
    std::array<float, 4> lane_rect{};  // left, top, right, bottom
    float lane_scroll = 0.0f;
    float lane_content_height = 0.0f;
    std::array<float, 4> ruler_rect{};  // left, top, right, bottom
    float row_height = 0.0f;

    friend bool operator==(const LayoutSnapshot&, const LayoutSnapshot&) = default;
};

struct WaveformViewState {
    std::size_t scale_index = kDefaultScaleIndex;
    TimeScaleUnit time_scale_unit = TimeScaleUnit::Milliseconds;
    bool show_input_trace = true;
    bool show_output_trace = true;
    RowHeight row_height = RowHeight::Normal;
    std::optional<std::size_t> armed_cursor;  // 0..2: A, B, C
    std::optional<std::size_t> hover_row;
    std::optional<double> hover_time_us;
    std::optional<std::size_t> hover_pin;
    std::optional<std::size_t> highlighted_row;
    std::optional<double> zoom_drag_start_us;
    std::optional<double> zoom_drag_end_us;
    float label_width = kDefaultLabelWidth;
    float wheel_zoom_accumulator = 0.0f;
    bool labels_in_drawer = false;
    std::optional<std::size_t> ruler_drag_cursor;
    std::optional<float> pending_lane_scroll;
    std::optional<LayoutSnapshot> layout_snapshot;
    // The frame the snapshot was taken in; lanes not drawn in this frame or the last are stale.
    std::uint64_t layout_snapshot_frame = 0;
    std::uint32_t render_frames = 0;
    std::optional<std::chrono::steady_clock::time_point> render_fps_since;
    float render_fps = 0.0f;
    std::optional<std::string> cache_failure_notice;
    // Each Bus row's merged change times by row number, refreshed by the plot when it paints the
    // row; the timeline follows its members' lists itself, so nothing else needs to reset it.
    std::vector<BusTimeline> bus_timelines;

    // What clearing the retained samples drops besides the store's own view fields.
    void forget_samples();
};

}  // namespace qv::waveform
