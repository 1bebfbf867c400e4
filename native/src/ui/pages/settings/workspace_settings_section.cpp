#include "ui/pages/settings/workspace_settings_section.h"

#include "app/main_app.h"
#include "app/workspace/workspace_operations.h"
#include "ui/widgets/named_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::settings {

void workspace_settings_section(app::MainApp& app) {
    if (widgets::named_button("Save Workspace", "save-workspace", "settings.workspace.save")) save_workspace(app);
    ImGui::SameLine();
    if (widgets::named_button("Load Workspace", "load-workspace", "settings.workspace.load")) load_workspace(app);
    ImGui::SameLine();
    if (widgets::named_button("Import legacy Pin Config\xE2\x80\xA6", "import-pin-config", "settings.workspace.import_pin_config"))
        import_pin_config(app);
}

}  // namespace qv::ui::pages::settings
