// Import BSDL: one file becomes a device model, put in place of the device of the same name (or
// added to the list) and selected; the capture of the previous model is dropped. The window and
// the agents import alike: a second import of one file never leaves two devices nobody can tell
// apart in the device list.
#include "app/main_app.h"
#include "app/workspace/workspace_operations.h"

#include "backends/device_identity.h"
#include "formats/bsdl/bsdl_reader.h"
#include "model/device_list.h"

namespace qv::app {

void import_bsdl_from(MainApp& app, const std::filesystem::path& path) {
    auto device = formats::bsdl::parse_bsdl_file(path);
    if (!device) {
        app.services().log(LogLevel::Error, "BSDL import failed: " + device.error().message());
        return;
    }
    (void)apply_imported_bsdl(app, std::move(device.value()), true);
}

std::pair<std::string, std::size_t> apply_imported_bsdl(MainApp& app, model::JtagDevice device, bool replace_same_name) {
    std::pair<std::string, std::size_t> summary{device.name, device.pins.size()};
    std::size_t position = app.model().devices().size();
    if (replace_same_name) {
        position = model::put_device(app.model().devices(), std::move(device), &model::JtagDevice::name);
    } else {
        app.model().devices().push_back(std::move(device));
    }
    app.model().set_selected_index(position);
    app.pins().clear_selection();

    app.capture().reset_scan_status();
    app.capture().empty_history();
    app.services().log(LogLevel::Success, "Loaded BSDL " + summary.first + " with " + std::to_string(summary.second) + " pins.");
    if (app.adapters().state().chain_report) {
        (void)app.capture().check_bsdl_idcode(backends::check_capture_target_in_chain(app.model().selected_device(), *app.adapters().state().chain_report));
    }
    return summary;
}

}  // namespace qv::app
