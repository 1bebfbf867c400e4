/*
 * Measures a captured waveform and decides whether it proves stable hardware timing. The visible
 * signal pins become lanes; the rows give timestamp statistics, per-lane transitions and a counter
 * match. These results are gathered in one WaveformValidation, which the gate then reads, so the
 * gate has to come last. The source label decides whether the capture counts as hardware, and the
 * final claim simply repeats the gate's status.
 */
#include "analysis/validation/proof_checks.h"

#include "analysis/sample_steps.h"

#include <algorithm>
#include <cstdio>

namespace qv::analysis::validation {

namespace {

constexpr std::string_view kHardwareCapture = "hardware-capture";
constexpr std::string_view kSamplerTicks = "fpga-sampler-hardware-ticks";

// The steps and whether they are clean: every step forward.
struct TimestampStats {
    SampleSteps steps;
    bool clean = false;
};

TimestampStats timestamp_stats(std::span<const model::HistorySample> rows) {
    TimestampStats s{sample_steps(rows)};
    // The size test comes first, so size() - 1 cannot wrap on an empty capture. Times 0, 10, 10,
    // 20 have two forward steps and one repeat, so they are not clean. A single row is not clean
    // either.
    s.clean = rows.size() >= 2 && s.steps.backwards == 0 && s.steps.repeats == 0 && s.steps.forward == rows.size() - 1;
    return s;
}

double to_ms(std::uint64_t us) { return static_cast<double>(us) / 1000.0; }

std::optional<double> ms_of(const std::optional<std::uint64_t>& us) {
    return us ? std::optional<double>(to_ms(*us)) : std::nullopt;
}

// Walks the rows once, keeping the last known level of each lane, and fills in the names
// afterwards.
std::vector<LaneStats> lane_activity(std::span<const Lane> lanes, std::span<const model::HistorySample> rows) {
    std::vector<LaneStats> stats(lanes.size());
    std::vector<std::optional<std::uint8_t>> previous(lanes.size());
    for (const model::HistorySample& row : rows) {
        for (std::size_t i = 0; i < lanes.size(); ++i) {
            const std::uint8_t level = lane_level(row, lanes[i].pin_index);
            if (!is_binary_level(level)) {
                // Forgetting the level means no transition is counted across an unknown sample.
                // The levels 0, 1, unknown, 0, 1 give four valid samples and two transitions, not
                // three.
                previous[i].reset();
                continue;
            }
            ++stats[i].valid_samples;
            if (previous[i] && *previous[i] != level) ++stats[i].transition_count;
            previous[i] = level;
        }
    }
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const model::Pin& pin = *lanes[i].pin;
        stats[i].key = lane_key(pin);
        stats[i].name = pin.display_name();
        stats[i].pin_number = pin.number;
        stats[i].activity = stats[i].transition_count > 0 ? "active" : "static";
    }
    return stats;
}

std::string three_decimals_ms(double ms) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f ms", ms);
    return text;
}

// Reads the source, sample count, pattern and activity from `v`, so those must be filled in before
// the call. The first three checks share the `hardware` flag: any other source fails all three and
// can reach at most 5 of 8.
ProofGate proof_gate(const WaveformValidation& v, const TimestampStats& t, bool hardware) {
    const bool enough = v.sample_count >= kProofMinSampleCount;
    // The presence of max_us is tested before it is read. The limit is inclusive, so a longest
    // step of exactly 1000 us passes.
    const bool interval_ok = t.clean && t.steps.max_us && *t.steps.max_us <= kProofMaxIntervalUs;
    const std::string max_detail = t.steps.max_us ? three_decimals_ms(to_ms(*t.steps.max_us)) : "no positive interval";
    const bool pattern_ok = v.pattern.status == "pass";
    ProofGate gate;
    gate.checks = {
        {"hardware_capture_source", "Hardware capture source", hardware, v.source},
        {"fpga_sampler_mode", "FPGA Sampler capture mode", hardware,
         hardware ? "hardware sampler timing" : "Boundary Scan or generated timing"},
        {"hardware_timestamped", "Hardware timestamped", hardware, hardware ? "true" : "false"},
        {"minimum_sample_count", ">=1000 samples", enough, std::to_string(v.sample_count) + " samples"},
        {"timestamp_integrity", "Timestamp integrity", t.clean,
         t.clean ? "monotonic, unique timestamps" : "timestamp review required"},
        {"max_interval_le_1ms", "Max interval <=1 ms", interval_ok, max_detail},
        {"logic_activity", "Logic activity", v.logic_activity_pass,
         v.logic_activity_pass ? "digital transitions observed" : "no digital transitions"},
        {"deterministic_pattern", "Deterministic LED pattern", pattern_ok,
         pattern_ok ? "deterministic_counter_v1 matched" : "pattern mismatch or insufficient data"},
    };
    for (const ProofCheck& check : gate.checks) {
        if (check.pass)
            ++gate.passed_count;
        else
            gate.failed_checks.push_back(check.id);
    }
    // Compared with the constant, not with the size of the list, so adding or removing a check
    // means changing kProofCheckCount too; otherwise the gate could not pass.
    gate.status = gate.passed_count == kProofCheckCount ? "pass" : "fail";
    return gate;
}

}  // namespace

bool is_hardware_source(std::string_view source_label) {
    return source_label == kHardwareCapture || source_label == kSamplerTicks;
}

std::string normalised_source(std::string_view source_label) {
    return std::string(is_hardware_source(source_label) ? kHardwareCapture : source_label);
}

// Each lane keeps its pin's position in the full list, because row levels are indexed by pin and
// not by lane. If only pins 0 and 2 qualify, lane 1 has pin_index 2. Lanes also point into `pins`,
// which must stay alive and unchanged while they are used.
std::vector<Lane> select_digital_signals(const std::vector<model::Pin>& pins) {
    std::vector<Lane> lanes;
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].visible && model::direction_is_signal(pins[i].direction)) lanes.push_back({i, &pins[i]});
    return lanes;
}

std::string lane_key(const model::Pin& pin) { return pin.id + "::" + pin.display_name(); }

WaveformValidation evaluate_proof_checks(const model::JtagDevice& device, std::span<const model::HistorySample> rows,
                                         std::string_view source_label) {
    const std::vector<Lane> lanes = select_digital_signals(device.pins);
    const TimestampStats t = timestamp_stats(rows);

    WaveformValidation v;
    v.sample_count = rows.size();
    v.signal_count = lanes.size();
    // The count is unsigned, so the empty case is handled apart to avoid wrapping.
    v.interval_count = rows.empty() ? 0 : rows.size() - 1;
    v.positive_interval_count = t.steps.forward;
    // When the last row is earlier than the first, duration, average interval and rate all stay
    // empty.
    if (!rows.empty() && rows.back().time_us >= rows.front().time_us) {
        const std::uint64_t span_us = rows.back().time_us - rows.front().time_us;
        v.duration_ms = to_ms(span_us);
        if (rows.size() >= 2 && span_us > 0) {
            // Divides by the number of intervals, not rows: 1001 rows spanning 500,000 us give 500
            // us, so 0.5 ms and 2000 Hz.
            const double average_us = static_cast<double>(span_us) / static_cast<double>(rows.size() - 1);
            v.average_interval_ms = average_us / 1000.0;
            if (*v.average_interval_ms > 0.0) v.average_sample_rate_hz = 1'000'000.0 / average_us;
        }
    }
    v.min_interval_ms = ms_of(t.steps.min_us);
    v.max_interval_ms = ms_of(t.steps.max_us);
    // The spread between the longest and shortest step: 130 us and 90 us give 0.04 ms.
    if (t.steps.min_us && t.steps.max_us) v.jitter_span_ms = to_ms(*t.steps.max_us - *t.steps.min_us);
    v.non_monotonic_count = t.steps.backwards;
    v.duplicate_interval_count = t.steps.repeats;
    v.timestamp_integrity_pass = t.clean;
    v.le_1ms_target_met = t.clean && t.steps.max_us && *t.steps.max_us <= kProofMaxIntervalUs;

    v.lane_stats = lane_activity(lanes, rows);
    for (const LaneStats& lane : v.lane_stats) {
        if (lane.transition_count > 0) ++v.active_lane_count;
        v.transition_count += lane.transition_count;
    }
    // Must be set before the pattern match below, which takes it as an input. One transition on
    // any lane is enough.
    v.logic_activity_pass = v.transition_count > 0;
    v.pattern = match_deterministic_counter(lanes, rows, v.logic_activity_pass, led_counter_bit_table(device, lanes));

    const bool hardware = is_hardware_source(source_label);
    v.source = normalised_source(source_label);
    v.hardware_timestamped = hardware;
    v.stable_le_1ms_eligible = hardware;
    // Runs after the source, activity and pattern are set; calling it earlier would judge their
    // default values.
    v.proof_gate = proof_gate(v, t, hardware);
    v.stable_le_1ms_hardware_claim = v.proof_gate.status == "pass";
    return v;
}

}  // namespace qv::analysis::validation
