/*
 * Answers a save request through the process-wide handler slot: an installed handler decides,
 * otherwise the request becomes a zenity command line.
 */
#include "platform/save_dialog.h"

#include "platform/handler_slot.h"
#include "platform/message_box.h"
#include "platform/zenity_file_dialog.h"

namespace qv::platform {
namespace {

HandlerSlot<SaveDialogHandler> save_dialog_handler;

std::optional<std::filesystem::path> native_save_dialog(const SaveDialogRequest& request) {
    if (!native_dialogs_available()) return std::nullopt;
    std::filesystem::path proposed = request.proposed_name;
    // Folder "/data" and name "a.qm" give --filename=/data/a.qm; without a folder the bare name is
    // passed.
    if (request.start_folder) proposed = *request.start_folder / request.proposed_name;
    std::vector<std::string> args = {"--save", "--filename=" + proposed.string(),
                                     "--file-filter=" + request.filter_name + " | *." + request.extension};
    // Inserted right after --save, and only when the caller may replace an existing file.
    if (!request.new_file_only) args.insert(args.begin() + 1, "--confirm-overwrite");
    return run_zenity_file_dialog(std::move(args));
}

}  // namespace

std::optional<std::filesystem::path> show_save_dialog(const SaveDialogRequest& request) {
    return save_dialog_handler.call(native_save_dialog, request);
}

SaveDialogHandler set_save_dialog_handler(SaveDialogHandler handler) { return save_dialog_handler.swap(std::move(handler)); }

}  // namespace qv::platform
