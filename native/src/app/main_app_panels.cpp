// What MainApp hands the painter each frame, and the panels' roads it carries out.
#include "app/adapters/cpu_cable_road.h"
#include "app/main_app.h"
#include "app/roads/app_package_roads.h"

namespace qv::app {

bool PanelSources::chinese() const { return services.chinese(); }

// Built anew for each use, not stored: roads points at this very object, so a kept copy would
// still name the old MainApp after a move. Onboarding, workspace and agent come through their
// accessors, not their pointers, because reaching them that way first points their own roads at
// this MainApp.
PanelSources MainApp::panel_sources() {
    return PanelSources{.services = *services_,
                        .window = *window_,
                        .model = *model_,
                        .settings = *settings_,
                        .adapters = *adapters_,
                        .capture = *capture_,
                        .pins = *pins_,
                        .recording = *recording_,
                        .reports = *reports_,
                        .waveform_report = *waveform_report_,
                        .terminal = *terminal_,
                        .mcu_debug = *mcu_debug_,
                        .cpu_debug = *cpu_debug_,
                        .cpu = *cpu_,
                        .packages = *packages_,
                        .compare = *compare_,
                        .converter = *converter_,
                        .updater = *updater_,
                        .board_control = *board_control_,
                        .onboarding = onboarding(),
                        .workspace = workspace(),
                        .agent = agent(),
                        .roads = *this};
}

// Each call makes a new road over this MainApp, and the caller owns it.
std::unique_ptr<PackageRoads> MainApp::package_roads() { return std::make_unique<AppPackageRoads>(*this); }

std::unique_ptr<CpuCableOwner> MainApp::cpu_cable() { return std::make_unique<CpuCableRoad>(*this); }

// The app:: is needed: inside the class the bare name finds this member, which takes no argument,
// and hides the free function.
CpuPackageContext MainApp::cpu_package_context() const { return app::cpu_package_context(*this); }

}  // namespace qv::app
