#pragma once
// The JSON forms of a proof-check result and its parts. Objects keep their keys in byte order;
// absent or non-finite floats are null.

#include "analysis/validation/proof_checks.h"

#include <nlohmann/json.hpp>

namespace qv::analysis::validation {

// A float as reports write it: null when absent or not finite.
nlohmann::json float_or_null(const std::optional<double>& value);

nlohmann::json sample_statistics_json(const WaveformValidation& validation);
nlohmann::json lane_activity_json(const std::vector<LaneStats>& lanes);
nlohmann::json pattern_validation_json(const PatternValidation& pattern);
nlohmann::json check_summary_json(const ProofGate& gate);

}  // namespace qv::analysis::validation
