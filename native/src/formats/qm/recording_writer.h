#pragma once
// Writes a native recording: the 8-byte magic, then one gzip member (fixed header,
// level 6) of the compact JSON document. A recording of more than about a MiB of text is
// written as independent blocks (the head, then runs of rows) compressed on several threads,
// their list in the header's extra field; a smaller one as one stream, as always. Rows are
// taken a batch of blocks at a time; the document is never built in memory. The file is written under a temporary name
// in the target's folder and renamed over the target only once it is complete,
// so a failed save never destroys an older recording.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/save_error.h"
#include "model/jtag_device.h"
#include "model/cached_block.h"
#include "model/history_sample.h"
#include "model/loaded_waveform.h"
#include "platform/atomic_file.h"

namespace qv::formats::qm {

struct RecordingWriteInput {
    std::filesystem::path path;
    model::JtagDevice device;
    std::vector<model::CachedBlock> blocks;       // oldest first; a block holding samples is read from memory
    std::vector<model::HistorySample> tail;       // rows still in memory, after the blocks
    std::uint64_t sample_count = 0;        // rows in blocks + tail
    std::string source;
    std::vector<model::CaptureSegment> segments;
    std::vector<std::uint64_t> markers_us;
    std::vector<std::size_t> pins_with_data;  // hidden pins that are recorded anyway
    // Keep: the save must create a new file and fails with TargetExists rather than replace one.
    platform::ExistingTarget existing = platform::ExistingTarget::Replace;
    // When set, the save ends with Stopped at its next run of rows and nothing is placed.
    const std::atomic<bool>* stop = nullptr;
};

// Returns the written file's size (0 when it cannot be read back) or why it failed.
Result<std::uint64_t, SaveError> write_recording(const RecordingWriteInput& input,
                                                   const std::function<void(std::uint8_t)>& progress);

// Writes a whole loaded waveform (as the converter holds one): every signal it recorded is
// recorded again, hidden or not.
Status<SaveError> write_recording_file(const std::filesystem::path& path, const model::LoadedWaveform& waveform);

// Indices of the pins a save records: signal pins that are visible or listed.
std::vector<std::size_t> recorded_pin_indices(const model::JtagDevice& device, const std::vector<std::size_t>& pins_with_data);

// The shortest decimal that reads back to the same double, ".0" on whole numbers.
std::string format_time_ms(std::uint64_t time_us);

}  // namespace qv::formats::qm