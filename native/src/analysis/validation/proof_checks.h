#pragma once
// The proof checks on the retained samples of the current waveform: timestamp statistics,
// per-lane activity, the deterministic-counter match and the eight named checks that decide
// whether a capture proves stable <=1 ms hardware timing. Pure; nothing is kept between calls.

#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::analysis::validation {

inline constexpr std::uint64_t kProofMinSampleCount = 1000;
inline constexpr std::uint64_t kProofMaxIntervalUs = 1000;
inline constexpr std::uint64_t kProofCheckCount = 8;

// One pin that carries a waveform lane, with its position in the device's pin list.
struct Lane {
    std::size_t pin_index = 0;
    const model::Pin* pin = nullptr;
};

struct LaneStats {
    std::string key;
    std::string name;
    std::string pin_number;
    std::uint64_t valid_samples = 0;
    std::uint64_t transition_count = 0;
    std::string activity;  // "active" or "static"
};

struct PatternLane {
    std::string key;
    std::uint64_t half_period_samples = 1;
    std::uint64_t inferred_phase_samples = 0;
    std::uint64_t mismatch_count = 0;
};

struct PatternValidation {
    std::string pattern = "deterministic_counter_v1";
    std::string status = "needs_review";  // or "pass"
    std::uint64_t mismatch_count = 0;
    std::uint64_t pattern_lane_count = 0;
    std::vector<PatternLane> lane_stats;
};

struct ProofCheck {
    std::string id;
    std::string label;
    bool pass = false;
    std::string detail;
};

struct ProofGate {
    std::string status = "fail";  // or "pass"
    std::uint64_t passed_count = 0;
    std::uint64_t total_count = kProofCheckCount;
    std::vector<std::string> failed_checks;
    std::vector<ProofCheck> checks;
};

struct WaveformValidation {
    std::string source;
    std::uint64_t sample_count = 0;
    std::uint64_t signal_count = 0;
    std::optional<double> duration_ms;
    std::uint64_t interval_count = 0;
    std::uint64_t positive_interval_count = 0;
    std::optional<double> average_interval_ms;
    std::optional<double> average_sample_rate_hz;
    std::optional<double> min_interval_ms;
    std::optional<double> max_interval_ms;
    std::optional<double> jitter_span_ms;
    std::uint64_t invalid_timestamp_count = 0;
    std::uint64_t non_monotonic_count = 0;
    std::uint64_t duplicate_interval_count = 0;
    bool timestamp_integrity_pass = false;
    bool le_1ms_target_met = false;
    std::uint64_t active_lane_count = 0;
    std::uint64_t transition_count = 0;
    bool logic_activity_pass = false;
    bool hardware_timestamped = false;
    bool stable_le_1ms_eligible = false;
    bool stable_le_1ms_hardware_claim = false;
    std::vector<LaneStats> lane_stats;
    PatternValidation pattern;
    ProofGate proof_gate;
};

// "hardware-capture" and "fpga-sampler-hardware-ticks" are hardware sources; every other label
// (generated data, host-timed boundary scan) is not.
bool is_hardware_source(std::string_view source_label);
// "hardware-capture" for a hardware source, else the label unchanged.
std::string normalised_source(std::string_view source_label);

// Visible pins of a digital kind (input, output, bidir, clock, z), in pin-list order.
std::vector<Lane> select_digital_signals(const std::vector<model::Pin>& pins);

// "{id}::{display name}": the name of a lane in every record and report.
std::string lane_key(const model::Pin& pin);

// A lane's level in a row: the row's level at the pin index, unknown (3) past its end.
inline std::uint8_t lane_level(const model::HistorySample& row, std::size_t pin_index) {
    return pin_index < row.levels.size() ? row.levels[pin_index] : model::kLevelUnknown;
}
inline bool is_binary_level(std::uint8_t level) { return level == model::kLevelLow || level == model::kLevelHigh; }

// The counter match; `bit_table`, when given, names the counter bit each lane watches.
PatternValidation match_deterministic_counter(std::span<const Lane> lanes, std::span<const model::HistorySample> rows,
                                              bool activity, std::optional<std::span<const std::uint8_t>> bit_table);

// The bit table of the LED-counter fixture design, or none for any other device.
std::optional<std::span<const std::uint8_t>> led_counter_bit_table(const model::JtagDevice& device,
                                                                   std::span<const Lane> lanes);

// Never fails: empty inputs give a result whose checks fail.
WaveformValidation evaluate_proof_checks(const model::JtagDevice& device, std::span<const model::HistorySample> rows,
                                         std::string_view source_label);

}  // namespace qv::analysis::validation
