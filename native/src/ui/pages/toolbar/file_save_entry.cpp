/*
 * Draws the save entry, greyed out unless the application allows saving, and calls the save dialog
 * immediately when it is chosen.
 */
#include "ui/pages/toolbar/file_save_entry.h"

#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::toolbar {

void file_save_entry(app::MainApp& app) {
    if (ImGui::MenuItem((widgets::tr("Save .QM") + "##save-qm").c_str(), nullptr, false, app.recording_save_allowed()))
        app.save_recording_dialog();
    widgets::name_last_item("menu.file.save_qm");
}

}  // namespace qv::ui::pages::toolbar
