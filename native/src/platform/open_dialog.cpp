#include "platform/open_dialog.h"

#include <mutex>

#include "platform/message_box.h"
#include "platform/process.h"

namespace qv::platform {
namespace {

std::mutex handler_mutex;
OpenDialogHandler current_handler;

std::optional<std::filesystem::path> native_open_dialog(const OpenDialogRequest& request) {
    if (!native_dialogs_available()) return std::nullopt;
    std::string filter = request.filter_name + " |";
    for (const auto& extension : request.extensions) filter += " *." + extension;
    SpawnOptions options{"zenity", {"--file-selection", "--title=Quellmar Vorn", "--file-filter=" + filter}, {}, {}, {}};
    // The user may take as long as they like; a day bounds a forgotten dialog.
    auto run = run_captured(options, RunLimits{std::chrono::hours(24), 64 * 1024, 64 * 1024});
    if (!run || !run->status.success()) return std::nullopt;
    std::string chosen = run->stdout_text;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    if (chosen.empty()) return std::nullopt;
    return std::filesystem::path(chosen);
}

}  // namespace

std::optional<std::filesystem::path> show_open_dialog(const OpenDialogRequest& request) {
    OpenDialogHandler handler;
    {
        std::lock_guard lock(handler_mutex);
        handler = current_handler;
    }
    return handler ? handler(request) : native_open_dialog(request);
}

OpenDialogHandler set_open_dialog_handler(OpenDialogHandler handler) {
    std::lock_guard lock(handler_mutex);
    std::swap(current_handler, handler);
    return handler;
}

}  // namespace qv::platform
