#include "app/adapters/cpu_cable_road.h"

#include "app/adapters/adapter_operations.h"
#include "app/main_app.h"

namespace qv::app {

void CpuCableRoad::take_back(backends::LinkPtr link) { app_.adapters.take_back(std::move(link)); }

void CpuCableRoad::disconnect() { (void)disconnect_adapter(app_); }

CpuPackageContext cpu_package_context(const MainApp& app) {
    CpuPackageContext context;
    if (app.adapters.connected_adapter) context.connected_adapter = app.adapters.connected_adapter->kind;
    context.capture_running = app.capture.scan_running;
    context.scan_session_active = app.capture.scan_session.has_value();
    context.chain_scan_running = app.adapters.idcode_check_job.has_value();
    context.chain = app.adapters.chain_report ? &*app.adapters.chain_report : nullptr;
    context.package_installed = app.packages().installed(FeaturePackageId::CpuBoundaryIo);
    context.chinese = app.chinese();
    return context;
}

}  // namespace qv::app
