// The waveform screenshot report: the request (checks, tab switch, pending report), the
// per-frame step that asks the GUI for a screenshot once the panel is laid out, and the
// completion that crops the panel and writes the PNG and its JSON sidecar.
#include "app/main_app.h"

#include "app/waveform/screenshot_crop.h"
#include "app/waveform/screenshot_sidecar.h"
#include "base/utf8.h"
#include "formats/png/png_rgba_encoder.h"
#include "i18n/translate.h"
#include "platform/atomic_file.h"
#include "waveform/capture_status.h"

#include <limits>
#include <system_error>

namespace qv::app {
namespace {

using agent::WaveformTarget;

std::string path_text(const std::filesystem::path& path) { return base::to_utf8_lossy(path.string()); }

constexpr std::string_view CROP_FAILED = "Unable to crop the selected waveform panel from the application screenshot.";

}  // namespace

std::string_view waveform_report_state_text(WaveformReportState state) {
    switch (state) {
        case WaveformReportState::Pending: return "pending";
        case WaveformReportState::Capturing: return "capturing";
        case WaveformReportState::Complete: return "complete";
        case WaveformReportState::Failed: return "failed";
    }
    return "failed";
}

std::string_view waveform_target_text(WaveformTarget target) {
    return target == WaveformTarget::CpuPackage ? "cpu_package" : "main_waveform";
}

std::optional<std::string> screenshot_output_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

namespace {

void fail_waveform_screenshot_report(MainApp& app, const PendingScreenshotReport& report, std::string failure) {
    app.services().set_status_text(app.tr("Waveform screenshot report failed"));
    app.services().log(LogLevel::Error, failure);
    app.waveform_report.status = WaveformReportStatus{report.png_path, report.metadata_path, std::move(failure),
                                                  WaveformReportState::Failed, report.target};
}

void complete_waveform_screenshot_report(MainApp& app, const PendingScreenshotReport& report, const FramePixels& image,
                                                  std::optional<std::uint64_t> now_unix_ms) {
    const auto bounds = report.panel_rect && image.rgba.size() == std::size_t{image.width} * image.height * 4
                            ? screenshot_crop_bounds(*report.panel_rect, report.pixels_per_point, image.width, image.height)
                            : std::nullopt;
    if (!bounds) return fail_waveform_screenshot_report(app, report, std::string(CROP_FAILED));
    const std::uint64_t w = bounds->width(), h = bounds->height();
    if (w > std::numeric_limits<std::uint32_t>::max()) return fail_waveform_screenshot_report(app, report, "Waveform screenshot width exceeds PNG limits.");
    if (h > std::numeric_limits<std::uint32_t>::max()) return fail_waveform_screenshot_report(app, report, "Waveform screenshot height exceeds PNG limits.");
    const std::vector<std::uint8_t> pixels = crop_rgba(image, *bounds);

    // Written under a temporary name and renamed: a failed report never leaves a half-written PNG.
    auto file = platform::AtomicFile::create(report.png_path);
    if (!file) return fail_waveform_screenshot_report(app, report, "Unable to create " + path_text(report.png_path) + ": " + file.error().text());
    if (!file->write(std::span<const std::uint8_t>(formats::png::png_rgba_header(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)))))
        return fail_waveform_screenshot_report(app, report, "Unable to write PNG header: " + platform::system_error_text(errno));
    auto body = formats::png::png_rgba_body(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), pixels);
    if (!body) return fail_waveform_screenshot_report(app, report, "Unable to write PNG pixels: " + body.error());
    if (!file->write(std::span<const std::uint8_t>(body.value())))
        return fail_waveform_screenshot_report(app, report, "Unable to write PNG pixels: " + platform::system_error_text(errno));
    if (auto committed = file->commit(); !committed)
        return fail_waveform_screenshot_report(app, report, "Unable to finish PNG: " + committed.error().text());

    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(report.png_path, error);
    if (error) return fail_waveform_screenshot_report(app, report, "Unable to inspect " + path_text(report.png_path) + ": " + error.message());

    ScreenshotSidecarInputs sidecar{report.target, report.png_path, report.metadata_path, report.source_label, report.source_path,
                                    report.sample_count, {size, w, h}, now_unix_ms.value_or(0)};
    auto written = write_screenshot_report_json(sidecar);
    if (!written) return fail_waveform_screenshot_report(app, report, written.error());

    std::string message = "Captured " + std::string(waveform_target_text(report.target)) + " waveform report (" +
                          std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(size) + " bytes).";
    app.services().set_status_text(message);
    app.services().log(LogLevel::Success, message);
    app.waveform_report.status = WaveformReportStatus{report.png_path, report.metadata_path, std::move(message),
                                                  WaveformReportState::Complete, report.target};
}

}  // namespace

Result<std::filesystem::path, std::string> request_waveform_screenshot_report(MainApp& app, const std::filesystem::path& output,
                                                                                       bool cpu_package) {
    if (app.waveform_report.pending) return err(std::string("Another waveform screenshot report is already running."));
    if (screenshot_output_extension(output) != std::optional<std::string>("png"))
        return err(std::string("Waveform report output must use the lowercase .png extension."));
    const std::filesystem::path parent = output.parent_path();
    if (parent.empty()) return err(std::string("Waveform report output path has no parent directory."));
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return err("Unable to create waveform report directory " + path_text(parent) + ": " + error.message());

    PendingScreenshotReport report;
    report.png_path = output;
    report.metadata_path = std::filesystem::path(output).replace_extension("json");
    report.target = cpu_package ? WaveformTarget::CpuPackage : WaveformTarget::MainWaveform;
    if (cpu_package) {
        if (!app.packages.installed(FeaturePackageId::CpuBoundaryIo))
            return err(std::string("Install the CPU Boundary I/O package before capturing its report."));
        // Only an imported CPU package waveform exists in this build; a live one is never held.
        if (!app.cpu.cpu_package_run) return err(std::string("The CPU package waveform has no samples to report."));
        report.source_path = app.cpu.cpu_package_run->path;
        // The view is laid out alone for the report; a rectangle from the whole panel before it
        // would crop the wrong region.
        app.waveform_report.cpu_package_panel_rect.reset();
    }
    const capture::Waveform& shown = cpu_package ? app.cpu.cpu_package_run->waveform : app.capture().waveform();
    report.sample_count = waveform::retained_sample_count(shown.history());
    if (!cpu_package && report.sample_count == 0) return err(std::string("The main waveform has no samples to report."));
    report.source_label = shown.source();
    app.window.central_tab = cpu_package ? CentralTab::Cpu : CentralTab::Waveform;
    report.requested_at = app.waveform_report.clock();
    app.waveform_report.status = WaveformReportStatus{report.png_path, report.metadata_path,
                                                  "Waiting for the selected waveform view to render.",
                                                  WaveformReportState::Pending, report.target};
    std::filesystem::path metadata = report.metadata_path;
    app.waveform_report.pending = std::move(report);
    return metadata;
}

void finish_waveform_screenshot_report(MainApp& app, FrameContext& ctx) {
    std::optional<FramePixels> image;
    for (WindowScreenshot& shot : ctx.take_screenshots()) {
        if (shot.user_data == SCREENSHOT_REPORT_TAG) {
            image = std::move(shot.image);
            break;
        }
    }
    if (image && app.waveform_report.pending && app.waveform_report.pending->screenshot_requested) {
        PendingScreenshotReport report = std::move(*app.waveform_report.pending);
        app.waveform_report.pending.reset();
        complete_waveform_screenshot_report(app, report, *image, ctx.now_unix_ms());
    }
    if (!app.waveform_report.pending) return;

    PendingScreenshotReport& pending = *app.waveform_report.pending;
    if (!pending.screenshot_requested) {
        const std::optional<Rect>& rect = pending.target == WaveformTarget::CpuPackage ? app.waveform_report.cpu_package_panel_rect
                                                                                        : app.window.waveform_panel_rect;
        if (rect && rect->max_x > rect->min_x && rect->max_y > rect->min_y) {
            pending.panel_rect = *rect;
            pending.pixels_per_point = ctx.pixels_per_point();
            pending.screenshot_requested = true;
            ctx.request_screenshot(std::string(SCREENSHOT_REPORT_TAG));
            app.waveform_report.status->state = WaveformReportState::Capturing;
            app.waveform_report.status->message = "Capturing only the selected waveform panel.";
        }
    }
    if (app.waveform_report.clock() - pending.requested_at >= SCREENSHOT_REPORT_TIME_LIMIT) {
        const PendingScreenshotReport report = std::move(pending);
        app.waveform_report.pending.reset();
        fail_waveform_screenshot_report(app, report, "The waveform panel was not drawn within 10 seconds; the screenshot report was abandoned.");
        return;
    }
    // The panel must be drawn and the screenshot delivered without waiting for input.
    ctx.request_repaint_after(std::chrono::milliseconds(16));
}

}  // namespace qv::app
