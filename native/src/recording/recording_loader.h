#pragma once
// Reads a waveform file into a LoadedWaveform: a VCD (by extension), a native
// recording (magic + one gzip member of JSON) or a legacy recording (the JSON alone).
// Runs on a worker thread; progress only rises, 1 first and 100 last on success.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "common/result.h"
#include "recording/load_progress.h"
#include "recording/loaded_waveform.h"

namespace qv {

struct RecordingLoadLimits {
    // Decoded bytes of a native recording's JSON. A loaded recording is held whole in
    // memory before the store spills it, so nothing larger than the largest RAM
    // budget (8192 MiB) can be held; a tiny file must not expand past that.
    std::uint64_t max_decompressed_bytes = std::uint64_t{8192} << 20;
};

bool has_vcd_extension(const std::filesystem::path& path);

Result<LoadedWaveform, LoadError> load_recording_file(const std::filesystem::path& path,
                                                      const std::optional<JtagDevice>& current_device,
                                                      LoadProgress& progress,
                                                      const RecordingLoadLimits& limits = {});

// The native and legacy paths over bytes already in memory (fuzzing and tests).
Result<LoadedWaveform, LoadError> load_recording_bytes(std::span<const std::uint8_t> bytes,
                                                       const std::optional<JtagDevice>& current_device,
                                                       const RecordingLoadLimits& limits = {});

}  // namespace qv
