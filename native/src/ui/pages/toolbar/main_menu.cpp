#include "ui/pages/toolbar/main_menu.h"

#include "ui/pages/toolbar/project_file_menu_items.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::toolbar {

void main_menu(app::MainApp& app) {
    if (ImGui::Button((widgets::tr("File") + "##menu-file").c_str())) ImGui::OpenPopup("menu-file-popup");
    widgets::name_last_item("menu.file");
    if (!ImGui::BeginPopup("menu-file-popup")) return;
    // Importing replaces the model a running capture or file job works on.
    const bool busy = app.jtag_or_file_busy();
    if (ImGui::MenuItem((widgets::tr("Import BSDL") + "##import-bsdl").c_str(), nullptr, false, !busy)) app.import_bsdl_dialog();
    widgets::name_last_item("menu.file.import_bsdl");
    if (ImGui::MenuItem((widgets::tr("Apply LPF") + "##apply-lpf").c_str(), nullptr, false, !busy)) app.import_pin_assignment_dialog();
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", widgets::tr("Pin names and directions: Quartus .pin report, QSF, LPF, XDC, UCF or CSV").c_str());
    widgets::name_last_item("menu.file.apply_lpf");
    project_file_menu_items(app);
    ImGui::EndPopup();
}

}  // namespace qv::ui::pages::toolbar
