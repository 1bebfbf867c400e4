// Listing the adapters: the Cable and device popup's Refresh, and the interface file chosen for
// each FTDI board OpenOCD drives.
#include "app/adapters/adapters_controller.h"

#include "app/view/cable_device_panel.h"

namespace qv::app {

namespace oj = backends::openocd_jtag;

// The stored choices are loaded once and then kept in memory, so later listings also see choices
// made since, even ones that could not be saved. Without a path the map starts empty. Applying
// them must follow the listing, as it works on the descriptors now in state_.adapters.
std::size_t AdaptersController::refresh() {
    const std::size_t found = backends::refresh_adapters(state_);
    if (!interface_choices_) {
        auto path = oj::interface_choices_path();
        interface_choices_ = path ? oj::load_interface_choices(*path) : oj::InterfaceChoices{};
    }
    oj::apply_interface_choices(state_.adapters, *interface_choices_);
    ftdi_interface_files_ = oj::ftdi_interface_files();
    return found;
}

void AdaptersController::choose_interface_file(const std::string& file) {
    // The index is checked against the current list because a selection is stored without a range
    // check. A connected adapter keeps the file it was connected with.
    if (state_.connected_adapter || !state_.selected_adapter || *state_.selected_adapter >= state_.adapters.size()) return;
    backends::AdapterDescriptor& board = state_.adapters[*state_.selected_adapter];
    if (!oj::interface_file_chosen_by_user(board)) return;
    board.interface_config = file;
    // No listing may have loaded the map yet, and dereferencing an empty optional is undefined.
    if (!interface_choices_) interface_choices_.emplace();
    (*interface_choices_)[oj::board_key(board)] = file;
    services_.log(LogLevel::Info, "OpenOCD interface file for " + backends::adapter_label(board) + ": " + file);
    // The choice already applies in memory, so a missing path or a failed write costs just the
    // remembering and is logged as a warning.
    auto path = oj::interface_choices_path();
    auto stored = path ? oj::store_interface_choices(*path, *interface_choices_) : Status<std::string>(err(path.error()));
    if (!stored) services_.log(LogLevel::Warning, "Could not remember the OpenOCD interface file: " + stored.error());
}

// The listing has to come first: the driver warning reports the problem recorded in the state by
// it.
std::size_t AdaptersController::rescan_usb_adapters() {
    const std::size_t found = refresh();
    services_.log(LogLevel::Info, view::usb_scan_log_line(found));
    log_ftdi_driver_warning();
    return found;
}

void AdaptersController::log_ftdi_driver_warning() {
    if (state_.ftdi_driver_problem)
        services_.log(LogLevel::Warning, backends::ftdi_mpsse::ftdi_driver_error_text(*state_.ftdi_driver_problem));
}

}  // namespace qv::app
