#pragma once
// The waveform file formats, in one table: for each its stable key, names, what it keeps,
// file-name extensions (the main window's and the converter's), Save dialog filter, whether an
// agent may export to it, and the main window's reader and writer (absent where that direction does
// not exist). The loader picks its reader here, the Save dialog takes its filter here, the
// converter and the agent's export name their formats by these ids, and one test round-trips every
// format that has both directions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "formats/load_error.h"
#include "formats/load_limits.h"
#include "formats/load_progress.h"
#include "formats/save_error.h"
#include "model/jtag_device.h"
#include "model/loaded_waveform.h"

namespace qv::formats {

enum class WaveformFormatId : std::uint8_t { NativeRecording = 0, LegacyRecording = 1, Vcd = 2, Csv = 3 };

// The one filter of the native Save dialog for a format.
struct SaveDialogFilter {
    std::string_view name;
    std::string_view extension;  // without the dot
};

// Reads a file; progress rises from 1 to 100 on success. A recording may be bound to
// `current_device`; a format that synthesises its own device ignores it.
using WaveformReader = Result<model::LoadedWaveform, LoadError> (*)(const std::filesystem::path& path,
                                                                    const std::optional<model::JtagDevice>& current_device,
                                                                    LoadProgress& progress,
                                                                    const RecordingLoadLimits& limits);

// Writes a whole waveform, replacing the target only once the file is complete.
using WaveformWriter = Status<SaveError> (*)(const std::filesystem::path& path, const model::LoadedWaveform& waveform);

struct WaveformFormat {
    WaveformFormatId id;
    std::string_view key;  // stable, for files and agents
    std::string_view display_name;
    std::string_view label;  // short: the converter's output choice, the agent's phrases
    std::string_view keeps;  // what a file of the format holds of a waveform
    std::span<const std::string_view> extensions;            // lower case, without the dot
    std::span<const std::string_view> converter_extensions;  // what the converter reads and writes under it
    std::optional<SaveDialogFilter> save_filter;             // present for every writable format
    bool agent_export = false;                               // an agent may export the waveform to it
    WaveformReader read = nullptr;
    WaveformWriter write = nullptr;
};

std::span<const WaveformFormat> waveform_formats();
const WaveformFormat& waveform_format(WaveformFormatId id);

// The text after the file name's last '.', when that dot is neither the name's first nor its
// last character ("a.tar.VCD" gives "VCD"; ".vcd", "vcd", "a." and ".." give none).
std::optional<std::string> file_name_extension(const std::filesystem::path& path);

// The format one of whose extensions equals the path's extension in any ASCII case.
const WaveformFormat* waveform_format_for_path(const std::filesystem::path& path);

// The format with this key, when an agent may export to it.
const WaveformFormat* agent_export_format(std::string_view key);

}  // namespace qv::formats
