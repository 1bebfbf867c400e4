/*
 * Formats a waveform validation as text for the activity log. One function fills the placeholder
 * strings of the summary template, the other writes three finished English lines whose level
 * follows the pass flag each line reports. Both read the validation without changing it and share
 * the helper that prints milliseconds.
 */
#include "analysis/validation/validation_log.h"

#include <cstdio>

namespace qv::analysis::validation {

namespace {

using activity::LogLevel;

std::string ms_or_na(const std::optional<double>& ms) {
    if (!ms) return "n/a";
    char text[64];
    // Three decimals are rounded, so 1.0004 prints as "1.000 ms"; pass or fail must be read from
    // the flags, not from this text. snprintf cuts an overlong number at the buffer's end.
    std::snprintf(text, sizeof text, "%.3f ms", *ms);
    return text;
}

LogLevel pass_level(bool pass) { return pass ? LogLevel::Success : LogLevel::Warning; }

}  // namespace

ValidationSummaryValues validation_summary_values(const WaveformValidation& v) {
    ValidationSummaryValues s;
    s.samples = std::to_string(v.sample_count);
    if (v.average_sample_rate_hz) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", *v.average_sample_rate_hz);
        s.rate = text;
    } else {
        s.rate = "--";
    }
    s.max = ms_or_na(v.max_interval_ms);
    s.passed = std::to_string(v.proof_gate.passed_count);
    s.total = std::to_string(v.proof_gate.total_count);
    return s;
}

std::vector<ValidationLogLine> validation_detail_lines(const WaveformValidation& v) {
    std::vector<ValidationLogLine> lines;
    lines.push_back({pass_level(v.timestamp_integrity_pass),
                     "Timestamp validation: " + std::to_string(v.non_monotonic_count) + " non-monotonic, " +
                         std::to_string(v.duplicate_interval_count) + " duplicate; average " +
                         ms_or_na(v.average_interval_ms) + ", min " + ms_or_na(v.min_interval_ms) + ", max " +
                         ms_or_na(v.max_interval_ms) + ", jitter " + ms_or_na(v.jitter_span_ms) + "."});
    lines.push_back({pass_level(v.logic_activity_pass),
                     "Logic activity: " + std::to_string(v.active_lane_count) + " active lane(s), " +
                         std::to_string(v.transition_count) + " transition(s); deterministic pattern " +
                         v.pattern.status + "."});
    // Stays empty when no check failed, so the proof line then ends after the count. With failed
    // checks a and b it becomes " Failed: a, b.", the leading space separating it from the
    // sentence before.
    std::string failed;
    if (!v.proof_gate.failed_checks.empty()) {
        failed = " Failed: ";
        for (std::size_t i = 0; i < v.proof_gate.failed_checks.size(); ++i) {
            if (i != 0) failed += ", ";
            failed += v.proof_gate.failed_checks[i];
        }
        failed += ".";
    }
    // Level and wording both follow the hardware claim flag. The explicit std::string is needed
    // because the next operand is also a character pointer, and two pointers cannot be added.
    lines.push_back({pass_level(v.stable_le_1ms_hardware_claim),
                     std::string("Stable <=1 ms hardware proof: ") +
                         (v.stable_le_1ms_hardware_claim ? "PROVEN" : "NOT PROVEN") + " (" +
                         std::to_string(v.proof_gate.passed_count) + "/8 checks)." + failed});
    return lines;
}

}  // namespace qv::analysis::validation
