/*
 * Turns a chosen menu entry or setup guide button into a dialog, a job or a window flag on the
 * application. Menu actions first pass through a check that rebuilds the menus from the current
 * busy facts, so the menus' own rules decide what may run. Quick actions skip that check and test
 * the busy state themselves. Both routes share the import dialogs and the environment check.
 */
#include "app/window/menu_actions.h"

#include "app/adapters/busy_operations.h"
#include "app/capture/capture_operations.h"
#include "app/main_app.h"
#include "app/model/device_selection.h"
#include "app/onboarding/interface_tour.h"
#include "app/onboarding/onboarding_operations.h"
#include "app/reports/reports_controller.h"

#include <algorithm>

namespace qv::app {

view::MenuInputs menu_inputs(const MainApp& app) {
    view::MenuInputs in;
    in.busy = app.busy();
    in.captured_samples = app.capture().waveform().history().samples_appended();
    in.topjtag_installed = app.packages().installed(FeaturePackageId::TopjtagImport);
    return in;
}

namespace {

// The entry as the menus show it now. An entry clicked in the frame its operation became
// unavailable is refused here.
bool entry_enabled(const MainApp& app, view::MenuAction action) {
    // The inputs are taken afresh from the application, not from the frame that drew the menu, so
    // an operation started since then counts.
    const auto in = menu_inputs(app);
    std::vector<view::MenuEntry> entries = view::file_menu_entries(in);
    // While the measure menu as a whole is disabled its entries are left out of the list, so an
    // action found only there is refused even if its own entry would say enabled.
    if (view::measure_menu_enabled(in)) {
        for (const auto& e : view::measure_menu_entries(in)) entries.push_back(e);
    }
    for (const auto& e : view::help_menu_entries(in)) entries.push_back(e);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const view::MenuEntry& e) { return e.action == action; });
    // An action that no menu lists is refused like a disabled one. With duplicates the first match
    // decides, in the order file, measure, help.
    return found != entries.end() && found->enabled;
}

}  // namespace

void run_menu_action(MainApp& app, view::MenuAction action) {
    if (!entry_enabled(app, action)) return;
    switch (action) {
        case view::MenuAction::Separator: return;
        case view::MenuAction::ImportBsdl: import_bsdl_dialog(app); return;
        case view::MenuAction::ApplyPinAssignment: import_pin_assignment_dialog(app); return;
        case view::MenuAction::ImportTopjtagProject: app.topjtag_import_dialog(); return;
        case view::MenuAction::SaveRecording: app.save_recording_dialog(); return;
        case view::MenuAction::LoadRecording: app.request_recording_load(); return;
        case view::MenuAction::ValidateWaveform: app.run_report(ReportRequest::Validate); return;
        // Only opens the prompt; nothing is cleared here.
        case view::MenuAction::ClearWaveform: app.window.clear_waveform_prompt_open = true; return;
        case view::MenuAction::EnvironmentCheck: open_environment_check(app); return;
        case view::MenuAction::Settings: app.window.settings_open = true; return;
        case view::MenuAction::SetupGuide: open_setup_guide(app); return;
        case view::MenuAction::InterfaceTour: start_interface_tour(app); return;
        case view::MenuAction::GenerateBenchmark: generate_performance_fixture(app); return;
        case view::MenuAction::DemoSupport: app.onboarding.support_panel.open = true; return;
    }
}

void open_environment_check(MainApp& app) {
    app.window.environment_window_open = true;
    app.adapters().start_environment_check();
}

// The tab is switched along with the two flags because the requested guide is shown on the
// Waveform tab; with another tab left in front it would stay out of view.
void open_setup_guide(MainApp& app) {
    app.window.setup_guide_requested = true;
    app.window.setup_guide_active = true;
    app.window.central_tab = CentralTab::Waveform;
}

void open_jtag_details(MainApp& app) { app.window.system_log_open = true; }

void run_quick_action(MainApp& app, view::QuickAction action) {
    // Any running operation blocks the two imports and the scan below. Detecting cables and the
    // environment check do not look at it.
    const bool busy = app.busy().any();
    switch (action) {
        case view::QuickAction::DetectCables: (void)app.adapters().rescan_usb_adapters(); return;
        case view::QuickAction::EnvironmentCheck: open_environment_check(app); return;
        case view::QuickAction::ImportBsdl:
            if (!busy) import_bsdl_dialog(app);
            return;
        case view::QuickAction::ApplyPinAssignment:
            if (!busy) import_pin_assignment_dialog(app);
            return;
        case view::QuickAction::StartScan:
            // A scan also needs a connected adapter, so an idle application without one ignores
            // the click.
            if (!busy && app.adapters().state().connected_adapter) app.capture().start_scan(app.roads());
            return;
    }
}

}  // namespace qv::app
