/*
 * Turns a finished waveform validation into a JSON tree for reports. sample_statistics_json builds
 * the root object and calls the other builders for the lane list, the pattern result and the proof
 * gate, so each nested part has one place that fixes its shape. The functions share no state and
 * compute no verdicts: counts, flags and statuses are copied as the validation left them, and just
 * the optional floats are filtered on the way.
 */
#include "analysis/validation/validation_json.h"

#include <cmath>

namespace qv::analysis::validation {

using nlohmann::json;

json float_or_null(const std::optional<double>& value) {
    // The presence test comes first because an empty optional must not be dereferenced. NaN and
    // infinity have no JSON number form, so they become null in the tree itself, and code that
    // inspects the value before it is serialized sees the null too.
    if (!value || !std::isfinite(*value)) return nullptr;
    return *value;
}

json lane_activity_json(const std::vector<LaneStats>& lanes) {
    // Starting from an explicit array makes an empty lane list come out as []; a
    // default-constructed json would stay null until the first push_back.
    json list = json::array();
    for (const LaneStats& lane : lanes)
        list.push_back({{"activity", lane.activity},
                        {"key", lane.key},
                        {"name", lane.name},
                        {"pin_number", lane.pin_number},
                        {"transition_count", lane.transition_count},
                        {"valid_samples", lane.valid_samples}});
    return list;
}

json pattern_validation_json(const PatternValidation& pattern) {
    json lanes = json::array();
    for (const PatternLane& lane : pattern.lane_stats)
        lanes.push_back({{"half_period_samples", lane.half_period_samples},
                         {"inferred_phase_samples", lane.inferred_phase_samples},
                         {"key", lane.key},
                         {"mismatch_count", lane.mismatch_count}});
    return {{"lane_stats", std::move(lanes)},
            {"mismatch_count", pattern.mismatch_count},
            {"pattern", pattern.pattern},
            {"pattern_lane_count", pattern.pattern_lane_count},
            {"status", pattern.status}};
}

// The counts and the failed list come from the gate and are not recomputed from its checks, so
// whoever fills a ProofGate must keep them in agreement.
json check_summary_json(const ProofGate& gate) {
    json checks = json::array();
    for (const ProofCheck& check : gate.checks)
        checks.push_back({{"detail", check.detail}, {"id", check.id}, {"label", check.label}, {"pass", check.pass}});
    return {{"checks", std::move(checks)},
            {"failed_checks", gate.failed_checks},
            {"passed_count", gate.passed_count},
            {"status", gate.status},
            {"total_count", gate.total_count}};
}

json sample_statistics_json(const WaveformValidation& v) {
    // An absent float keeps its key with a null value, so readers can rely on the same set of keys
    // for each validation.
    return {{"active_lane_count", v.active_lane_count},
            {"average_interval_ms", float_or_null(v.average_interval_ms)},
            {"average_sample_rate_hz", float_or_null(v.average_sample_rate_hz)},
            {"duplicate_interval_count", v.duplicate_interval_count},
            {"duration_ms", float_or_null(v.duration_ms)},
            {"hardware_timestamped", v.hardware_timestamped},
            {"interval_count", v.interval_count},
            {"invalid_timestamp_count", v.invalid_timestamp_count},
            {"jitter_span_ms", float_or_null(v.jitter_span_ms)},
            {"lane_stats", lane_activity_json(v.lane_stats)},
            {"le_1ms_target_met", v.le_1ms_target_met},
            {"logic_activity_pass", v.logic_activity_pass},
            {"max_interval_ms", float_or_null(v.max_interval_ms)},
            {"min_interval_ms", float_or_null(v.min_interval_ms)},
            {"non_monotonic_count", v.non_monotonic_count},
            {"pattern", pattern_validation_json(v.pattern)},
            {"positive_interval_count", v.positive_interval_count},
            {"proof_gate", check_summary_json(v.proof_gate)},
            {"sample_count", v.sample_count},
            {"signal_count", v.signal_count},
            {"source", v.source},
            {"stable_le_1ms_eligible", v.stable_le_1ms_eligible},
            {"stable_le_1ms_hardware_claim", v.stable_le_1ms_hardware_claim},
            {"timestamp_integrity_pass", v.timestamp_integrity_pass},
            {"transition_count", v.transition_count}};
}

}  // namespace qv::analysis::validation
