// Pulse-width and period checks: each names the measurement of its complete intervals.

#include "analysis/interval_measure.h"

namespace qv::analysis {

// A high pulse runs from a rising edge to the next falling one, a low pulse the other way round;
// label and both edges must switch together, or the numbers would be reported under the wrong
// name.
Evaluation evaluate_check(const PulseWidthCheck& check, CheckContext& context) {
    const bool high = check.which == PulseLevel::High;
    return measure_complete_intervals(
        context.pins, context.edges,
        IntervalMeasure{check.t_start_us, check.t_end_us, check.min_us, check.max_us, check.signal,
                        high ? "high_pulse_width" : "low_pulse_width", high ? EdgeKind::Rising : EdgeKind::Falling,
                        high ? EdgeKind::Falling : EdgeKind::Rising});
}

// The same kind opens and closes an interval, so neighbouring periods share an edge.
Evaluation evaluate_check(const PeriodCheck& check, CheckContext& context) {
    const bool rising = check.which != EdgeKind::Falling;
    return measure_complete_intervals(
        context.pins, context.edges,
        IntervalMeasure{check.t_start_us, check.t_end_us, check.min_us, check.max_us, check.signal,
                        rising ? "rising_to_rising_period" : "falling_to_falling_period", check.which, check.which});
}

}  // namespace qv::analysis
