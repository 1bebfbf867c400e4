/*
 * Starts save and load workers and turns their messages into results the UI can poll. A save first
 * takes a snapshot of the history, then hands the worker its own copy of everything it needs; a
 * load is checked first and started only when nothing refuses it. Both return the log line for the
 * start. The save controller also keeps the last outcome and shares a stop flag with the running
 * worker.
 */
#include "recording/recording_jobs_control.h"

#include "base/fixed_decimals.h"


#include "model/pin_layout_fingerprint.h"

namespace qv::recording {

std::string saved_recording_log_line(std::uint64_t samples, std::uint64_t bytes, const std::filesystem::path& path) {
    // Divides by 1048576, the bytes in one MiB, so 1572864 bytes read as 1.50 MiB.
    const std::string mib = base::fixed_decimals(static_cast<double>(bytes) / 1048576.0, 2);
    return "Saved " + std::to_string(samples) + " waveform samples as a " + mib + " MiB compressed recording to " +
           path.string() + ".";
}

Result<std::string, formats::SaveError> RecordingSaveController::start(capture::Waveform& waveform,
                                                                const model::JtagDevice& selected_device,
                                                                const std::filesystem::path& path,
                                                                RepaintRequest repaint,
                                                                platform::ExistingTarget existing) {
    capture::WaveformHistory& history = waveform.history();
    // Taken before any member changes, so a refused snapshot leaves the stop flag and the last
    // outcome as they were.
    auto snapshot = take_history_snapshot(history);
    if (!snapshot) return err(std::move(snapshot.error()));
    // Both counts are read now because the snapshot is moved into the job below, while the
    // returned text still needs them.
    const std::uint64_t total = snapshot->total_samples;
    const std::size_t blocks = snapshot->cached_blocks.size();
    // A fresh flag for each save, so a stop asked of an earlier one cannot end this one.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    // The job builder captures locals and parameters by reference and moves from the snapshot and
    // repaint, so it may run only once and only before this call returns.
    job_.start(PendingRecordingSave{path, selected_device.name, model::pin_layout_fingerprint(selected_device.pins), 0},
               [&](platform::Sender<RecordingSaveMessage> tx) {
                   return RecordingSaveJob{std::move(tx),
                                           path,
                                           selected_device,
                                           std::move(snapshot.value()),
                                           waveform.source(),
                                           history.segments(),
                                           set_marker_times(waveform.view()),
                                           hidden_pins_with_data(selected_device, history),
                                           std::move(repaint),
                                           total,
                                           existing,
                                           stop_};
               },
               write_recording_file);
    return "Saving " + std::to_string(total) + " waveform samples from " + std::to_string(blocks) +
           " cached block(s) to " + path.string() + ".";
}

bool RecordingSaveController::stop() {
    // Nothing is waited for here: the flag is set and the worker acts on it later. True means only
    // that the request was made.
    if (!pending() || !stop_) return false;
    stop_->store(true);
    return true;
}

SavePoll RecordingSaveController::poll() {
    auto polled = job_.poll();
    SavePoll out{polled.progress, std::nullopt, polled.worker_lost};
    // A lost worker sends no final message, so the outcome is built from the pending record's path
    // with a sample count of 0. `finished` stays empty in this case; callers learn of it from
    // `worker_lost`.
    if (polled.worker_lost && polled.ended)
        outcome_ = RecordingSaveOutcome{polled.ended->path, err(formats::SaveError{formats::SaveErrorKind::WorkerLost, {}, {}}), 0};
    if (polled.finished) {
        // Relies on a finished message always carrying `done`, as write_recording_file sends it.
        auto& done = *polled.finished->done;
        outcome_ = RecordingSaveOutcome{done.path, std::move(done.result), done.sample_count};
        out.finished = outcome_;
    }
    return out;
}

Result<std::string, formats::LoadError> WaveformLoadController::request(const LoadRequestState& state,
                                                                 const std::filesystem::path& path,
                                                                 WaveformLoadTarget target,
                                                                 std::optional<model::JtagDevice> device_snapshot) {
    LoadRequestState checked = state;
    // The controller adds its own running load to the caller's state, so a second request is
    // refused as Busy even when the caller left the flag false.
    checked.save_or_load_pending = checked.save_or_load_pending || pending();
    if (auto refusal = check_waveform_load_request(checked, path, target)) return err(std::move(*refusal));
    // Another target gets no device, even when the caller passed one.
    if (target != WaveformLoadTarget::MainWaveform) device_snapshot.reset();
    job_.start(
        PendingWaveformLoad{path, target, 0},
        [&](platform::Sender<WaveformLoadMessage> tx) {
            return WaveformLoadJob{std::move(tx), path, std::move(device_snapshot), target};
        },
        run_waveform_load_job);
    return "Loading waveform into " + std::string(load_target_name(target)) + " from " + path.string() + ".";
}

}  // namespace qv::recording
