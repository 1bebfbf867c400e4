/*
 * Builds each menu afresh from one snapshot of the running work, so an entry's state is only as
 * current as the MenuInputs passed in. Entries that cannot act stay in the list with enabled
 * false, which keeps their places steady; the TopJTAG import alone is left out when it does not
 * apply. The spotlight functions depend on the setup stage, not on that snapshot, so they can
 * point at an entry that is disabled at the moment.
 */
#include "app/view/main_menu.h"

namespace qv::app::view {

std::vector<MenuEntry> file_menu_entries(const MenuInputs& in) {
    const bool idle = !in.busy.any();
    // Saving does not wait for idle as importing and loading do; it is held back only by work that
    // blocks writing the waveform.
    const bool save_allowed = !in.busy.blocks_waveform_write();
    std::vector<MenuEntry> entries{
        {MenuAction::ImportBsdl, "Import BSDL", "menu.file.import_bsdl", "", idle},
        {MenuAction::ApplyPinAssignment, "Apply LPF", "menu.file.apply_lpf",
         "Pin names and directions: Quartus .pin report, QSF, LPF, XDC, UCF or CSV", idle},
    };
    if (in.topjtag_installed) {
        entries.push_back({MenuAction::ImportTopjtagProject, "Import TopJTAG Project\u2026", "menu.file.import_topjtag",
                           "Device, net names and waveform signals from a TopJTAG Probe .topprobe project", idle});
    }
    entries.push_back({MenuAction::SaveRecording, "Save .QM", "menu.file.save_qm", "", save_allowed});
    entries.push_back({MenuAction::LoadRecording, "Load .QM", "menu.file.load_qm", "", idle});
    // The current view as the converter's buttons write it; a capture may run on meanwhile.
    const bool exportable = in.captured_samples != 0 && !in.busy.waveform_file_running;
    // Tests the same two facts as exportable, so a greyed entry always shows a reason; change them
    // together. With no samples while a file is being saved or loaded, the empty text wins.
    const std::string_view export_tooltip = in.captured_samples == 0    ? EXPORT_EMPTY_TOOLTIP
                                            : in.busy.waveform_file_running ? EXPORT_FILE_BUSY_TOOLTIP
                                                                            : EXPORT_VIEW_TOOLTIP;
    entries.push_back({MenuAction::ExportVcd, "Export .VCD\u2026", "menu.file.export_vcd", export_tooltip, exportable});
    entries.push_back({MenuAction::ExportCsv, "Export .CSV\u2026", "menu.file.export_csv", export_tooltip, exportable});
    entries.push_back({MenuAction::Separator, "", "", "", true});
    entries.push_back({MenuAction::Settings, "Settings\u2026", "menu.file.settings", "", true});
    return entries;
}

bool measure_menu_enabled(const MenuInputs& in) { return !in.busy.cpu_operation_running; }

std::vector<MenuEntry> measure_menu_entries(const MenuInputs& in) {
    // A running CPU job is not looked at here, since measure_menu_enabled covers it for the whole
    // menu. Clearing also needs samples to clear and no waveform file being saved or loaded.
    return {{MenuAction::GenerateBenchmark, "Generate UI Benchmark", "menu.measure.generate_benchmark", "", true},
            {MenuAction::ValidateWaveform, "Validate Current Waveform", "menu.measure.validate_waveform", "", true},
            {MenuAction::Separator, "", "", "", true},
            {MenuAction::ClearWaveform, "Clear Waveform", "menu.measure.clear_waveform",
             "Clear all captured segments and restart from an empty timeline",
             !in.busy.waveform_file_running && in.captured_samples != 0}};
}

std::vector<MenuEntry> help_menu_entries(const MenuInputs& in) {
    return {{MenuAction::SetupGuide, "Setup Guide", "menu.help.setup_guide", "", true},
            {MenuAction::InterfaceTour, "Interface Tour", "menu.help.interface_tour", "", true},
            {MenuAction::DemoSupport, "Demo / Support", "menu.help.demo_support", "", true},
            {MenuAction::EnvironmentCheck, "Environment Check", "menu.help.environment_check", "",
             !in.busy.hardware_running()}};
}

bool bus_view_enabled(const MenuInputs& in) { return !in.busy.cpu_operation_running; }

std::optional<MenuAction> file_menu_spotlight(backends::SetupProgress stage) {
    if (stage == backends::SetupProgress::IdcodeMismatch) return MenuAction::ImportBsdl;
    if (stage == backends::SetupProgress::PinsUnnamed) return MenuAction::ApplyPinAssignment;
    return std::nullopt;
}

// Derived from the entry's own rule, so the button and the entry cannot disagree about the stage.
bool file_button_is_spotlight(backends::SetupProgress stage) { return file_menu_spotlight(stage).has_value(); }

}  // namespace qv::app::view
