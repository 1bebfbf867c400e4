#pragma once
// The JSON sidecar of a waveform screenshot report: which waveform the PNG shows, where that
// waveform came from, and the image's size. Keys are written in sorted order, pretty-printed.

#include "agent/agent_command.h"
#include "base/result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

inline constexpr std::string_view SCREENSHOT_REPORT_SCHEMA = "quellmar.waveform_screenshot_report.v1";

struct ScreenshotImageFacts {
    std::uint64_t bytes = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    friend bool operator==(const ScreenshotImageFacts&, const ScreenshotImageFacts&) = default;
};

struct ScreenshotSidecarInputs {
    agent::WaveformTarget target = agent::WaveformTarget::MainWaveform;
    std::filesystem::path png_path;
    std::filesystem::path metadata_path;
    std::string source_label;
    std::optional<std::filesystem::path> source_path;
    std::uint64_t sample_count = 0;
    ScreenshotImageFacts image;
    std::uint64_t generated_at_unix_ms = 0;  // 0 when the clock reads before 1970
};

// "imported_file_analysis_not_live_hardware_proof" for a waveform read from a recording file,
// "current_application_view" otherwise.
std::string_view screenshot_evidence_boundary(std::string_view source_label);

nlohmann::json screenshot_sidecar_json(const ScreenshotSidecarInputs& in);

// Writes the sidecar to its metadata path (under a temporary name, renamed when complete).
// Error: "Unable to create {path}" or "Unable to write {path}".
Result<ScreenshotImageFacts, std::string> write_screenshot_report_json(const ScreenshotSidecarInputs& in);

}  // namespace qv::app
