#pragma once
// Reads a recording file into a loaded waveform: the native form (the 8-byte magic, then one
// gzip member of the JSON document) or the legacy form (the JSON alone). The first 8 bytes
// alone decide which: a damaged magic is read as legacy JSON and fails as such.
// Runs on a worker thread; progress only rises, 1 first and 100 last on success.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/load_limits.h"
#include "formats/load_progress.h"
#include "model/loaded_waveform.h"

namespace qv::formats::qm {

Result<model::LoadedWaveform, LoadError> read_recording_file(const std::filesystem::path& path,
                                                             const std::optional<model::JtagDevice>& current_device,
                                                             LoadProgress& progress,
                                                             const RecordingLoadLimits& limits = {});

// The same over bytes already in memory (fuzzing and tests).
Result<model::LoadedWaveform, LoadError> read_recording_bytes(std::span<const std::uint8_t> bytes,
                                                              const std::optional<model::JtagDevice>& current_device,
                                                              const RecordingLoadLimits& limits = {});

}  // namespace qv::formats::qm
