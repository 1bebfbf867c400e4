#pragma once
// The texts of the Capture Quality panel: what was received and retained, how long ago, and
// the worker's throughput and buffer. Already translated.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app::view {

struct CaptureQualityInputs {
    std::uint64_t scans_received = 0;
    std::uint64_t samples_retained = 0;
    std::optional<std::chrono::steady_clock::duration> since_last_receive;  // nothing before the first
    double effective_samples_per_second = 0.0;
    std::uint64_t buffered_samples = 0;
    std::uint64_t capacity = 0;
    std::uint64_t dropped_samples = 0;
};

// The four lines in their order; the panel adds the capture's failure text below them.
std::vector<std::string> capture_quality_lines(bool chinese, const CaptureQualityInputs& in);

}  // namespace qv::app::view
