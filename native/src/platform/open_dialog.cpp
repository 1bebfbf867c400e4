/*
 * Asks for a file or folder through a replaceable handler, with the zenity dialog as the native
 * fallback.
 */
#include "platform/open_dialog.h"

#include "platform/handler_slot.h"
#include "platform/message_box.h"
#include "platform/zenity_file_dialog.h"

namespace qv::platform {
namespace {

HandlerSlot<OpenDialogHandler> open_dialog_handler;

std::optional<std::filesystem::path> native_open_dialog(const OpenDialogRequest& request) {
    if (!native_dialogs_available()) return std::nullopt;
    // A folder request returns before the filter is built, so its name and extensions may be
    // empty.
    if (request.folder) return run_zenity_file_dialog({"--directory"});
    // The filter is a name, a bar and patterns: "BSDL" with bsd and bsdl becomes "BSDL | *.bsd
    // *.bsdl".
    std::string filter = request.filter_name + " |";
    for (const auto& extension : request.extensions) filter += " *." + extension;
    return run_zenity_file_dialog({"--file-filter=" + filter});
}

}  // namespace

std::optional<std::filesystem::path> show_open_dialog(const OpenDialogRequest& request) {
    return open_dialog_handler.call(native_open_dialog, request);
}

OpenDialogHandler set_open_dialog_handler(OpenDialogHandler handler) { return open_dialog_handler.swap(std::move(handler)); }

}  // namespace qv::platform
