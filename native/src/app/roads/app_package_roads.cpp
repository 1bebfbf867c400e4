/*
 * Passes each request made by the packages on to the controller that owns the matter, through one
 * reference to the application. It keeps no state of its own, so the answers reflect the
 * application at the moment of the call, and the application must outlive the object.
 */
#include "app/roads/app_package_roads.h"

#include "app/adapters/busy_operations.h"
#include "app/agent/agent_controller.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/main_app.h"

namespace qv::app {

void AppPackageRoads::install_agent_mcp() { app_.agent().install_package(); }
bool AppPackageRoads::cpu_validation_running() const { return app_.cpu().validation_running(); }
bool AppPackageRoads::work_busy() const { return app_.busy().any(); }
// The cable road is a local made for this call, so the CPU controller must not keep a reference to
// it afterwards.
void AppPackageRoads::stop_cpu_waveform_and_discard() {
    CpuCableRoad cable(app_);
    app_.cpu().stop_waveform_and_discard(cable);
}

// Carried out by forgetting the agent's pairing; no other call is made here.
void AppPackageRoads::stop_agent_bridge() { app_.agent().forget_pairing(); }

void AppPackageRoads::disconnect_mcu() { app_.mcu_debug().disconnect(); }
void AppPackageRoads::forget_cpu_debug_read() { app_.cpu_debug().forget_last_read(); }
void AppPackageRoads::open_compare_window() { app_.compare().set_window_open(true); }
void AppPackageRoads::reset_compare() { app_.compare().reset(); }
// Sets the flag that tool_window_open reads together with the package's installed state.
void AppPackageRoads::open_converter_window() { app_.converter().window_open = true; }
void AppPackageRoads::reset_converter() { app_.converter().reset(); }
void AppPackageRoads::topjtag_import_dialog() { app_.topjtag_import_dialog(); }
CentralTab AppPackageRoads::central_tab() const { return app_.window().central_tab(); }
void AppPackageRoads::show_tab(CentralTab tab) { app_.window().show_tab(tab); }

}  // namespace qv::app
