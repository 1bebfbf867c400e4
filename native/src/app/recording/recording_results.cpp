// Waveform files from the main window: starting a save or a load, taking their results each
// frame, and the recording on show.
#include "app/recording/recording_controller.h"

#include "app/files/file_helpers.h"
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

void RecordingController::on_exit() {
    // The controllers join their threads when they go.
    state_.recording_save = std::make_unique<recording::RecordingSaveController>();
    state_.recording_load = std::make_unique<recording::WaveformLoadController>();
}

void RecordingController::remember_replay(const std::optional<std::filesystem::path>& path, std::optional<std::string> device_id,
                                          std::uint64_t layout_fingerprint) {
    state_.replay_file_name = path ? std::optional<std::string>(path_file_name_text(*path)) : std::nullopt;
    state_.replay_path = path;
    state_.replay_device_id = std::move(device_id);
    state_.replay_layout_fingerprint = layout_fingerprint;
}

bool RecordingController::replay_layout_changed(const capture::Waveform& shown, const model::JtagDevice& device) const {
    // Only a recording still on show can be saved again; a later capture has replaced it.
    if (!shown.source().starts_with("recording-file")) return false;
    return state_.replay_device_id && device.id == *state_.replay_device_id &&
           model::pin_layout_fingerprint(device.pins) != state_.replay_layout_fingerprint;
}

std::optional<std::string> RecordingController::start_save(capture::Waveform& waveform, const model::JtagDevice& device,
                                                           const std::filesystem::path& path, platform::ExistingTarget existing) {
    auto started = state_.recording_save->start(waveform, device, path, {}, existing);
    if (!started.ok()) return started.error().message();
    state_.recording_save_device_id = device.id;
    services_.set_status_text(services_.tr("Saving waveform: 0%"));
    services_.log(LogLevel::Info, started.value());
    return std::nullopt;
}

std::optional<std::string> RecordingController::request_load(const std::filesystem::path& path, recording::WaveformLoadTarget target,
                                                             const recording::LoadRequestState& state,
                                                             std::optional<model::JtagDevice> snapshot) {
    auto requested = state_.recording_load->request(state, path, target, std::move(snapshot));
    if (!requested.ok()) return requested.error().message();
    services_.log(LogLevel::Info, requested.value());
    return std::nullopt;
}

AfterSaveAction RecordingController::poll_save(std::string_view shown_source) {
    const std::optional<recording::PendingRecordingSave> job = state_.recording_save->job();
    recording::SavePoll poll = state_.recording_save->poll();
    if (poll.progress)
        services_.set_status_text(i18n::translate_fill(services_.chinese(), "Saving waveform: {percent}%", {{"percent", *poll.progress}}));
    if (!poll.finished && !poll.worker_lost) return AfterSaveAction::Nothing;

    const auto& outcome = state_.recording_save->outcome();
    state_.last_waveform_save =
        outcome ? std::optional<LastWaveformSave>(LastWaveformSave{outcome->path, outcome->result, outcome->sample_count}) : std::nullopt;
    const std::optional<std::string> device_id = std::move(state_.recording_save_device_id);
    state_.recording_save_device_id.reset();
    if (poll.worker_lost || !poll.finished->result.ok()) {
        state_.after_save_action = AfterSaveAction::Nothing;
        services_.set_status_text(services_.tr("Waveform save failed"));
        const formats::SaveError failure = poll.worker_lost ? formats::SaveError{formats::SaveErrorKind::WorkerLost, {}, {}}
                                                            : poll.finished->result.error();
        services_.log(LogLevel::Error, formats::save_failure_text(failure));
        return AfterSaveAction::Nothing;
    }
    const recording::RecordingSaveOutcome& done = *poll.finished;
    if (shown_source.rfind("recording-file", 0) == 0 && job) remember_replay(done.path, device_id, job->layout_fingerprint);
    const AfterSaveAction action = state_.after_save_action;
    state_.after_save_action = AfterSaveAction::Nothing;
    services_.set_status_text(
        i18n::translate_fill(services_.chinese(), "Saved {sample_count} waveform samples", {{"sample_count", done.sample_count}}));
    services_.log(LogLevel::Success, recording::saved_recording_log_line(done.sample_count, done.result.value(), done.path));
    return action;
}

std::optional<FinishedWaveformLoad> RecordingController::poll_load() {
    const std::optional<recording::PendingWaveformLoad> job = state_.recording_load->job();
    recording::LoadPoll poll = state_.recording_load->poll();
    if (poll.progress && job)
        services_.set_status_text(i18n::translate_fill(services_.chinese(), "Loading {target} waveform: {percent}%",
                                                       {{"target", recording::load_target_name(job->target)}, {"percent", *poll.progress}}));
    if (!poll.finished && !poll.worker_lost) return std::nullopt;

    recording::WaveformLoadMessage* finished = poll.finished ? &*poll.finished : nullptr;
    if (finished && finished->result && finished->result->ok() && finished->result->value()) {
        return FinishedWaveformLoad{std::move(*finished->result->value()), finished->path, std::move(finished->device_snapshot),
                                    finished->target};
    }
    services_.set_status_text(services_.tr("Waveform load failed"));
    const formats::LoadError failure = finished && finished->result && !finished->result->ok()
                                           ? finished->result->error()
                                           : formats::LoadError{formats::LoadErrorKind::WorkerLost, {}, {}};
    services_.log(LogLevel::Error, failure.message());  // the message only, never the cause
    return std::nullopt;
}

void RecordingController::loaded_into(std::uint64_t sample_count, const std::filesystem::path& path,
                                      recording::WaveformLoadTarget target) {
    services_.log(LogLevel::Success, "Loaded " + std::to_string(sample_count) + " waveform samples into " +
                                         recording::load_target_name(target) + " from " + path.string() + ".");
    services_.set_status_text(i18n::translate_fill(services_.chinese(), "Loaded {count} samples from {file}",
                                                   {{"count", grouped(sample_count)}, {"file", path_file_name_text(path)}}));
}

}  // namespace qv::app
