#pragma once
// The background save of the capture store as a native recording: the snapshot
// taken on the UI thread, the job run on the save thread, and the messages
// between them.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/save_error.h"
#include "model/jtag_device.h"
#include "platform/atomic_file.h"
#include "platform/channel.h"
#include "capture/waveform_history.h"
#include "capture/waveform_view_state.h"

namespace qv::recording {

struct HistorySaveSnapshot {
    std::vector<model::CachedBlock> cached_blocks;
    std::vector<model::HistorySample> memory_samples;
    capture::SharedCacheDirectory cache_directory;  // keeps the block files while the save runs
    std::uint64_t total_samples = 0;
};

struct RecordingSaveDone {
    std::filesystem::path path;
    Result<std::uint64_t, formats::SaveError> result = std::uint64_t{0};
    std::uint64_t sample_count = 0;
};

struct RecordingSaveMessage {
    enum class Kind { Progress, Done };
    Kind kind = Kind::Progress;
    std::uint8_t percent = 0;
    std::optional<RecordingSaveDone> done;
};

using RepaintRequest = std::function<void()>;

struct RecordingSaveJob {
    platform::Sender<RecordingSaveMessage> sender;
    std::filesystem::path path;
    model::JtagDevice device;
    HistorySaveSnapshot history;
    std::string source;
    std::vector<model::CaptureSegment> segments;
    std::vector<std::uint64_t> markers_us;
    std::vector<std::size_t> hidden_pins_with_data;
    RepaintRequest repaint;
    std::uint64_t total_samples = 0;
    platform::ExistingTarget existing = platform::ExistingTarget::Replace;
    std::shared_ptr<const std::atomic<bool>> stop;  // set: the save ends without placing its file
};

// Copies the memory samples, waits for the cache writer, then takes the block
// list and the directory reference.
Result<HistorySaveSnapshot, formats::SaveError> take_history_snapshot(capture::WaveformHistory& history);

// Hidden pins whose change list exists and is not empty, ascending.
std::vector<std::size_t> hidden_pins_with_data(const model::JtagDevice& device, const capture::WaveformHistory& history);
// Markers A, B, C that are set, in that order.
std::vector<std::uint64_t> set_marker_times(const capture::WaveformViewState& view);

void send_save_progress(platform::Sender<RecordingSaveMessage>& sender, const RepaintRequest& repaint, std::uint8_t percent);

// Body of the save thread: Progress messages, then exactly one Done.
void write_recording_file(RecordingSaveJob job);

// What the UI keeps of a running save.
struct PendingRecordingSave {
    std::filesystem::path path;
    std::string device_name;
    std::uint64_t layout_fingerprint = 0;
    std::uint8_t percent = 0;
};

}  // namespace qv::recording