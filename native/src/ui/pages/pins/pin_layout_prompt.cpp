/*
 * Asks the layout question in a modal popup and returns the button pressed in this frame, or None
 * while the user has not answered. The popup opens itself on the first call and closes itself on
 * an answer, so the caller only has to keep calling until it gets something other than None.
 */
#include "ui/pages/pins/pin_layout_prompt.h"

#include "app/view/layout_prompt.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::pins {
namespace {

constexpr float kWidth = 420.0f;

}  // namespace

// Leaves choice unchanged unless a button is pressed, so the caller must set it to None
// beforehand.
void save_pin_layout_dialog(app::LayoutPromptChoice& choice) {
    // These four colours apply to the Save button alone, making it a light button with dark text;
    // the pop count below must match the pushes.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(20, 20, 20, 255));
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(245, 245, 245, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(220, 220, 220, 255));
    if (ImGui::Button((widgets::tr(app::view::kLayoutPromptSave) + "##layout-save").c_str())) choice = app::LayoutPromptChoice::Save;
    ImGui::PopStyleColor(4);
    widgets::name_last_item("layout_prompt.save");
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr(app::view::kLayoutPromptDontSave) + "##layout-dont-save").c_str()))
        choice = app::LayoutPromptChoice::DontSave;
    widgets::name_last_item("layout_prompt.dont_save");
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr(app::view::kLayoutPromptCancel) + "##layout-cancel").c_str()))
        choice = app::LayoutPromptChoice::Cancel;
    widgets::name_last_item("layout_prompt.cancel");
}

app::LayoutPromptChoice pin_layout_prompt_window(const std::optional<std::string>& replay_file_name, bool chinese,
                                                 const shell::UiFonts& fonts) {
    app::LayoutPromptChoice choice = app::LayoutPromptChoice::None;
    // Modal: the window behind waits for the answer (a close or a load hangs on it).
    constexpr const char* kId = "native-layout-prompt";
    // Opening only when closed matters because this runs each frame, and a repeated OpenPopup
    // could restart the popup.
    if (!ImGui::IsPopupOpen(kId)) ImGui::OpenPopup(kId);
    // The pivot of 0.5 puts the window's middle, not its corner, on the viewport centre; this is
    // set only when the popup appears.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // Equal minimum and maximum widths fix the width at 420, while the height follows the text.
    ImGui::SetNextWindowSizeConstraints(ImVec2(kWidth, 0), ImVec2(kWidth, 10'000));
    if (ImGui::BeginPopupModal(kId, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::PushStyleColor(ImGuiCol_Text, widgets::kTitleText);
        widgets::semibold_label(fonts, 16.0f, widgets::tr(app::view::kLayoutPromptTitle));
        ImGui::PopStyleColor();
        widgets::name_last_item("layout_prompt.title");
        ImGui::Dummy(ImVec2(0, 6));
        // The wrap position is local to the window: with a horizontal padding of 8 the message
        // wraps at 420 - 8 = 412, leaving the same margin on both sides.
        ImGui::PushTextWrapPos(kWidth - ImGui::GetStyle().WindowPadding.x);
        widgets::text_view(app::view::layout_prompt_message(chinese, replay_file_name));
        ImGui::PopTextWrapPos();
        ImGui::Dummy(ImVec2(0, 12));
        save_pin_layout_dialog(choice);
        widgets::name_rect("layout_prompt", ImGui::GetWindowPos(),
                           ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x, ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        // Must run between BeginPopupModal and EndPopup, since it closes the popup being drawn.
        if (choice != app::LayoutPromptChoice::None) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    return choice;
}

}  // namespace qv::ui::pages::pins
