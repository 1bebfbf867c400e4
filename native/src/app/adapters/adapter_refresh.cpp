// The Cable and device popup's Refresh.
#include "app/main_app.h"

#include "app/adapters/adapter_operations.h"
#include "app/view/cable_device_panel.h"

namespace qv::app {

std::size_t rescan_usb_adapters(MainApp& app) {
    const std::size_t found = refresh_adapters(app);
    app.services().log(LogLevel::Info, view::usb_scan_log_line(found));
    log_ftdi_driver_warning(app);
    return found;
}

void log_ftdi_driver_warning(MainApp& app) {
    if (app.adapters.ftdi_driver_problem)
        app.services().log(LogLevel::Warning, backends::ftdi_mpsse::ftdi_driver_error_text(*app.adapters.ftdi_driver_problem));
}

}  // namespace qv::app
