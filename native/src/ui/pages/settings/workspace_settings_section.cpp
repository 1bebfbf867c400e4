#include "ui/pages/settings/workspace_settings_section.h"

#include "app/main_app.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::settings {

void workspace_settings_section(app::MainApp& app) {
    if (ImGui::Button((widgets::tr("Save Workspace") + "##save-workspace").c_str())) app.save_workspace();
    widgets::name_last_item("settings.workspace.save");
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr("Load Workspace") + "##load-workspace").c_str())) app.load_workspace();
    widgets::name_last_item("settings.workspace.load");
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr("Import legacy Pin Config\xE2\x80\xA6") + "##import-pin-config").c_str())) app.import_pin_config();
    widgets::name_last_item("settings.workspace.import_pin_config");
}

}  // namespace qv::ui::pages::settings
