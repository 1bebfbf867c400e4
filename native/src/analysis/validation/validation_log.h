#pragma once
// The activity-log lines of a waveform validation: the translated summary (filled by the
// caller) and the three English lines with their levels.

#include "activity/activity_log.h"
#include "analysis/validation/proof_checks.h"

#include <string>
#include <vector>

namespace qv::analysis::validation {

inline constexpr std::string_view kValidationSummaryTemplate =
    "Validation: {samples} samples, {rate} Hz, max {max}, proof {passed}/{total}";

struct ValidationLogLine {
    activity::LogLevel level;
    std::string text;
};

// The placeholder values of the summary: rate with one decimal or "--"; max with three
// decimals and " ms" or "n/a".
struct ValidationSummaryValues {
    std::string samples;
    std::string rate;
    std::string max;
    std::string passed;
    std::string total;
};
ValidationSummaryValues validation_summary_values(const WaveformValidation& v);

// The timestamp, activity and proof lines, in that order.
std::vector<ValidationLogLine> validation_detail_lines(const WaveformValidation& v);

}  // namespace qv::analysis::validation
