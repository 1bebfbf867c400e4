#pragma once
// The native Open file dialog: one filter of several extensions, or a folder. Shown through
// zenity; without it (or without a display) the dialog counts as cancelled. Tests install a
// handler that answers.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::platform {

struct OpenDialogRequest {
    std::string filter_name;              // e.g. "BSDL"
    std::vector<std::string> extensions;  // without the dot, e.g. {"bsd", "bsdl"}
    bool folder = false;                  // a folder is chosen; the filter is not used

    bool operator==(const OpenDialogRequest&) const = default;
};

using OpenDialogHandler = std::function<std::optional<std::filesystem::path>(const OpenDialogRequest&)>;

// The chosen file, or none when the user cancels or no dialog could be shown.
std::optional<std::filesystem::path> show_open_dialog(const OpenDialogRequest& request);

// Replaces the handler for the whole process and returns the previous one; empty = native.
OpenDialogHandler set_open_dialog_handler(OpenDialogHandler handler);

}  // namespace qv::platform
