#include "ui/pages/pins/rename_pin_window.h"

#include "app/pins/pin_rename.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::pins {

void rename_pin_window(app::MainApp& app) {
    if (!app.pins.drawer.rename_pin) return;
    app::RenamePinRequest request = std::move(*app.pins.drawer.rename_pin);
    app.pins.drawer.rename_pin.reset();
    const auto& pins = app.selected_device().pins;
    if (request.pin >= pins.size()) return;
    const model::Pin& pin = pins[request.pin];

    bool submit = false;
    bool cancel = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    const std::string title = widgets::tr("Rename pin") + "###rename-pin-window";
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    widgets::text_view(pin.number + "  " + pin.port);
    if (request.focus_pending) {
        ImGui::SetKeyboardFocusHere();
        request.focus_pending = false;
    }
    ImGui::SetNextItemWidth(360);
    if (widgets::text_field("##rename-text", pin.name.c_str(), request.text, ImGuiInputTextFlags_EnterReturnsTrue)) submit = true;
    widgets::name_last_item("rename.field");
    if (ImGui::Button(widgets::tr("Use original").c_str())) {
        request.text = pin.name;
        submit = true;
    }
    widgets::name_last_item("rename.use_original");
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (ImGui::Button(widgets::tr("Apply").c_str())) submit = true;
    widgets::name_last_item("rename.apply");
    ImGui::SameLine();
    if (ImGui::Button(widgets::tr("Cancel").c_str())) cancel = true;
    widgets::name_last_item("rename.cancel");
    ImGui::EndGroup();
    ImGui::End();

    const auto answer = submit ? app::RenameAnswer::Submit : cancel ? app::RenameAnswer::Cancel : app::RenameAnswer::StillOpen;
    app::answer_pin_rename(app, std::move(request), answer);
}

}  // namespace qv::ui::pages::pins
