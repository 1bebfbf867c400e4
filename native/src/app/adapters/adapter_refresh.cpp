// The Cable and device popup's Refresh.
#include "app/adapters/adapters_controller.h"

#include "app/view/cable_device_panel.h"

namespace qv::app {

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
