#include "recording/recording_jobs_control.h"

#include <algorithm>
#include <cstdio>

#include "model/pin_layout_fingerprint.h"

namespace qv::recording {

std::string saved_recording_log_line(std::uint64_t samples, std::uint64_t bytes, const std::filesystem::path& path) {
    char mib[64];
    std::snprintf(mib, sizeof mib, "%.2f", static_cast<double>(bytes) / 1048576.0);
    return "Saved " + std::to_string(samples) + " waveform samples as a " + mib + " MiB compressed recording to " +
           path.string() + ".";
}

RecordingSaveController::~RecordingSaveController() { join(); }

void RecordingSaveController::join() {
    if (thread_.joinable()) thread_.join();
}

Result<std::string, formats::SaveError> RecordingSaveController::start(capture::WaveformHistory& history,
                                                                const model::JtagDevice& selected_device,
                                                                const std::string& waveform_source,
                                                                const std::filesystem::path& path,
                                                                RepaintRequest repaint) {
    auto snapshot = take_history_snapshot(history);
    if (!snapshot) return err(std::move(snapshot.error()));
    const std::uint64_t total = snapshot->total_samples;
    const std::size_t blocks = snapshot->cached_blocks.size();
    auto [tx, rx] = platform::make_channel<RecordingSaveMessage>();
    RecordingSaveJob job{std::move(tx),
                         path,
                         selected_device,
                         std::move(snapshot.value()),
                         waveform_source,
                         history.segments,
                         set_marker_times(history),
                         hidden_pins_with_data(selected_device, history),
                         std::move(repaint),
                         total};
    rx_ = std::move(rx);
    job_ = PendingRecordingSave{path, selected_device.name, model::pin_layout_fingerprint(selected_device.pins), 0};
    // An earlier save thread has already sent its final message; let it finish.
    if (thread_.joinable()) thread_.detach();
    thread_ = std::thread(write_recording_file, std::move(job));
    return "Saving " + std::to_string(total) + " waveform samples from " + std::to_string(blocks) +
           " cached block(s) to " + path.string() + ".";
}

SavePoll RecordingSaveController::poll() {
    SavePoll out;
    if (!rx_) return out;
    for (;;) {
        auto m = rx_->try_recv();
        if (m.empty()) return out;
        if (m.disconnected()) {
            rx_.reset();
            if (job_)
                outcome_ = RecordingSaveOutcome{job_->path, err(formats::SaveError{formats::SaveErrorKind::WorkerLost, {}, {}}), 0};
            job_.reset();
            out.worker_lost = true;
            join();
            return out;
        }
        if (m->kind == RecordingSaveMessage::Kind::Progress) {
            const std::uint8_t v = std::min<std::uint8_t>(m->percent, 100);
            out.progress = v;
            if (job_ && v > job_->percent) job_->percent = v;
            continue;
        }
        rx_.reset();
        job_.reset();
        auto& done = *m->done;
        outcome_ = RecordingSaveOutcome{done.path, std::move(done.result), done.sample_count};
        out.finished = outcome_;
        join();
        return out;
    }
}

WaveformLoadController::~WaveformLoadController() { join(); }

void WaveformLoadController::join() {
    if (thread_.joinable()) thread_.join();
}

Result<std::string, formats::LoadError> WaveformLoadController::request(const LoadRequestState& state,
                                                                 const std::filesystem::path& path,
                                                                 WaveformLoadTarget target,
                                                                 std::optional<model::JtagDevice> device_snapshot) {
    LoadRequestState checked = state;
    checked.save_or_load_pending = checked.save_or_load_pending || pending();
    if (auto refusal = check_waveform_load_request(checked, path, target)) return err(std::move(*refusal));
    if (target != WaveformLoadTarget::MainWaveform) device_snapshot.reset();
    auto [tx, rx] = platform::make_channel<WaveformLoadMessage>();
    rx_ = std::move(rx);
    job_ = PendingWaveformLoad{path, target, 0};
    if (thread_.joinable()) thread_.detach();
    thread_ = std::thread(run_waveform_load_job, WaveformLoadJob{std::move(tx), path, std::move(device_snapshot), target});
    return "Loading waveform into " + std::string(load_target_name(target)) + " from " + path.string() + ".";
}

LoadPoll WaveformLoadController::poll() {
    LoadPoll out;
    if (!rx_) return out;
    for (;;) {
        auto m = rx_->try_recv();
        if (m.empty()) return out;
        if (m.disconnected()) {
            rx_.reset();
            job_.reset();
            out.worker_lost = true;
            join();
            return out;
        }
        if (m->kind == WaveformLoadMessage::Kind::Progress) {
            const std::uint8_t v = std::min<std::uint8_t>(m->percent, 100);
            out.progress = v;
            if (job_ && v > job_->percent) job_->percent = v;
            continue;
        }
        rx_.reset();
        job_.reset();
        out.finished = std::move(*m);
        join();
        return out;
    }
}

}  // namespace qv::recording