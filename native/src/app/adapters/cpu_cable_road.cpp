/*
 * Passes the CPU side's cable requests on to the adapters and capture controllers, and gathers
 * their state, the package record and the language into one context value.
 */
#include "app/adapters/cpu_cable_road.h"

#include "app/adapters/adapters_controller.h"
#include "app/capture/capture_controller.h"
#include "app/main_app.h"

namespace qv::app {

void CpuCableRoad::take_back(backends::LinkPtr link) { app_.adapters().take_back(std::move(link)); }

void CpuCableRoad::disconnect() { (void)app_.capture().disconnect_adapter(app_.roads()); }

CpuPackageContext cpu_package_context(const MainApp& app) {
    const AdaptersState& adapters = app.adapters().state();
    const CaptureState& capture = app.capture().state();
    CpuPackageContext context;
    if (adapters.connected_adapter) context.connected_adapter = adapters.connected_adapter->kind;
    context.capture_running = capture.scan_running;
    context.scan_session_active = capture.scan_session.has_value();
    context.chain_scan_running = adapters.idcode_check_job.has_value();
    // Borrowed from the adapters state, not copied, so the context must not be used after that
    // report is replaced or cleared. Null stands for no report.
    context.chain = adapters.chain_report ? &*adapters.chain_report : nullptr;
    context.package_installed = app.packages().installed(FeaturePackageId::CpuBoundaryIo);
    context.chinese = app.chinese();
    return context;
}

}  // namespace qv::app
