#pragma once
// Small file helpers shared by the main window's handlers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "formats/waveform_formats.h"

namespace qv::app {

// The path's last component when it is a normal name, else the whole path's display text (a
// root, or a path ending in ".."); invalid UTF-8 shows as U+FFFD.
std::string path_file_name_text(const std::filesystem::path& path);

// The native Save dialog with one filter. With `current`, it opens in the current file's
// folder and proposes its name; without, it proposes "quellmar-capture.<extension>".
// None when the user cancels or no dialog could be shown.
std::optional<std::filesystem::path> build_file_dialog(std::string_view filter_name, std::string_view extension,
                                                       const std::optional<std::filesystem::path>& current);

// The Save dialog for a waveform format, with the format's own filter name and extension
// from the format table. None, without a dialog, for a format that cannot be written.
std::optional<std::filesystem::path> waveform_save_dialog(formats::WaveformFormatId format,
                                                          const std::optional<std::filesystem::path>& current);

// The stop line of a capture.
struct CaptureStopStatus {
    std::optional<std::uint64_t> last_sample_us;
    std::optional<std::string> text;
};

// Sets `text` to "<local date time offset> | last sample: <n> us | <message>" ("none" when no
// sample was taken in).
void record_stop_status(CaptureStopStatus& status, std::string_view message);

}  // namespace qv::app