#pragma once
// The provenance of the latest capture segment, and the two readers of signal
// members that the offline converter uses.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace qv::model {

struct CaptureSegmentMeta {
    std::uint8_t outcome = 0;  // 0 not started, 1 running, 2 completed, 3 interrupted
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