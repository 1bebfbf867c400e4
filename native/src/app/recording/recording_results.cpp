// Waveform files from the main window: starting a save or a load, taking their results each
// frame, and handing a loaded recording on.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"
#include "platform/atomic_file.h"

#include "app/capture/capture_operations.h"
#include "app/recording/recording_operations.h"
#include "i18n/translate.h"
#include "model/pin_layout_fingerprint.h"

namespace qv::app {
namespace {

// 1234567 -> "1,234,567".
std::string grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> start_recording_save(MainApp& app, const std::filesystem::path& path, platform::ExistingTarget existing) {
    const model::JtagDevice& device = selected_device(app);
    auto started = app.recording_files.recording_save->start(app.capture().waveform(), device, path, {}, existing);
    if (!started.ok()) return started.error().message();
    app.recording_files.recording_save_device_id = device.id;
    app.services().set_status_text(app.tr("Saving waveform: 0%"));
    app.services().log(LogLevel::Info, started.value());
    return std::nullopt;
}

std::optional<std::string> request_waveform_load(MainApp& app, const std::filesystem::path& path, recording::WaveformLoadTarget target) {
    recording::LoadRequestState state;
    const BusyOperations busy = app.busy();
    state.save_or_load_pending = busy.waveform_file_running;
    state.capture_or_jtag_busy = busy.cable_busy();
    state.cpu_package_installed = app.packages.installed(FeaturePackageId::CpuBoundaryIo);
    std::optional<model::JtagDevice> snapshot;
    if (target == recording::WaveformLoadTarget::MainWaveform) snapshot = selected_device(app);
    auto requested = app.recording_files.recording_load->request(state, path, target, std::move(snapshot));
    if (!requested.ok()) return requested.error().message();
    app.services().log(LogLevel::Info, requested.value());
    return std::nullopt;
}

void poll_recording_save(MainApp& app) {
    const std::optional<recording::PendingRecordingSave> job = app.recording_files.recording_save->job();
    recording::SavePoll poll = app.recording_files.recording_save->poll();
    if (poll.progress)
        app.services().set_status_text(i18n::translate_fill(app.chinese(), "Saving waveform: {percent}%", {{"percent", *poll.progress}}));
    if (!poll.finished && !poll.worker_lost) return;

    app.recording_files.last_waveform_save = app.recording_files.recording_save->outcome()
                             ? std::optional<LastWaveformSave>(LastWaveformSave{app.recording_files.recording_save->outcome()->path,
                                                                                app.recording_files.recording_save->outcome()->result,
                                                                                app.recording_files.recording_save->outcome()->sample_count})
                             : std::nullopt;
    const std::optional<std::string> device_id = std::move(app.recording_files.recording_save_device_id);
    app.recording_files.recording_save_device_id.reset();
    if (poll.worker_lost || !poll.finished->result.ok()) {
        app.recording_files.after_save_action = AfterSaveAction::Nothing;
        app.services().set_status_text(app.tr("Waveform save failed"));
        const formats::SaveError failure = poll.worker_lost ? formats::SaveError{formats::SaveErrorKind::WorkerLost, {}, {}}
                                                            : poll.finished->result.error();
        app.services().log(LogLevel::Error, formats::save_failure_text(failure));
        return;
    }
    const recording::RecordingSaveOutcome& done = *poll.finished;
    if (app.capture().waveform().source().rfind("recording-file", 0) == 0 && job) {
        app.recording_files.replay_file_name = path_file_name_text(done.path);
        app.recording_files.replay_path = done.path;
        app.recording_files.replay_device_id = device_id;
        app.recording_files.replay_layout_fingerprint = job->layout_fingerprint;
    }
    const AfterSaveAction action = app.recording_files.after_save_action;
    app.recording_files.after_save_action = AfterSaveAction::Nothing;
    if (action == AfterSaveAction::OpenRecording) app.window.load_dialog_requested = true;
    if (action == AfterSaveAction::CloseWindow) {
        app.window.close_confirmed = true;
        app.window.close_window_requested = true;
    }
    app.services().set_status_text(i18n::translate_fill(app.chinese(), "Saved {sample_count} waveform samples", {{"sample_count", done.sample_count}}));
    app.services().log(LogLevel::Success, recording::saved_recording_log_line(done.sample_count, done.result.value(), done.path));
}

void poll_recording_load(MainApp& app) {
    const std::optional<recording::PendingWaveformLoad> job = app.recording_files.recording_load->job();
    recording::LoadPoll poll = app.recording_files.recording_load->poll();
    if (poll.progress && job)
        app.services().set_status_text(i18n::translate_fill(app.chinese(), "Loading {target} waveform: {percent}%",
                                     {{"target", recording::load_target_name(job->target)}, {"percent", *poll.progress}}));
    if (!poll.finished && !poll.worker_lost) return;

    recording::WaveformLoadMessage* finished = poll.finished ? &*poll.finished : nullptr;
    if (finished && finished->result && finished->result->ok() && finished->result->value()) {
        model::LoadedWaveform recording = std::move(*finished->result->value());
        const std::uint64_t count = recording.samples.size();
        const std::filesystem::path path = finished->path;
        const recording::WaveformLoadTarget target = finished->target;
        apply_loaded_recording(app, std::move(recording), path, std::move(finished->device_snapshot), target);
        app.services().log(LogLevel::Success, "Loaded " + std::to_string(count) + " waveform samples into " + recording::load_target_name(target) + " from " +
                   path.string() + ".");
        app.services().set_status_text(i18n::translate_fill(app.chinese(), "Loaded {count} samples from {file}",
                                     {{"count", grouped(count)}, {"file", path_file_name_text(path)}}));
        return;
    }
    app.services().set_status_text(app.tr("Waveform load failed"));
    const formats::LoadError failure = finished && finished->result && !finished->result->ok()
                                           ? finished->result->error()
                                           : formats::LoadError{formats::LoadErrorKind::WorkerLost, {}, {}};
    app.services().log(LogLevel::Error, failure.message());  // the message only, never the cause
}

}  // namespace qv::app