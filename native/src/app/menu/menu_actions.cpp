/*
 * Turns a chosen menu entry or setup-guide button into one action, carried out by the window
 * controller or by the application behind MenuRoads. Menu entries and guide buttons are checked
 * differently: run rebuilds the menus and asks whether the entry is enabled, while
 * run_quick_action tests the busy facts itself. Both share open_environment_check.
 */
#include "app/menu/menu_actions.h"

#include <algorithm>

namespace qv::app {

// The entry as the menus show it now. An entry clicked in the frame its operation became
// unavailable is refused here.
bool MenuActions::entry_enabled(view::MenuAction action) const {
    // One set of inputs feeds all three menus, so they are judged on the same facts.
    const auto in = menu_inputs();
    std::vector<view::MenuEntry> entries = view::file_menu_entries(in);
    // While the whole measure menu is disabled its entries are left out, so their actions are not
    // found and count as disabled.
    if (view::measure_menu_enabled(in)) {
        for (const auto& e : view::measure_menu_entries(in)) entries.push_back(e);
    }
    for (const auto& e : view::help_menu_entries(in)) entries.push_back(e);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const view::MenuEntry& e) { return e.action == action; });
    return found != entries.end() && found->enabled;
}

void MenuActions::run(view::MenuAction action) {
    if (!entry_enabled(action)) return;
    switch (action) {
        case view::MenuAction::Separator: return;
        case view::MenuAction::ImportBsdl: roads_.open_bsdl_import(); return;
        case view::MenuAction::ApplyPinAssignment: roads_.open_pin_assignment_import(); return;
        case view::MenuAction::ImportTopjtagProject: roads_.open_topjtag_import(); return;
        case view::MenuAction::SaveRecording: roads_.open_recording_save(); return;
        case view::MenuAction::LoadRecording: roads_.open_recording_load(); return;
        // The flag picks the format: true writes VCD, false CSV.
        case view::MenuAction::ExportVcd: roads_.export_waveform_dialog(true); return;
        case view::MenuAction::ExportCsv: roads_.export_waveform_dialog(false); return;
        case view::MenuAction::ValidateWaveform: roads_.validate_waveform(); return;
        // Only opens the prompt; nothing is cleared here.
        case view::MenuAction::ClearWaveform: window_.set_clear_waveform_prompt_open(true); return;
        case view::MenuAction::EnvironmentCheck: open_environment_check(); return;
        case view::MenuAction::Settings: window_.set_settings_open(true); return;
        case view::MenuAction::SetupGuide: window_.open_setup_guide(); return;
        case view::MenuAction::InterfaceTour: roads_.begin_interface_tour(); return;
        case view::MenuAction::GenerateBenchmark: roads_.generate_benchmark(); return;
        case view::MenuAction::DemoSupport: roads_.open_demo_support(); return;
    }
}

void MenuActions::open_environment_check() {
    window_.set_environment_window_open(true);
    roads_.begin_environment_check();
}

// Cable detection and the environment check start even while other work is busy; the imports and
// the scan don't.
void MenuActions::run_quick_action(view::QuickAction action) {
    const bool busy = menu_inputs().busy.any();
    switch (action) {
        case view::QuickAction::DetectCables: roads_.detect_cables(); return;
        case view::QuickAction::EnvironmentCheck: open_environment_check(); return;
        case view::QuickAction::ImportBsdl:
            if (!busy) roads_.open_bsdl_import();
            return;
        case view::QuickAction::ApplyPinAssignment:
            if (!busy) roads_.open_pin_assignment_import();
            return;
        case view::QuickAction::StartScan:
            // A scan also needs a connected adapter, and without one the click does nothing.
            if (!busy && roads_.adapter_connected()) roads_.begin_scan();
            return;
    }
}

}  // namespace qv::app
