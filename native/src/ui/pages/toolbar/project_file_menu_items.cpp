/*
 * Draws the File menu's recording and workspace entries and runs each chosen action on the spot.
 * One helper translates, draws, names and closes the menu, and its callers only supply the enabled
 * rule and the action. Those rules are asked of the application entry by entry, so an action
 * started by an earlier entry can already disable later ones in the same frame.
 */
#include "ui/pages/toolbar/project_file_menu_items.h"

#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::toolbar {
namespace {

// Returns true only in the frame of the click. The tip is optional, and it appears only on an
// enabled entry because the hover test does not ask for disabled items.
bool menu_item(const char* label, const char* id, bool enabled, const char* name, const char* tip = nullptr) {
    const bool clicked = ImGui::MenuItem((widgets::tr(label) + "##" + id).c_str(), nullptr, false, enabled);
    if (tip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", widgets::tr(tip).c_str());
    widgets::name_last_item(name);
    // The action may open a native dialog: the menu is closed before it runs.
    if (clicked) ImGui::CloseCurrentPopup();
    return clicked;
}

}  // namespace

// The recording_save and recording_load objects must exist before this is drawn, as their pending
// state is read through pointers.
void recording_file_menu_items(app::MainApp& app) {
    // A running capture may be saved as it goes; a chain read or another file job may not.
    const bool save_ok = !app.adapters.idcode_check_job && !app.cpu_busy() && !app.recording_files.recording_save->pending() &&
                         !app.recording_files.recording_load->pending();
    if (menu_item("Save .QM", "save-qm", save_ok, "menu.file.save_qm")) app.save_recording_dialog();
    if (menu_item("Load .QM", "load-qm", !app.jtag_or_file_busy(), "menu.file.load_qm")) app.request_recording_load();
}

void project_file_menu_items(app::MainApp& app) {
    recording_file_menu_items(app);
    // Without the package the test stops here and the entry is not drawn at all, rather than shown
    // disabled.
    if (app.packages.installed(app::FeaturePackageId::TopjtagImport) &&
        menu_item("Import TopJTAG Project\xE2\x80\xA6", "import-topjtag", !app.jtag_or_file_busy(), "menu.file.import_topjtag",
                  "Device, net names and waveform signals from a TopJTAG Probe .topprobe project"))
        app.topjtag_import_dialog();
    ImGui::Separator();
    // Saving the workspace has no busy condition, unlike loading it or importing a pin
    // configuration.
    if (menu_item("Save Workspace", "save-workspace", true, "menu.file.save_workspace")) app.save_workspace();
    if (menu_item("Load Workspace", "load-workspace", !app.cpu_busy(), "menu.file.load_workspace")) app.load_workspace();
    if (menu_item("Import legacy Pin Config\xE2\x80\xA6", "import-pin-config", !app.cpu_busy(), "menu.file.import_pin_config"))
        app.import_pin_config();
}

}  // namespace qv::ui::pages::toolbar
