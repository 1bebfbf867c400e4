#include "platform/save_dialog.h"

#include <mutex>

#include "platform/message_box.h"
#include "platform/process.h"

namespace qv::platform {
namespace {

std::mutex handler_mutex;
SaveDialogHandler current_handler;

std::optional<std::filesystem::path> native_save_dialog(const SaveDialogRequest& request) {
    if (!native_dialogs_available()) return std::nullopt;
    std::filesystem::path proposed = request.proposed_name;
    if (request.start_folder) proposed = *request.start_folder / request.proposed_name;
    SpawnOptions options{"zenity",
                         {"--file-selection", "--save", "--confirm-overwrite", "--title=Quellmar Vorn",
                          "--filename=" + proposed.string(),
                          "--file-filter=" + request.filter_name + " | *." + request.extension},
                         {},
                         {},
                         {}};
    // The user may take as long as they like; a day bounds a forgotten dialog.
    auto run = run_captured(options, RunLimits{std::chrono::hours(24), 64 * 1024, 64 * 1024});
    if (!run || !run->status.success()) return std::nullopt;
    std::string chosen = run->stdout_text;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    if (chosen.empty()) return std::nullopt;
    return std::filesystem::path(chosen);
}

}  // namespace

std::optional<std::filesystem::path> show_save_dialog(const SaveDialogRequest& request) {
    SaveDialogHandler handler;
    {
        std::lock_guard lock(handler_mutex);
        handler = current_handler;
    }
    return handler ? handler(request) : native_save_dialog(request);
}

SaveDialogHandler set_save_dialog_handler(SaveDialogHandler handler) {
    std::lock_guard lock(handler_mutex);
    std::swap(current_handler, handler);
    return handler;
}

}  // namespace qv::platform