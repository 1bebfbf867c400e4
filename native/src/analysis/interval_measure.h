#pragma once
// Pulse widths and periods: every complete interval of one signal inside an optional window,
// each judged against the limits over the lengths its two edges' sample intervals allow.

#include "analysis/check_evaluation.h"

#include <optional>
#include <string_view>

namespace qv::analysis {

struct IntervalMeasure {
    std::optional<std::uint64_t> t_start_us;
    std::optional<std::uint64_t> t_end_us;
    std::optional<std::uint64_t> min_us;
    std::optional<std::uint64_t> max_us;
    SignalRef signal;
    std::string_view measure;  // "high_pulse_width", "rising_to_rising_period", ...
    EdgeKind start_edge = EdgeKind::Rising;
    EdgeKind end_edge = EdgeKind::Falling;
};

// Not found when no complete interval lies in the window; the keys are the measurement's.
Evaluation measure_complete_intervals(std::span<const model::Pin> pins, SignalEdgeSource& edges,
                                      const IntervalMeasure& request);

}  // namespace qv::analysis
