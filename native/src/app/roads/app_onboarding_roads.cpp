/*
 * Answers onboarding's questions and carries out its requests by forwarding them to the
 * application's other controllers. The MainApp accessors hand out the onboarding controller and
 * first point the roads at the current application. The roads hold just that pointer, so the
 * methods read live state on each call and must not run before the first reach. The few methods
 * with logic of their own combine several states into one answer.
 */
#include "app/roads/app_onboarding_roads.h"

#include "app/adapters/adapters_controller.h"
#include "app/capture/capture_controller.h"
#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"

namespace qv::app {

// Pointing the roads at this object on each access keeps them valid after the application has
// moved; a pointer set once would still name the old place. Code that keeps the returned reference
// across a move skips that step.
OnboardingController& MainApp::onboarding() {
    onboarding_roads_->reach(*this);
    return *onboarding_;
}

// The const accessor has to do the same, and reach casts the const away, so the roads can change
// the application even when obtained this way.
const OnboardingController& MainApp::onboarding() const {
    onboarding_roads_->reach(*this);
    return *onboarding_;
}

// Covers any running operation, whereas cable_busy below asks just about those that occupy the
// cable.
bool AppOnboardingRoads::work_busy() const { return app_->busy().any(); }
bool AppOnboardingRoads::cable_busy() const { return app_->busy().cable_busy(); }

// Takes the chain scan and CPU job from the busy summary but the capture's scan flag from its own
// state.
bool AppOnboardingRoads::hardware_jobs_running() const {
    const BusyOperations busy = app_->busy();
    return busy.chain_scan_running || busy.cpu_operation_running || app_->capture().state().scan_running;
}

bool AppOnboardingRoads::adapter_connected() const { return app_->adapters().state().connected_adapter.has_value(); }

// The connected adapter wins over the selected one. A selection is used only if its index still
// fits the list: index 2 with two adapters fails 2 < 2, so the result is empty. The answer carries
// the kind and ids, not a pointer into the list.
std::optional<view::SupportAdapter> AppOnboardingRoads::shown_adapter() const {
    const AdaptersState& adapters = app_->adapters().state();
    const backends::AdapterDescriptor* shown = nullptr;
    if (adapters.connected_adapter) shown = &*adapters.connected_adapter;
    else if (adapters.selected_adapter && *adapters.selected_adapter < adapters.adapters.size())
        shown = &adapters.adapters[*adapters.selected_adapter];
    if (!shown) return std::nullopt;
    return view::SupportAdapter{shown->kind, shown->vid, shown->pid};
}

const backends::EnvironmentCheckReport& AppOnboardingRoads::environment_report() const {
    return app_->adapters().state().environment_check.report;
}

std::optional<std::string> AppOnboardingRoads::chain_result() const { return app_->adapters().state().chain_result; }
// The stage depends on the selected device and on whether the user skipped the pin step, so both
// are looked up anew for each call.
backends::SetupProgress AppOnboardingRoads::workflow_stage() const {
    return app_->capture().workflow_stage(app_->model().selected_device(), app_->window().pin_step_skipped());
}
void AppOnboardingRoads::read_idcode() { app_->capture().check_physical_idcode(app_->roads()); }
void AppOnboardingRoads::open_environment_check() { app_->menu().open_environment_check(); }

capture::Waveform& AppOnboardingRoads::main_waveform() { return app_->capture().waveform(); }
const capture::Waveform& AppOnboardingRoads::main_waveform() const { return app_->capture().waveform(); }
std::uint64_t AppOnboardingRoads::dropped_samples() const { return app_->capture().state().capture_counters.dropped_samples; }
void AppOnboardingRoads::empty_capture() { app_->capture().empty_history(); }
void AppOnboardingRoads::reset_scan_status() { app_->capture().reset_scan_status(); }


CentralTab AppOnboardingRoads::central_tab() const { return app_->window().central_tab(); }
void AppOnboardingRoads::show_tab(CentralTab tab) { app_->window().show_tab(tab); }
bool AppOnboardingRoads::setup_guide_active() const { return app_->window().setup_guide_active(); }
void AppOnboardingRoads::set_setup_guide_active(bool active) { app_->window().set_setup_guide_active(active); }
bool AppOnboardingRoads::setup_guide_requested() const { return app_->window().setup_guide_requested(); }
// Clears the request flag alone; it does not open or close the guide.
void AppOnboardingRoads::drop_setup_guide_request() { app_->window().set_setup_guide_requested(false); }
void AppOnboardingRoads::open_setup_guide() { app_->window().open_setup_guide(); }

// The converter's open flag counts only while its package is installed, so a flag left set after
// removal does not make a tool window appear open. The other windows are judged by their own
// state.
bool AppOnboardingRoads::tool_window_open() const {
    const WindowController& window = app_->window();
    const bool converter = app_->converter().window_open && app_->packages().installed(FeaturePackageId::WaveformConverter);
    return window.settings_open() || window.extensions_open() || window.environment_window_open() || app_->compare().window_shown() ||
           converter;
}

const LayoutRects& AppOnboardingRoads::layout_rects() const { return app_->window().layout_rects(); }
void AppOnboardingRoads::open_pins_drawer() { app_->window().set_pins_drawer_open(true); }
void AppOnboardingRoads::skip_pin_step() { app_->window().skip_pin_step(); }

}  // namespace qv::app
