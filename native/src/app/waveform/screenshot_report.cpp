// The waveform screenshot report: the request (checks, tab switch, pending report), the
// per-frame step that asks the GUI for a screenshot once the panel is laid out, and the
// completion that crops the panel and writes the PNG and its JSON sidecar.
#include "app/waveform/waveform_report_controller.h"

#include "app/frame/frame_context.h"
#include "app/waveform/screenshot_crop.h"
#include "app/waveform/screenshot_sidecar.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "formats/png/png_rgba_encoder.h"
#include "i18n/translate.h"
#include "platform/atomic_file.h"
#include "waveform/capture_status.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace qv::app {
namespace {

using agent::WaveformTarget;


constexpr std::string_view CROP_FAILED = "Unable to crop the selected waveform panel from the application screenshot.";

// The comparisons are strict, so rectangles that only touch do not overlap: a panel ending at x =
// 100 and a window starting there give 100 > 100, which is false.
bool overlap(const Rect& a, const Rect& b) {
    return std::min(a.max_x, b.max_x) > std::max(a.min_x, b.min_x) && std::min(a.max_y, b.max_y) > std::max(a.min_y, b.min_y);
}

// A screenshot shows whatever lies in front of the panel, so the report waits for it to go.
std::optional<std::string> covering_window(const Rect& panel, const std::vector<FrontWindow>& windows) {
    // The first overlapping window in the list is the one named. If several cover the panel, the
    // next is named once this one has gone.
    for (const FrontWindow& window : windows)
        if (overlap(panel, window.rect)) return window.title;
    return std::nullopt;
}

std::string waiting_for_uncover_text(const std::string& title) {
    if (title.empty()) return "Waiting for a menu or window over the waveform panel to close.";
    return "Waiting for the " + title + " window over the waveform panel to close.";
}

std::string stayed_covered_text(const std::string& title) {
    if (title.empty()) return "A menu or window stayed over the waveform panel for 10 seconds; close it and ask again.";
    return "The " + title + " window stayed over the waveform panel for 10 seconds; close it and ask again.";
}

}  // namespace

std::string_view waveform_report_state_text(WaveformReportState state) {
    switch (state) {
        case WaveformReportState::Pending: return "pending";
        case WaveformReportState::Capturing: return "capturing";
        case WaveformReportState::Complete: return "complete";
        case WaveformReportState::Failed: return "failed";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "failed";
}

std::string_view waveform_target_text(WaveformTarget target) {
    return target == WaveformTarget::CpuPackage ? "cpu_package" : "main_waveform";
}

// The case is kept, so "a.PNG" gives "PNG", which the request refuses. "a.b.png" gives "png", and
// "shot." gives an empty text rather than none.
std::optional<std::string> screenshot_output_extension(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

// Publishes the failure as status text, log entry and report status. It leaves the pending slot
// alone, so the caller must already have taken the report out of it. The failure text is moved
// only at its last use, after it has been logged.
void WaveformReportController::fail(const PendingScreenshotReport& report, std::string failure) {
    services_.set_status_text(services_.tr("Waveform screenshot report failed"));
    services_.log(LogLevel::Error, failure);
    state_.status = WaveformReportStatus{report.png_path, report.metadata_path, std::move(failure), WaveformReportState::Failed,
                                         report.target};
}

// Runs the whole output in one call: crop, PNG, file size, sidecar, then status. Each failing step
// returns through fail, so Complete is set only after both files have been written. A sidecar
// failure therefore fails the report although the PNG is already in place.
void WaveformReportController::complete(const PendingScreenshotReport& report, const FramePixels& image,
                                        std::optional<std::uint64_t> now_unix_ms) {
    // crop_rgba reads straight from the buffer, so the buffer must hold exactly four bytes per
    // pixel before any bounds are computed. A missing panel rectangle, a wrong buffer size and an
    // empty crop all give the same failure.
    const auto bounds = report.panel_rect && image.rgba.size() == std::size_t{image.width} * image.height * 4
                            ? screenshot_crop_bounds(*report.panel_rect, report.pixels_per_point, image.width, image.height)
                            : std::nullopt;
    if (!bounds) return fail(report, std::string(CROP_FAILED));
    const std::uint64_t w = bounds->width(), h = bounds->height();
    // Both sizes are checked before the casts to 32 bits below, which would silently drop the high
    // bits.
    if (w > std::numeric_limits<std::uint32_t>::max()) return fail(report, "Waveform screenshot width exceeds PNG limits.");
    if (h > std::numeric_limits<std::uint32_t>::max()) return fail(report, "Waveform screenshot height exceeds PNG limits.");
    const std::vector<std::uint8_t> pixels = crop_rgba(image, *bounds);

    // Written under a temporary name and renamed: a failed report never leaves a half-written PNG.
    auto file = platform::AtomicFile::create(report.png_path);
    if (!file) return fail(report, "Unable to create " + base::path_text(report.png_path) + ": " + file.error().text());
    if (!file->write(std::span<const std::uint8_t>(formats::png::png_rgba_header(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)))))
        return fail(report, "Unable to write PNG header: " + platform::system_error_text(errno));
    auto body = formats::png::png_rgba_body(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), pixels);
    if (!body) return fail(report, "Unable to write PNG pixels: " + body.error());
    if (!file->write(std::span<const std::uint8_t>(body.value())))
        return fail(report, "Unable to write PNG pixels: " + platform::system_error_text(errno));
    // Until the commit succeeds, the PNG is not under its final name, so the size query below has
    // to come after it.
    if (auto committed = file->commit(); !committed)
        return fail(report, "Unable to finish PNG: " + committed.error().text());

    std::error_code error;
    // The byte count goes into both the sidecar and the success message. The overload with an
    // error code reports a failure here instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(report.png_path, error);
    if (error) return fail(report, "Unable to inspect " + base::path_text(report.png_path) + ": " + error.message());

    // A missing wall-clock time is recorded as 0.
    ScreenshotSidecarInputs sidecar{report.target, report.png_path, report.metadata_path, report.source_label, report.source_path,
                                    report.sample_count, {size, w, h}, now_unix_ms.value_or(0)};
    auto written = write_screenshot_report_json(sidecar);
    if (!written) return fail(report, written.error());

    std::string message = "Captured " + std::string(waveform_target_text(report.target)) + " waveform report (" +
                          std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(size) + " bytes).";
    services_.set_status_text(message);
    services_.log(LogLevel::Success, message);
    state_.status = WaveformReportStatus{report.png_path, report.metadata_path, std::move(message), WaveformReportState::Complete,
                                         report.target};
}

// Checks and queues a report; the image is taken and written by finish in later frames. The new
// status and the pending report are set only after the last check, so a refusal leaves the
// previous report's status as it was. The returned path is where the sidecar will go:
// "out/shot.png" gives "out/shot.json".
Result<std::filesystem::path, std::string> WaveformReportController::request(const std::filesystem::path& output,
                                                                             const ScreenshotSubject& subject) {
    const bool cpu_package = subject.target == WaveformTarget::CpuPackage;
    // There is a single slot, which finish frees on completion, failure or timeout.
    if (state_.pending) return err(std::string("Another waveform screenshot report is already running."));
    // Comparing optionals also refuses a name without an extension, since none never equals "png".
    if (screenshot_output_extension(output) != std::optional<std::string>("png"))
        return err(std::string("Waveform report output must use the lowercase .png extension."));
    const std::filesystem::path parent = output.parent_path();
    // A bare "shot.png" has an empty parent and is refused.
    if (parent.empty()) return err(std::string("Waveform report output path has no parent directory."));
    std::error_code error;
    // A directory that already exists is not an error.
    std::filesystem::create_directories(parent, error);
    if (error) return err("Unable to create waveform report directory " + base::path_text(parent) + ": " + error.message());

    PendingScreenshotReport report;
    report.png_path = output;
    report.metadata_path = std::filesystem::path(output).replace_extension("json");
    report.target = subject.target;
    if (cpu_package) {
        if (!subject.cpu_package_installed)
            return err(std::string("Install the CPU Boundary I/O package before capturing its report."));
        // Only an imported CPU package waveform exists in this build; a live one is never held.
        if (!subject.cpu_package_waveform) return err(std::string("The CPU package waveform has no samples to report."));
        report.source_path = subject.cpu_package_path;
        // The view is laid out alone for the report; a rectangle from the whole panel before it
        // would crop the wrong region.
        state_.cpu_package_panel_rect.reset();
    }
    // The package waveform was checked above; for the main target the caller must supply
    // main_waveform.
    const capture::Waveform& shown = cpu_package ? *subject.cpu_package_waveform : *subject.main_waveform;
    // The count and the label are copied into the report, so finish can write the sidecar without
    // access to the waveform.
    report.sample_count = waveform::retained_sample_count(shown.history());
    if (!cpu_package && report.sample_count == 0) return err(std::string("The main waveform has no samples to report."));
    report.source_label = shown.source();
    // The time limit runs from here, not from the moment the screenshot is asked for.
    report.requested_at = state_.clock();
    state_.status = WaveformReportStatus{report.png_path, report.metadata_path, "Waiting for the selected waveform view to render.",
                                         WaveformReportState::Pending, report.target};
    // Copied before the report is moved into the pending slot, which leaves the local one
    // unusable.
    std::filesystem::path metadata = report.metadata_path;
    state_.pending = std::move(report);
    return metadata;
}

// Runs once per frame in a fixed order: use a screenshot that has arrived, ask for one if none is
// outstanding, then apply the time limit. A screenshot asked for in one frame is collected by a
// later call. The status goes from Pending to Capturing and then to Complete or Failed, or back to
// Pending when something covers the panel.
void WaveformReportController::finish(FrameContext& ctx, const std::optional<Rect>& main_panel_rect) {
    std::optional<FramePixels> image;
    for (WindowScreenshot& shot : ctx.take_screenshots()) {
        if (shot.user_data == SCREENSHOT_REPORT_TAG) {
            // The pixels are moved out rather than copied, as the image spans the whole window.
            image = std::move(shot.image);
            break;
        }
    }
    // An image that arrives after its report timed out finds no pending report, or a new one that
    // has not asked yet, and is ignored.
    if (image && state_.pending && state_.pending->screenshot_requested) {
        PendingScreenshotReport& shot = *state_.pending;
        // The windows of the frame the screenshot shows are still known in this one.
        if (auto cover = shot.panel_rect ? covering_window(*shot.panel_rect, ctx.front_windows()) : std::nullopt) {
            // Clearing the flag drops this image and lets the block below ask for another once the
            // panel is uncovered.
            shot.screenshot_requested = false;
            shot.covered_by = std::move(cover);
            state_.status->state = WaveformReportState::Pending;
            state_.status->message = waiting_for_uncover_text(*shot.covered_by);
        } else {
            // The report is moved out and the slot emptied before the files are written, so a
            // failure in complete cannot leave the slot occupied. After the reset, the reference
            // shot no longer refers to a live object; only the local report may be used.
            PendingScreenshotReport report = std::move(shot);
            state_.pending.reset();
            complete(report, *image, ctx.now_unix_ms());
        }
    }
    // With nothing pending, no further repaint is asked for and the window can go idle.
    if (!state_.pending) return;

    PendingScreenshotReport& pending = *state_.pending;
    if (!pending.screenshot_requested) {
        // The request cleared the package rectangle, so it stays absent until that view has been
        // laid out again. The main rectangle is passed in by the caller.
        const std::optional<Rect>& rect = pending.target == WaveformTarget::CpuPackage ? state_.cpu_package_panel_rect
                                                                                        : main_panel_rect;
        // An absent or empty rectangle means there is nothing to capture yet; the report keeps
        // waiting until the time limit.
        if (rect && rect->max_x > rect->min_x && rect->max_y > rect->min_y) {
            // Checked here before asking and again when the image arrives, because a window can
            // open in between. Assigning the result also clears an earlier cover, which decides
            // the failure text at the time limit.
            pending.covered_by = covering_window(*rect, ctx.front_windows());
            if (pending.covered_by) {
                state_.status->state = WaveformReportState::Pending;
                state_.status->message = waiting_for_uncover_text(*pending.covered_by);
            } else {
                // The rectangle and scale are stored together with the request, so the crop
                // matches the layout in the screenshot even if the panel moves before the image
                // arrives.
                pending.panel_rect = *rect;
                pending.pixels_per_point = ctx.pixels_per_point();
                pending.screenshot_requested = true;
                ctx.request_screenshot(std::string(SCREENSHOT_REPORT_TAG));
                state_.status->state = WaveformReportState::Capturing;
                state_.status->message = "Capturing only the selected waveform panel.";
            }
        }
    }
    // Comes after the delivery step, so an image that arrives in this frame is still used even
    // when the limit has passed. Waiting for a cover to close does not restart the clock.
    if (state_.clock() - pending.requested_at >= SCREENSHOT_REPORT_TIME_LIMIT) {
        const PendingScreenshotReport report = std::move(pending);
        state_.pending.reset();
        // A cover seen at the last check is named as the cause; otherwise the panel was not drawn
        // or its image did not arrive.
        fail(report, report.covered_by ? stayed_covered_text(*report.covered_by)
                                       : "The waveform panel was not drawn within 10 seconds; the screenshot report was abandoned.");
        return;
    }
    // The panel must be drawn and the screenshot delivered without waiting for input.
    ctx.request_repaint_after(std::chrono::milliseconds(16));
}

}  // namespace qv::app
