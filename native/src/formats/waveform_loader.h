#pragma once
// Reads any waveform file into a LoadedWaveform with the reader the format table gives for
// its extension. A name no readable format claims is read as a recording, whose first bytes
// decide between the native and the legacy form; when that fails under the name of a format that
// is only written (CSV), the refusal says that such a file is not a recording. Runs on a worker thread; progress only
// rises, 1 first and 100 last on success.

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/load_limits.h"
#include "formats/load_progress.h"
#include "model/loaded_waveform.h"

namespace qv::formats {

Result<model::LoadedWaveform, LoadError> load_recording_file(const std::filesystem::path& path,
                                                             const std::optional<model::JtagDevice>& current_device,
                                                             LoadProgress& progress,
                                                             const RecordingLoadLimits& limits = {});

}  // namespace qv::formats
