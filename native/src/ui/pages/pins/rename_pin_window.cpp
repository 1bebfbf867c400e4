/*
 * Draws one frame of the rename window around a request that is taken from the controller, edited
 * in place and handed back. The widgets only set a submit or cancel flag; the answer is worked out
 * from both after the window has ended. With no request pending nothing is drawn.
 */
#include "ui/pages/pins/rename_pin_window.h"

#include "app/pins/pin_rename.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/text_field.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::pins {

void rename_pin_window(app::PinsController& pins, std::vector<model::Pin>& device_pins,
                       std::optional<analysis::validation::WaveformValidation>& validation) {
    auto taken = pins.take_rename_request();
    if (!taken) return;
    app::RenamePinRequest request = std::move(*taken);
    // The request refers to its pin by index, so an index at or past the end of the list must not
    // be used. With 4 pins, index 4 returns here without a window or an answer.
    if (request.pin >= device_pins.size()) return;
    const model::Pin& pin = device_pins[request.pin];

    bool submit = false;
    bool cancel = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    const std::string title = widgets::tr("Rename pin") + "###rename-pin-window";
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    widgets::text_view(pin.number + "  " + pin.port);
    // The flag is cleared after one use; otherwise the field would grab the keyboard back every
    // frame and the buttons could not be reached from it.
    if (request.focus_pending) {
        ImGui::SetKeyboardFocusHere();
        request.focus_pending = false;
    }
    ImGui::SetNextItemWidth(360);
    if (widgets::text_field("##rename-text", pin.name.c_str(), request.text, ImGuiInputTextFlags_EnterReturnsTrue)) submit = true;
    widgets::name_last_item("rename.field");
    if (ImGui::Button(widgets::tr("Use original").c_str())) {
        // Restores the pin's own name and submits in the same frame, so no separate click on
        // "Apply" is needed.
        request.text = pin.name;
        submit = true;
    }
    widgets::name_last_item("rename.use_original");
    // From the right edge: "Apply", then "Cancel" to its left.
    ImGui::SameLine();
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string apply = widgets::tr("Apply"), cancel_text = widgets::tr("Cancel");
    const auto x = app::rename_buttons_x(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x, widgets::button_width(cancel_text),
                                         widgets::button_width(apply), style.ItemSpacing.x);
    ImGui::SetCursorPosX(x.cancel);
    if (ImGui::Button(cancel_text.c_str())) cancel = true;
    widgets::name_last_item("rename.cancel");
    ImGui::SameLine(x.apply);
    if (ImGui::Button(apply.c_str())) submit = true;
    widgets::name_last_item("rename.apply");
    ImGui::End();

    // Runs on every frame the window is drawn, also with both flags false, because the request was
    // moved out and its edited text has to go back. It comes last since `pin` refers into the list
    // passed here.
    pins.answer_rename(device_pins, validation, std::move(request), app::rename_answer(submit, cancel));
}

}  // namespace qv::ui::pages::pins
