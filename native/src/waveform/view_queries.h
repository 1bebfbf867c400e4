#pragma once
// What the plot draws for the visible window, read from the capture store's change lists:
// the trace points of one pin and the value points of one Bus. Every boundary is found by
// binary search on the time bits; a pin gives at most nine points per bucket.

#include "capture/bus_timeline.h"
#include "capture/change_index.h"
#include "model/history_sample.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::waveform {

// Driven levels of a trace point: 0 low, 1 high, 2 high impedance, 4 no driver data.
inline constexpr std::uint8_t kNoDrivenLevel = 4;

struct TracePoint {
    std::uint64_t time_us = 0;
    std::uint8_t driven_level = kNoDrivenLevel;
    std::uint8_t captured_level = 3;  // 0 low, 1 high, 2 high impedance, 3 unknown

    friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

struct BusValuePoint {
    std::uint64_t time_us = 0;
    std::string text;

    friend bool operator==(const BusValuePoint&, const BusValuePoint&) = default;
};

// One list per segment that yields points, in segment order. changes: one pin's ascending
// change words; budget: the plot's point budget (its bucket count is budget − 1, at least 1).
// index: the pin's change index from the capture store; when it covers the list, a bucket costs
// about the number of 64-word nodes it spans instead of its words. Without one (or when it is
// behind the list) every word of a bucket is read. The points are the same either way.
std::vector<std::vector<TracePoint>> visible_pin_changes(std::span<const model::CaptureSegment> segments,
                                                         std::uint64_t window_start_us, std::uint64_t window_end_us,
                                                         std::span<const std::uint64_t> changes, std::uint64_t budget,
                                                         const capture::ChangeIndex* index = nullptr);

// One list per segment that overlaps the window, at most max(budget, 2) entries each. members:
// the Bus's member pin indices (none = unresolved); store: the change lists by pin index.
// timeline: the Bus's merged change times, refreshed against the store; when it covers these
// members and lists, the value times are picked from it by position and only the picked times
// are read from the members' lists. Without one (or when it is behind) every member word in the
// window is merged. The values are the same either way.
std::vector<std::vector<BusValuePoint>> visible_window_times(std::span<const model::CaptureSegment> segments,
                                                             std::uint64_t window_start_us, std::uint64_t window_end_us,
                                                             std::span<const std::optional<std::size_t>> members,
                                                             std::span<const std::vector<std::uint64_t>> store,
                                                             std::uint64_t budget, const capture::BusTimeline* timeline = nullptr);

// The plot's budgets: width × 1.5 points for a pin (at least 2); for a Bus
// min(max(200,000 ÷ members, 64), pin budget, 2,048).
std::uint64_t pin_point_budget(double plot_width);
std::uint64_t bus_point_budget(std::uint64_t pin_budget, std::size_t member_count);

// The plot's query window in whole microseconds: the start rounded down (not below 0), the end
// rounded down and not past the newest sample.
struct QueryWindow {
    std::uint64_t start_us = 0;
    std::uint64_t end_us = 0;
};
QueryWindow query_window(double view_start_us, double window_us, std::optional<std::uint64_t> capture_end_us);

}  // namespace qv::waveform
