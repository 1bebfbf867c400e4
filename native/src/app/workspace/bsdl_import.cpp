// Import BSDL: one file becomes a device model, put in place of the device of the same name (or
// added to the list) and selected; the capture of the previous model is dropped. The window and
// the agents import alike: a second import of one file never leaves two devices nobody can tell
// apart in the device list.
#include "app/model/model_controller.h"
#include "app/workspace/workspace_controller.h"

#include "app/pins/pins_controller.h"

#include "formats/bsdl/bsdl_reader.h"
#include "model/device_list.h"

namespace qv::app {

void WorkspaceController::import_bsdl_from(const std::filesystem::path& path) {
    auto device = formats::bsdl::parse_bsdl_file(path);
    if (!device) {
        services_.log(LogLevel::Error, "BSDL import failed: " + device.error().message());
        return;
    }
    (void)apply_imported_bsdl(std::move(device.value()), true);
}

std::pair<std::string, std::size_t> WorkspaceController::apply_imported_bsdl(model::JtagDevice device, bool replace_same_name) {
    std::pair<std::string, std::size_t> summary{device.name, device.pins.size()};
    std::size_t position = model_.devices().size();
    if (replace_same_name) {
        position = model::put_device(model_.devices(), std::move(device), &model::JtagDevice::name);
    } else {
        model_.devices().push_back(std::move(device));
    }
    model_.set_selected_index(position);
    pins_.clear_selection();

    roads_.reset_scan_status();
    roads_.empty_capture();
    const std::string loaded = "Loaded BSDL " + summary.first + " with " + std::to_string(summary.second) + " pins.";
    services_.log(LogLevel::Success, loaded);
    // The status line speaks of the device now shown (the chain check below may say more): it
    // may still hold what a pin file did to the previous one.
    services_.set_status_text(loaded);
    (void)roads_.check_selected_in_chain();
    return summary;
}

}  // namespace qv::app
