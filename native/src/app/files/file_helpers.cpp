/*
 * Turns paths into display names, prepares the native Save dialog and words a capture's stop line.
 * The waveform dialog looks up its format's filter and passes it to the general dialog, which
 * derives the proposed name from the current path.
 */
#include "app/files/file_helpers.h"

#include "base/utf8.h"
#include "platform/clock.h"
#include "platform/save_dialog.h"

namespace qv::app {

// Trailing slashes are ignored, so "/data/run/" gives "run". The root keeps its single slash,
// leaves an empty last part and is returned whole.
std::string path_file_name_text(const std::filesystem::path& path) {
    std::string text = path.string();
    std::string_view trimmed = text;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const auto slash = trimmed.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    if (last.empty() || last == "." || last == ".." || last == "/") return base::to_utf8_lossy(text);
    return base::to_utf8_lossy(last);
}

std::optional<std::filesystem::path> build_file_dialog(std::string_view filter_name, std::string_view extension,
                                                       const std::optional<std::filesystem::path>& current) {
    platform::SaveDialogRequest request;
    request.filter_name = std::string(filter_name);
    request.extension = std::string(extension);
    if (current) {
        // A bare file name has no parent, so the start folder stays unset.
        if (auto parent = current->parent_path(); !parent.empty()) request.start_folder = parent;
        request.proposed_name = path_file_name_text(*current);
    } else {
        request.proposed_name = "quellmar-capture." + std::string(extension);
    }
    return platform::show_save_dialog(request);
}

std::optional<std::filesystem::path> waveform_save_dialog(formats::WaveformFormatId format,
                                                          const std::optional<std::filesystem::path>& current) {
    const auto& filter = formats::waveform_format(format).save_filter;
    // Callers cannot tell this from a cancelled dialog, as both return nothing.
    if (!filter) return std::nullopt;
    return build_file_dialog(filter->name, filter->extension, current);
}

// Reads last_sample_us, so set that first. A sample at time zero shows as "0 us", not "none". The
// previous text is replaced.
void record_stop_status(CaptureStopStatus& status, std::string_view message) {
    std::string line = platform::format_local_now("%Y-%m-%d %H:%M:%S %:z");
    line += " | last sample: ";
    line += status.last_sample_us ? std::to_string(*status.last_sample_us) + " us" : std::string("none");
    line += " | ";
    line += message;
    status.text = std::move(line);
}

}  // namespace qv::app
