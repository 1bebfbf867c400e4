#pragma once
// The background load jobs: the main load (main waveform or CPU package view)
// over an unbounded channel, and a compare pane's load over a channel of eight.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/waveform_formats.h"
#include "formats/waveform_loader.h"
#include "platform/channel.h"
#include "model/loaded_waveform.h"
#include "recording/save_job.h"

namespace qv::recording {

enum class WaveformLoadTarget { MainWaveform = 0, CpuPackage = 1 };
const char* load_target_name(WaveformLoadTarget target);  // "main_waveform", "cpu_package"

using LoadOutcome = Result<std::unique_ptr<model::LoadedWaveform>, formats::LoadError>;

struct WaveformLoadMessage {
    enum class Kind { Progress, Finished };
    Kind kind = Kind::Progress;
    std::uint8_t percent = 0;
    std::filesystem::path path;
    std::optional<LoadOutcome> result;
    std::optional<model::JtagDevice> device_snapshot;
    WaveformLoadTarget target = WaveformLoadTarget::MainWaveform;
};

struct WaveformLoadJob {
    platform::Sender<WaveformLoadMessage> sender;
    std::filesystem::path path;
    std::optional<model::JtagDevice> device_snapshot;
    WaveformLoadTarget target = WaveformLoadTarget::MainWaveform;
    formats::WaveformReader read = formats::load_recording_file;
};

// A load that throws (say it runs out of memory) still ends with its Finished message, carrying
// "Waveform load worker stopped before returning a result.", and never takes the program down.
void run_waveform_load_job(WaveformLoadJob job);

struct CompareLoadMessage {
    enum class Kind { Progress, Finished };
    Kind kind = Kind::Progress;
    std::uint64_t load_id = 0;
    std::uint8_t percent = 0;
    std::string display_name;
    std::optional<LoadOutcome> result;
};

inline constexpr std::size_t kCompareChannelDepth = 8;

struct CompareLoadJob {
    platform::Sender<CompareLoadMessage> sender;
    std::filesystem::path path;
    std::string display_name;
    RepaintRequest repaint;
    std::uint64_t load_id = 0;
    formats::WaveformReader read = formats::load_recording_file;
};

// "waveform" when the path has no file name that is valid text.
std::string compare_display_name(const std::filesystem::path& path);

// As the main load, a throwing load ends with its Finished message and an error.
void run_compare_load_job(CompareLoadJob job);

// The refusals of a load request, in order; nothing when the load may start.
struct LoadRequestState {
    bool save_or_load_pending = false;
    bool capture_or_jtag_busy = false;  // CPU tasks, chain checks, a scan session
    bool cpu_package_installed = false;
};
std::optional<formats::LoadError> check_waveform_load_request(const LoadRequestState& state,
                                                       const std::filesystem::path& path,
                                                       WaveformLoadTarget target);

}  // namespace qv::recording