#include "platform/save_dialog.h"

#include <mutex>

#include "platform/message_box.h"
#include "platform/zenity_file_dialog.h"

namespace qv::platform {
namespace {

std::mutex handler_mutex;
SaveDialogHandler current_handler;

std::optional<std::filesystem::path> native_save_dialog(const SaveDialogRequest& request) {
    if (!native_dialogs_available()) return std::nullopt;
    std::filesystem::path proposed = request.proposed_name;
    if (request.start_folder) proposed = *request.start_folder / request.proposed_name;
    return run_zenity_file_dialog({"--save", "--confirm-overwrite", "--filename=" + proposed.string(),
                                   "--file-filter=" + request.filter_name + " | *." + request.extension});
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