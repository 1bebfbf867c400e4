#pragma once
// The native Save file dialog: one filter, a starting folder, a proposed file name.
// Shown through zenity; without it (or without a display) the dialog counts as cancelled.
// Tests install a handler that answers instead.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qv::platform {

struct SaveDialogRequest {
    std::string filter_name;                          // e.g. "Quellmar .QM waveform"
    std::string extension;                            // without the dot, e.g. "qm"
    std::optional<std::filesystem::path> start_folder;  // none: the dialog picks
    std::string proposed_name;
    // For a caller that writes only new files: the dialog does not offer to replace one.
    bool new_file_only = false;

    bool operator==(const SaveDialogRequest&) const = default;
};

using SaveDialogHandler = std::function<std::optional<std::filesystem::path>(const SaveDialogRequest&)>;

// The chosen path, or none when the user cancels or no dialog could be shown.
std::optional<std::filesystem::path> show_save_dialog(const SaveDialogRequest& request);

// Replaces the handler for the whole process and returns the previous one; empty = native.
SaveDialogHandler set_save_dialog_handler(SaveDialogHandler handler);

}  // namespace qv::platform