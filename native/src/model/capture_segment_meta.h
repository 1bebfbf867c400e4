#pragma once
// The provenance of the latest capture segment, and the two readers of signal
// members that the offline converter uses.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"

namespace qv::model {

// Outcome codes of a capture segment's provenance record.
enum class AcquisitionOutcome : std::uint8_t { NotStarted = 0, Running = 1, Completed = 2, Interrupted = 3 };

struct CaptureSegmentMeta {
    AcquisitionOutcome outcome = AcquisitionOutcome::NotStarted;
    std::optional<std::string> model_sha256;
    std::string source;
    std::uint64_t segment_start_us = 0;
    std::optional<std::uint64_t> segment_started_unix_ms;
    std::optional<std::uint64_t> completed_end_us;
    std::optional<std::string> failure;

    // Seven members in name order; absent values are null.
    nlohmann::ordered_json serialize() const;
};

Result<std::vector<std::string>, std::string> recording_signal_key(const nlohmann::json& signals);
Result<std::vector<std::string>, std::string> recording_signal_label(const nlohmann::json& signals);

}  // namespace qv::model