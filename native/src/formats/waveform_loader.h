#pragma once
// Reads a waveform file into a LoadedWaveform: a VCD (by extension), a native
// recording (magic + one gzip member of JSON) or a legacy recording (the JSON alone).
// Runs on a worker thread; progress only rises, 1 first and 100 last on success.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/result.h"
#include "formats/load_progress.h"
#include "model/loaded_waveform.h"

namespace qv::formats {

struct RecordingLoadLimits {
    // Decoded bytes of a native recording's JSON. A loaded recording is held whole in
    // memory before the store spills it, so nothing larger than the largest RAM
    // budget (8192 MiB) can be held; a tiny file must not expand past that.
    std::uint64_t max_decompressed_bytes = std::uint64_t{8192} << 20;
};

bool has_vcd_extension(const std::filesystem::path& path);

Result<model::LoadedWaveform, LoadError> load_recording_file(const std::filesystem::path& path,
                                                      const std::optional<model::JtagDevice>& current_device,
                                                      LoadProgress& progress,
                                                      const RecordingLoadLimits& limits = {});

// The native and legacy paths over bytes already in memory (fuzzing and tests).
Result<model::LoadedWaveform, LoadError> load_recording_bytes(std::span<const std::uint8_t> bytes,
                                                       const std::optional<model::JtagDevice>& current_device,
                                                       const RecordingLoadLimits& limits = {});

}  // namespace qv::formats