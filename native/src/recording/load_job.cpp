/*
 * Carries a waveform load from request check to final message. The check runs before a main load
 * starts, and the jobs do not repeat it. Each job sends progress while the reader works, then one
 * Finished message holding the waveform or an error. Both call the reader through load_catching,
 * so an exception from it takes the same route back as an ordinary load error.
 */
#include "recording/load_job.h"

#include <exception>
#include <new>

#include "formats/waveform_loader.h"
#include "base/utf8.h"

namespace qv::recording {

namespace {

// Runs the reader; whatever it throws (running out of memory above all) becomes an error. The
// waveform read is handed on behind a pointer.
LoadOutcome load_catching(formats::WaveformReader read,
                                                                const std::filesystem::path& path,
                                                                const std::optional<model::JtagDevice>& device,
                                                                formats::LoadProgress& progress) {
    // Shared by the three catch branches: the kind is WorkerLost each time and only the cause text
    // differs.
    const auto lost = [](std::string cause) {
        return err(formats::LoadError{formats::LoadErrorKind::WorkerLost, {}, std::move(cause)});
    };
    try {
        auto loaded = read(path, device, progress, formats::RecordingLoadLimits{});
        if (!loaded) return err(std::move(loaded.error()));
        // The allocation stays inside the try, so running out of memory while moving the waveform
        // to the heap is also reported as WorkerLost.
        return std::make_unique<model::LoadedWaveform>(std::move(loaded.value()));
    } catch (const std::bad_alloc&) {
        return lost("out of memory");
    } catch (const std::exception& e) {
        return lost(e.what());
    } catch (...) {
        return lost("unknown exception");
    }
}

}  // namespace

const char* load_target_name(WaveformLoadTarget target) {
    return target == WaveformLoadTarget::CpuPackage ? "cpu_package" : "main_waveform";
}

void run_waveform_load_job(WaveformLoadJob job) {
    // The callback holds `job` by reference and sends during the load, so the sender and target
    // must stay in the job until load_catching has returned.
    formats::LoadProgress progress([&job](std::uint8_t percent) {
        WaveformLoadMessage m;
        m.kind = WaveformLoadMessage::Kind::Progress;
        m.percent = percent;
        m.target = job.target;
        (void)job.sender.send(std::move(m));
    });
    auto loaded = load_catching(job.read, job.path, job.device_snapshot, progress);
    WaveformLoadMessage done;
    done.kind = WaveformLoadMessage::Kind::Finished;
    done.path = job.path;
    done.target = job.target;
    done.result = std::move(loaded);
    // Moved only after the load, because the reader was given this same snapshot by reference.
    done.device_snapshot = std::move(job.device_snapshot);
    (void)job.sender.send(std::move(done));
}

std::string compare_display_name(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    // A path ending in a slash, such as "/tmp/", has an empty file name and shows as "waveform".
    if (name.empty() || !base::is_valid_utf8(name)) return "waveform";
    return name;
}

void run_compare_load_job(CompareLoadJob job) {
    platform::Sender<CompareLoadMessage> progress_sender = job.sender;
    formats::LoadProgress progress([&](std::uint8_t percent) {
        CompareLoadMessage m;
        // Both kinds of message carry the load id, so the receiver can match them to the load that
        // sent them.
        m.load_id = job.load_id;
        m.percent = percent;
        (void)progress_sender.try_send(std::move(m));  // a full or closed channel drops progress
        if (job.repaint) job.repaint();
    });
    auto loaded = load_catching(job.read, job.path, std::nullopt, progress);
    CompareLoadMessage done;
    done.kind = CompareLoadMessage::Kind::Finished;
    done.load_id = job.load_id;
    done.display_name = job.display_name;
    done.result = std::move(loaded);
    (void)job.sender.send(std::move(done));  // waits for room; fails only when the pane is gone
    if (job.repaint) job.repaint();
}

std::optional<formats::LoadError> check_waveform_load_request(const LoadRequestState& state,
                                                              const std::filesystem::path& path,
                                                              WaveformLoadTarget target) {
    using formats::LoadErrorKind;
    const auto refuse = [](LoadErrorKind kind, std::string detail = {}) {
        return formats::LoadError{kind, std::move(detail), {}};
    };
    // The first refusal wins: a relative path requested for the main waveform during a capture
    // gives CaptureRunning, not PathNotAbsolute. A CPU package load skips the capture check.
    if (state.save_or_load_pending) return refuse(LoadErrorKind::Busy);
    if (target == WaveformLoadTarget::MainWaveform && state.capture_or_jtag_busy)
        return refuse(LoadErrorKind::CaptureRunning);
    if (!path.is_absolute()) return refuse(LoadErrorKind::PathNotAbsolute);
    // A device, folder or pipe exists but is no recording: saying it is missing would mislead.
    std::error_code ec;
    // Links are followed, so a link to a regular file passes. With `ec` given, a failed lookup
    // comes back as a type instead of an exception.
    const std::filesystem::file_type type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
        return refuse(LoadErrorKind::FileMissing, path.string());
    if (type != std::filesystem::file_type::regular) return refuse(LoadErrorKind::NotRegularFile, path.string());
    if (target == WaveformLoadTarget::CpuPackage && !state.cpu_package_installed)
        return refuse(LoadErrorKind::CpuPackageMissing);
    return std::nullopt;
}

}  // namespace qv::recording
