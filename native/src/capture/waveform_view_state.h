#pragma once
// The view fields of one shown waveform (main tab, CPU package waveform, compare panes): the
// window onto the time line (micros_per_div, view_start_us, follow_tail), the lane scroll, the
// cursors and the software trigger, and what the drawing remembers between frames. The store
// keeps samples only; the Waveform that owns both resets these when it drops its samples.

#include "capture/bus_timeline.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::capture {

enum class TriggerEdge { Rising, Falling, Either };
enum class TriggerState { Idle, Armed, Triggered };

struct SoftwareTrigger {
    std::optional<std::size_t> signal;
    TriggerEdge edge = TriggerEdge::Rising;
    TriggerState state = TriggerState::Idle;
    std::optional<std::uint8_t> last_level;
    std::optional<std::uint64_t> fired_time_us;
};

// Slots of the time markers A, B, C and the view's three cursors.
inline constexpr std::size_t kMarkerA = 0, kMarkerB = 1, kMarkerC = 2, kTimeSlotCount = 6;

// How the Time/div value is shown and edited (stored as its byte in workspaces); the stored
// value is always microseconds per division.
enum class TimeScaleUnit : std::uint8_t { Microseconds = 0, Milliseconds = 1, Seconds = 2, Minutes = 3 };
// The ladder step of 10 ms/div.
inline constexpr std::size_t kDefaultScaleIndex = 6;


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
    // The window of ten divisions and the lane scroll.
    double micros_per_div = 10000.0;
    double view_start_us = 0.0;
    bool follow_tail = true;
    float lane_scroll = 0.0f;
    std::array<std::optional<std::uint64_t>, kTimeSlotCount> time_slots{};
    SoftwareTrigger trigger;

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

    // What dropping the retained samples resets of the window: cursors, start, following, lane
    // scroll and the trigger's last level and firing time.
    void forget_window();
    // What clearing the retained samples drops of the drawing's own fields.
    void forget_samples();
};

}  // namespace qv::capture
