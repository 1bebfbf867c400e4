// The Device page's developer check of the qm_io_demo design on the latest capture.
#include "app/main_app.h"

#include "app/view/device_page.h"

namespace qv::app {

void MainApp::check_io_demo_capture() {
    const BusyOperations busy = busy_operations_mask(*this);
    if (!view::io_demo_check_enabled(busy.capture_running, busy.cpu_operation_running)) return;
    nlohmann::json document = io_demo_analysis_json();
    log(LogLevel::Info, view::io_demo_check_log_line(view::io_demo_status(document)));
    reports.io_demo_analysis = std::move(document);
}

}  // namespace qv::app
