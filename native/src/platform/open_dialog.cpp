#include "platform/open_dialog.h"

#include <mutex>

#include "platform/message_box.h"
#include "platform/zenity_file_dialog.h"

namespace qv::platform {
namespace {

std::mutex handler_mutex;
OpenDialogHandler current_handler;

std::optional<std::filesystem::path> native_open_dialog(const OpenDialogRequest& request) {
    if (!native_dialogs_available()) return std::nullopt;
    std::string filter = request.filter_name + " |";
    for (const auto& extension : request.extensions) filter += " *." + extension;
    return run_zenity_file_dialog({"--file-filter=" + filter});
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
