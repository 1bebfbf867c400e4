// The Cable and device popup's Refresh.
#include "app/main_app.h"

#include "app/view/cable_device_panel.h"

namespace qv::app {

std::size_t MainApp::rescan_usb_adapters() {
    const std::size_t found = refresh_adapters();
    log(LogLevel::Info, view::usb_scan_log_line(found));
    log_ftdi_driver_warning();
    return found;
}

void MainApp::log_ftdi_driver_warning() {
    if (adapters.ftdi_driver_problem)
        log(LogLevel::Warning, backends::ftdi_mpsse::ftdi_driver_error_text(*adapters.ftdi_driver_problem));
}

}  // namespace qv::app
