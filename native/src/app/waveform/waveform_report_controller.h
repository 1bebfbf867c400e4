#pragma once
// The waveform screenshot report: one report at a time waits for its panel to be laid out, asks
// the window for a screenshot, then crops it and writes the PNG and its JSON sidecar. It owns the
// pending report and the latest outcome, and reports through the status line and the activity log.

#include "app/controller.h"
#include "app/shared_services.h"
#include "app/waveform/screenshot_report_state.h"
#include "base/result.h"
#include "capture/waveform.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qv::app {

struct FramePixels;

// What a report is asked of, as the caller finds it.
struct ScreenshotSubject {
    agent::WaveformTarget target = agent::WaveformTarget::MainWaveform;
    const capture::Waveform* main_waveform = nullptr;
    bool cpu_package_installed = false;
    // The imported CPU package waveform and its file; none while no CPU package run is held.
    const capture::Waveform* cpu_package_waveform = nullptr;
    std::optional<std::filesystem::path> cpu_package_path;
};

class WaveformReportController final : public Controller {
public:
    explicit WaveformReportController(SharedServices& services) : services_(services) {}

    // The metadata path, or the refusal's text. The caller shows the tab of the subject's view.
    Result<std::filesystem::path, std::string> request(const std::filesystem::path& output, const ScreenshotSubject& subject);
    // Run after the central page is laid out: asks for the screenshot once the subject's panel
    // is known (main_panel_rect: where the main waveform panel was drawn), takes it and writes the
    // files, or abandons a report past its time limit.
    void finish(FrameContext& ctx, const std::optional<Rect>& main_panel_rect);

    const std::optional<PendingScreenshotReport>& pending() const { return state_.pending; }
    const std::optional<WaveformReportStatus>& status() const { return state_.status; }
    // Where the CPU tab laid out its package waveform area in this frame.
    void set_cpu_package_panel_rect(const Rect& rect) { state_.cpu_package_panel_rect = rect; }
    // The time limit's clock; tests replace it.
    void set_clock(std::function<platform::MonotonicInstant()> clock) { state_.clock = std::move(clock); }

private:
    void fail(const PendingScreenshotReport& report, std::string failure);
    void complete(const PendingScreenshotReport& report, const FramePixels& image, std::optional<std::uint64_t> now_unix_ms);

    SharedServices& services_;
    ScreenshotReportState state_;
};

}  // namespace qv::app
