#pragma once
// The waveform screenshot report as the application holds it: the one report waiting for its
// frame, the outcome of the latest report, and where the CPU package waveform area was drawn.

#include "agent/agent_command.h"
#include "app/window/layout_rects.h"
#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

// The text a screenshot carries so that only the report's own screenshot is taken as its image.
inline constexpr std::string_view SCREENSHOT_REPORT_TAG = "quellmar-waveform-report-v1";
// A report whose panel is never drawn, or whose screenshot never arrives (window minimised,
// renderer lost), is abandoned after this long instead of blocking every later report.
inline constexpr std::chrono::seconds SCREENSHOT_REPORT_TIME_LIMIT{10};

struct PendingScreenshotReport {
    std::filesystem::path png_path;
    std::filesystem::path metadata_path;
    std::string source_label;
    std::optional<std::filesystem::path> source_path;
    std::uint64_t sample_count = 0;
    std::optional<Rect> panel_rect;  // GUI points; set when the screenshot is asked for
    float pixels_per_point = 1.0f;
    agent::WaveformTarget target = agent::WaveformTarget::MainWaveform;
    bool screenshot_requested = false;
    // The title of the window last seen over the panel (empty: a menu or an untitled window);
    // none while the panel was uncovered.
    std::optional<std::string> covered_by;
    platform::MonotonicInstant requested_at{};
};

enum class WaveformReportState : std::uint8_t { Pending, Capturing, Complete, Failed };

// "pending", "capturing", "complete" or "failed".
std::string_view waveform_report_state_text(WaveformReportState state);
// "main_waveform" or "cpu_package".
std::string_view waveform_target_text(agent::WaveformTarget target);

// The text after the last "." of the final path component; none for "..", a name without a dot
// or one whose only dot leads it.
std::optional<std::string> screenshot_output_extension(const std::filesystem::path& path);

struct WaveformReportStatus {
    std::filesystem::path png_path;
    std::filesystem::path metadata_path;
    std::string message;
    WaveformReportState state = WaveformReportState::Pending;
    agent::WaveformTarget target = agent::WaveformTarget::MainWaveform;
};

struct ScreenshotReportState {
    std::optional<PendingScreenshotReport> pending;
    // Absent until the first accepted request, then the latest report's outcome.
    std::optional<WaveformReportStatus> status;
    // Where the CPU tab last laid out its package waveform area (the main one is in WindowState).
    std::optional<Rect> cpu_package_panel_rect;
    // The time limit's clock; tests replace it.
    std::function<platform::MonotonicInstant()> clock = platform::monotonic_now;
};

}  // namespace qv::app
