#pragma once
// The window's waveform-file fields: the background save and load, the last save's outcome and
// the recording the main view shows.

#include "base/result.h"
#include "formats/save_error.h"
#include "recording/load_job.h"
#include "recording/recording_jobs_control.h"
#include "recording/save_job.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qv::app {

struct LastWaveformSave {
    std::filesystem::path path;
    Result<std::uint64_t, formats::SaveError> outcome = std::uint64_t{0};  // bytes written, or the failure
    std::uint64_t sample_count = 0;
};

// What a successful save continues with.
enum class AfterSaveAction : std::uint8_t { CloseWindow = 0, OpenRecording = 1, Nothing = 2 };

struct RecordingFilesState {
    // Boxed: the controllers own their worker threads.
    std::unique_ptr<recording::RecordingSaveController> recording_save =
        std::make_unique<recording::RecordingSaveController>();
    std::unique_ptr<recording::WaveformLoadController> recording_load =
        std::make_unique<recording::WaveformLoadController>();
    std::optional<std::string> recording_save_device_id;  // id of the device the running save took
    std::optional<LastWaveformSave> last_waveform_save;
    AfterSaveAction after_save_action = AfterSaveAction::Nothing;
    std::optional<std::string> replay_file_name;
    std::optional<std::filesystem::path> replay_path;
    std::optional<std::string> replay_device_id;
    std::uint64_t replay_layout_fingerprint = 0;
};

}  // namespace qv::app
