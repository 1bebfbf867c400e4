/*
 * Draws the confirmation window for one frame and returns what was chosen in it, or None while the
 * user has not answered. It keeps no state of its own, so the caller decides whether to call it
 * again in the next frame.
 */
#include "ui/pages/waveform_view/clear_waveform_prompt.h"

#include "ui/widgets/named_button.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/scan_history.h"

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

app::ClearPromptChoice clear_waveform_prompt() {
    using app::ClearPromptChoice;
    ClearPromptChoice choice = ClearPromptChoice::None;
    bool open = true;
    // ImGui takes the window's id from the part after ###, so it stays the same window when the
    // title's language changes.
    const std::string title = widgets::tr(wf::kClearPromptTitle) + "###clear-waveform-window";
    // Centred only as it appears, so the user can then move it.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        widgets::text_view(widgets::tr(wf::kClearPromptQuestion));
        widgets::coloured_text(IM_COL32(165, 165, 165, 255), widgets::tr(wf::kClearPromptNote));
        if (widgets::named_button(wf::kClearPromptCancel, "clear-cancel", "waveform.clear_prompt.cancel"))
            choice = ClearPromptChoice::Cancel;
        ImGui::SameLine();
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(248, 113, 113, 255));
        if (ImGui::Button((widgets::tr(wf::kClearPromptConfirm) + "##clear-all").c_str())) choice = ClearPromptChoice::ClearAll;
        ImGui::PopStyleColor();
        widgets::name_last_item("waveform.clear_prompt.clear_all");
    }
    // Needed even when Begin returns false.
    ImGui::End();
    // A button pressed in this frame wins over the close box.
    if (choice == ClearPromptChoice::None && !open) choice = ClearPromptChoice::Cancel;
    return choice;
}

}  // namespace qv::ui::pages::waveform_view
