#pragma once
// The UI-thread side of the background save and load: starting a job and taking
// its progress and result once per frame without blocking. The main window owns
// one controller of each kind and turns the poll results into its status line and
// activity-log entries.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "platform/progress_job.h"
#include "recording/load_job.h"
#include "recording/save_job.h"
#include "capture/waveform.h"

namespace qv::recording {

enum class PostSaveAction { None, OpenLoadDialog, CloseWindow };

struct RecordingSaveOutcome {
    std::filesystem::path path;
    Result<std::uint64_t, formats::SaveError> result = std::uint64_t{0};
    std::uint64_t sample_count = 0;
};

struct SavePoll {
    std::optional<std::uint8_t> progress;   // the last progress of the frame, capped at 100
    std::optional<RecordingSaveOutcome> finished;
    bool worker_lost = false;               // the thread ended without its final message
};

class RecordingSaveController {
public:
    bool pending() const { return job_.running(); }
    const std::optional<PendingRecordingSave>& job() const { return job_.record(); }
    const std::optional<RecordingSaveOutcome>& outcome() const { return outcome_; }

    // Snapshots the waveform's store (flushing the cache writer) and starts the save
    // thread. Returns the information log line, or why the save cannot start.
    // With ExistingTarget::Keep the save never replaces what is at `path`.
    Result<std::string, formats::SaveError> start(capture::Waveform& waveform, const model::JtagDevice& selected_device,
                                           const std::filesystem::path& path,
                                           RepaintRequest repaint,
                                           platform::ExistingTarget existing = platform::ExistingTarget::Replace);
    SavePoll poll();
    // Asks a running save to stop without placing its file (the program is ending); its
    // temporary goes once the worker is joined. False when no save runs.
    bool stop();

private:
    platform::ProgressJob<PendingRecordingSave, RecordingSaveMessage> job_;
    std::optional<RecordingSaveOutcome> outcome_;
    std::shared_ptr<std::atomic<bool>> stop_;
};

struct PendingWaveformLoad {
    std::filesystem::path path;
    WaveformLoadTarget target = WaveformLoadTarget::MainWaveform;
    std::uint8_t percent = 0;
};

using LoadPoll = platform::ProgressPoll<PendingWaveformLoad, WaveformLoadMessage>;

class WaveformLoadController {
public:
    bool pending() const { return job_.running(); }
    const std::optional<PendingWaveformLoad>& job() const { return job_.record(); }

    // Checks the request and starts the load thread; returns the information log
    // line, or the refusal. `device_snapshot` is used for the main waveform only.
    Result<std::string, formats::LoadError> request(const LoadRequestState& state, const std::filesystem::path& path,
                                             WaveformLoadTarget target, std::optional<model::JtagDevice> device_snapshot);
    LoadPoll poll() { return job_.poll(); }

private:
    platform::ProgressJob<PendingWaveformLoad, WaveformLoadMessage> job_;
};

// "Saved {} waveform samples as a {:.2} MiB compressed recording to {}."
std::string saved_recording_log_line(std::uint64_t samples, std::uint64_t bytes, const std::filesystem::path& path);

}  // namespace qv::recording