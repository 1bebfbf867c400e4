/*
 * Turns each click on a row of three buttons into a direct call on the workspace controller. The
 * row keeps no state and tests no conditions, so rules on when saving, loading or importing may
 * run belong in the controller.
 */
#include "ui/pages/settings/workspace_settings_section.h"

#include "ui/widgets/named_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::settings {

void workspace_settings_section(app::WorkspaceController& workspace) {
    if (widgets::named_button("Save Workspace", "save-workspace", "settings.workspace.save")) workspace.save_workspace_dialog();
    ImGui::SameLine();
    if (widgets::named_button("Load Workspace", "load-workspace", "settings.workspace.load")) workspace.load_workspace_dialog();
    ImGui::SameLine();
    if (widgets::named_button("Import legacy Pin Config\xE2\x80\xA6", "import-pin-config", "settings.workspace.import_pin_config"))
        workspace.import_pin_config_dialog();
}

}  // namespace qv::ui::pages::settings
