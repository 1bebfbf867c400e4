// The Cable and device popup's Refresh, and the busy tests that hold hardware and file actions.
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

bool MainApp::cpu_busy() const { return cpu.cpu_task_running || cpu.cpu_waveform_running; }

bool MainApp::jtag_or_file_busy() const {
    return capture.scan_running || capture.scan_session || adapters.idcode_check_job || cpu_busy() || file_job_pending();
}

}  // namespace qv::app
