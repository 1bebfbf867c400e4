// Waveform files from the main window: starting a save or a load, taking their results each
// frame, and handing a loaded recording on.
#include "app/main_app.h"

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

std::optional<std::string> MainApp::start_recording_save(const std::filesystem::path& path, platform::ExistingTarget existing) {
    const model::JtagDevice& device = selected_device();
    auto started = recording_files.recording_save->start(capture.waveform, device, path, {}, existing);
    if (!started.ok()) return started.error().message();
    recording_files.recording_save_device_id = device.id;
    window.status_text = tr("Saving waveform: 0%");
    log(LogLevel::Info, started.value());
    return std::nullopt;
}

std::optional<std::string> MainApp::request_waveform_load(const std::filesystem::path& path, recording::WaveformLoadTarget target) {
    recording::LoadRequestState state;
    const BusyOperations busy = busy_operations_mask(*this);
    state.save_or_load_pending = busy.waveform_file_running;
    state.capture_or_jtag_busy = busy.cable_busy();
    state.cpu_package_installed = packages.installed(FeaturePackageId::CpuBoundaryIo);
    std::optional<model::JtagDevice> snapshot;
    if (target == recording::WaveformLoadTarget::MainWaveform) snapshot = selected_device();
    auto requested = recording_files.recording_load->request(state, path, target, std::move(snapshot));
    if (!requested.ok()) return requested.error().message();
    log(LogLevel::Info, requested.value());
    return std::nullopt;
}

void MainApp::poll_recording_save() {
    const std::optional<recording::PendingRecordingSave> job = recording_files.recording_save->job();
    recording::SavePoll poll = recording_files.recording_save->poll();
    if (poll.progress)
        window.status_text = i18n::translate_fill(chinese(), "Saving waveform: {percent}%", {{"percent", *poll.progress}});
    if (!poll.finished && !poll.worker_lost) return;

    recording_files.last_waveform_save = recording_files.recording_save->outcome()
                             ? std::optional<LastWaveformSave>(LastWaveformSave{recording_files.recording_save->outcome()->path,
                                                                                recording_files.recording_save->outcome()->result,
                                                                                recording_files.recording_save->outcome()->sample_count})
                             : std::nullopt;
    const std::optional<std::string> device_id = std::move(recording_files.recording_save_device_id);
    recording_files.recording_save_device_id.reset();
    if (poll.worker_lost || !poll.finished->result.ok()) {
        recording_files.after_save_action = AfterSaveAction::Nothing;
        window.status_text = tr("Waveform save failed");
        const formats::SaveError failure = poll.worker_lost ? formats::SaveError{formats::SaveErrorKind::WorkerLost, {}, {}}
                                                            : poll.finished->result.error();
        log(LogLevel::Error, failure.message());
        return;
    }
    const recording::RecordingSaveOutcome& done = *poll.finished;
    if (capture.waveform.source().rfind("recording-file", 0) == 0 && job) {
        recording_files.replay_file_name = path_file_name_text(done.path);
        recording_files.replay_path = done.path;
        recording_files.replay_device_id = device_id;
        recording_files.replay_layout_fingerprint = job->layout_fingerprint;
    }
    const AfterSaveAction action = recording_files.after_save_action;
    recording_files.after_save_action = AfterSaveAction::Nothing;
    if (action == AfterSaveAction::OpenRecording) window.load_dialog_requested = true;
    if (action == AfterSaveAction::CloseWindow) {
        window.close_confirmed = true;
        window.close_window_requested = true;
    }
    window.status_text = i18n::translate_fill(chinese(), "Saved {sample_count} waveform samples", {{"sample_count", done.sample_count}});
    log(LogLevel::Success, recording::saved_recording_log_line(done.sample_count, done.result.value(), done.path));
}

void MainApp::poll_recording_load() {
    const std::optional<recording::PendingWaveformLoad> job = recording_files.recording_load->job();
    recording::LoadPoll poll = recording_files.recording_load->poll();
    if (poll.progress && job)
        window.status_text = i18n::translate_fill(chinese(), "Loading {target} waveform: {percent}%",
                                     {{"target", recording::load_target_name(job->target)}, {"percent", *poll.progress}});
    if (!poll.finished && !poll.worker_lost) return;

    recording::WaveformLoadMessage* finished = poll.finished ? &*poll.finished : nullptr;
    if (finished && finished->result && finished->result->ok() && finished->result->value()) {
        model::LoadedWaveform recording = std::move(*finished->result->value());
        const std::uint64_t count = recording.samples.size();
        const std::filesystem::path path = finished->path;
        const recording::WaveformLoadTarget target = finished->target;
        apply_loaded_recording(std::move(recording), path, std::move(finished->device_snapshot), target);
        log(LogLevel::Success, "Loaded " + std::to_string(count) + " waveform samples into " + recording::load_target_name(target) + " from " +
                   path.string() + ".");
        window.status_text = i18n::translate_fill(chinese(), "Loaded {count} samples from {file}",
                                     {{"count", grouped(count)}, {"file", path_file_name_text(path)}});
        return;
    }
    window.status_text = tr("Waveform load failed");
    const formats::LoadError failure = finished && finished->result && !finished->result->ok()
                                           ? finished->result->error()
                                           : formats::LoadError{formats::LoadErrorKind::WorkerLost, {}, {}};
    log(LogLevel::Error, failure.message());  // the message only, never the cause
}

}  // namespace qv::app