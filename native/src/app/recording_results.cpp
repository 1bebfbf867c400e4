// Waveform files from the main window: starting a save or a load, taking their results each
// frame, and putting a loaded recording where it was asked to go.
#include "app/main_app.h"

#include "foundation/translate.h"
#include "recording/pin_layout_fingerprint.h"

#include <cstdio>

namespace qv::app {
namespace {

constexpr const char* kLoadWorkerLost = "Waveform load worker stopped before returning a result.";

std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

void join_worker(std::optional<std::thread>& thread) {
    if (thread && thread->joinable()) thread->join();
    thread.reset();
}

}  // namespace

std::optional<std::string> MainApp::start_recording_save(const std::filesystem::path& path) {
    auto snapshot = take_history_snapshot(*history);
    if (!snapshot.ok()) return snapshot.error();
    const JtagDevice& device = selected_device();
    auto [tx, rx] = make_channel<RecordingSaveMessage>();
    const std::uint64_t total = snapshot.value().total_samples;
    const std::size_t blocks = snapshot.value().cached_blocks.size();
    RecordingSaveJob job{std::move(tx),
                         path,
                         device,
                         std::move(snapshot.value()),
                         waveform_source,
                         history->segments,
                         set_marker_times(*history),
                         hidden_pins_with_data(device, *history),
                         {},
                         total};
    recording_save_channel = std::move(rx);
    recording_save_job = PendingRecordingSave{path, device.name, pin_layout_fingerprint(device.pins), 0};
    recording_save_device_id = device.id;
    status_text = tr("Saving waveform: 0%");
    log(0, "Saving " + std::to_string(total) + " waveform samples from " + std::to_string(blocks) +
               " cached block(s) to " + path.string() + ".");
    if (recording_save_thread && recording_save_thread->joinable()) recording_save_thread->detach();
    recording_save_thread.emplace(write_recording_file, std::move(job));
    return std::nullopt;
}

std::optional<std::string> MainApp::request_waveform_load(const std::filesystem::path& path, WaveformLoadTarget target) {
    LoadRequestState state;
    state.save_or_load_pending = recording_save_job || recording_load_job;
    state.capture_or_jtag_busy = cpu_task_running || cpu_waveform_running || idcode_check_job || scan_session ||
                                 scan_running;
    state.cpu_package_installed = cpu_boundary_io_installed;
    if (auto refusal = check_waveform_load_request(state, path, target)) return refusal;
    auto [tx, rx] = make_channel<WaveformLoadMessage>();
    std::optional<JtagDevice> snapshot;
    if (target == WaveformLoadTarget::MainWaveform) snapshot = selected_device();
    recording_load_channel = std::move(rx);
    recording_load_job = RunningRecordingLoad{path, target, 0};
    status_text = translate_fill(chinese(), "Loading {target} waveform: {percent}%",
                                 {{"target", load_target_name(target)}, {"percent", 0}});
    if (recording_load_thread && recording_load_thread->joinable()) recording_load_thread->detach();
    recording_load_thread.emplace(run_waveform_load_job, WaveformLoadJob{std::move(tx), path, std::move(snapshot), target});
    return std::nullopt;
}

void MainApp::poll_recording_save() {
    if (!recording_save_channel) return;
    std::optional<std::uint8_t> progress;
    std::optional<RecordingSaveDone> done;
    bool lost = false;
    for (;;) {
        auto next = recording_save_channel->try_recv();
        if (next.empty()) break;
        if (next.disconnected()) {
            lost = true;
            break;
        }
        if (next->kind == RecordingSaveMessage::Kind::Progress) {
            progress = next->percent;
            continue;
        }
        done = std::move(next->done);
        if (!done) lost = true;
        break;
    }
    if (progress) {
        const std::uint8_t p = std::min<std::uint8_t>(*progress, 100);
        if (recording_save_job) recording_save_job->percent = std::max(recording_save_job->percent, p);
        status_text = translate_fill(chinese(), "Saving waveform: {percent}%", {{"percent", p}});
    }
    if (!done && !lost) return;

    recording_save_channel.reset();
    auto job = std::move(recording_save_job);
    recording_save_job.reset();
    if (done) {
        last_waveform_save = LastWaveformSave{done->path, done->result, done->sample_count};
        if (!done->result.ok()) {
            after_save_action = AFTER_SAVE_NOTHING;
            status_text = tr("Waveform save failed");
            log(3, done->result.error());
        } else {
            if (waveform_source.rfind("recording-file", 0) == 0 && job) {
                replay_file_name = path_file_name_text(done->path);
                replay_path = done->path;
                replay_device_id = recording_save_device_id;
                replay_layout_fingerprint = job->layout_fingerprint;
            }
            const std::uint8_t action = after_save_action;
            after_save_action = AFTER_SAVE_NOTHING;
            if (action == AFTER_SAVE_OPEN_LOAD) load_dialog_requested = true;
            if (action == AFTER_SAVE_CLOSE) {
                close_confirmed = true;
                close_window_requested = true;
            }
            status_text = translate_fill(chinese(), "Saved {sample_count} waveform samples",
                                         {{"sample_count", done->sample_count}});
            char mib[32];
            std::snprintf(mib, sizeof mib, "%.2f", static_cast<double>(done->result.value()) / 1048576.0);
            log(1, "Saved " + std::to_string(done->sample_count) + " waveform samples as a " + mib +
                       " MiB compressed recording to " + done->path.string() + ".");
        }
    } else {
        if (job) last_waveform_save = LastWaveformSave{job->path, err(std::string(kSaveWorkerLostText)), 0};
        after_save_action = AFTER_SAVE_NOTHING;
        status_text = tr("Waveform save failed");
        log(3, kSaveWorkerLostText);
    }
    recording_save_device_id.reset();
    join_worker(recording_save_thread);
}

void MainApp::poll_recording_load() {
    if (!recording_load_channel) return;
    std::optional<std::uint8_t> progress;
    std::optional<WaveformLoadMessage> finished;
    bool lost = false;
    for (;;) {
        auto next = recording_load_channel->try_recv();
        if (next.empty()) break;
        if (next.disconnected()) {
            lost = true;
            break;
        }
        if (next->kind == WaveformLoadMessage::Kind::Progress) {
            progress = next->percent;
            continue;
        }
        finished = std::move(*next);
        break;
    }
    if (progress && recording_load_job) {
        const std::uint8_t p = std::min<std::uint8_t>(*progress, 100);
        recording_load_job->percent = std::max(recording_load_job->percent, p);
        status_text = translate_fill(chinese(), "Loading {target} waveform: {percent}%",
                                     {{"target", load_target_name(recording_load_job->target)}, {"percent", p}});
    }
    if (!finished && !lost) return;

    recording_load_channel.reset();
    recording_load_job.reset();
    if (finished && finished->result && finished->result->ok() && finished->result->value()) {
        LoadedWaveform recording = std::move(*finished->result->value());
        const std::uint64_t count = recording.samples.size();
        const std::filesystem::path path = finished->path;
        const WaveformLoadTarget target = finished->target;
        apply_loaded_recording(std::move(recording), path, std::move(finished->device_snapshot), target);
        log(1, "Loaded " + std::to_string(count) + " waveform samples into " + load_target_name(target) + " from " +
                   path.string() + ".");
        status_text = translate_fill(chinese(), "Loaded {count} samples from {file}",
                                     {{"count", grouped(count)}, {"file", path_file_name_text(path)}});
    } else if (finished && finished->result && !finished->result->ok()) {
        status_text = tr("Waveform load failed");
        log(3, finished->result->error());
    } else {
        status_text = tr("Waveform load failed");
        log(3, kLoadWorkerLost);
    }
    join_worker(recording_load_thread);
}

}  // namespace qv::app
