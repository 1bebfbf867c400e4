/*
 * Draws the support window while the controller reports it open and sends the user's choices back
 * to that controller. The demo permissions and the error snapshot are read before anything is
 * drawn, so the whole frame works from one reading. A demo press is only noted while drawing and
 * runs after the window has ended, whereas the preview refresh and the clipboard copy act at once.
 */
#include "ui/pages/onboarding/support_window.h"

#include "i18n/translate.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <string>

namespace qv::ui::pages::onboarding {
namespace {

namespace view = app::view;

void heading(const shell::UiFonts& fonts, std::string_view english) { widgets::semibold_label(fonts, 14, widgets::tr(english)); }

// A wrap position of 0 means the right edge of the window or, inside a table, of the column, so
// the same helper serves both body text and table cells.
void wrapped(std::string_view text) {
    ImGui::PushTextWrapPos(0);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
}

bool button(std::string_view english, const char* id, const char* name, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    // The part after "##" is not shown but counts towards the ImGui ID, which keeps two buttons
    // apart even if their translations are the same.
    const bool clicked = ImGui::Button((widgets::tr(english) + "##" + id).c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(name);
    // The state is recorded as 1 or 0 beside the button's own name, for example
    // "support.start_demo.enabled".
    widgets::name_value(std::string(name) + ".enabled", enabled ? 1 : 0);
    return clicked && enabled;
}

// Returns the pressed action instead of running it, and None when neither button was pressed, so
// the caller can wait until drawing is over.
view::DemoAction demo_rows(const shell::UiFonts& fonts, bool start_enabled, bool exit_enabled) {
    view::DemoAction action = view::DemoAction::None;
    heading(fonts, view::DEMO_HEADING);
    wrapped(widgets::tr(view::DEMO_EXPLANATION));
    if (button(view::START_DEMO, "support-start-demo", "support.start_demo", start_enabled)) action = view::DemoAction::Start;
    if (button(view::EXIT_DEMO, "support-exit-demo", "support.exit_demo", exit_enabled)) action = view::DemoAction::Exit;
    ImGui::PushStyleColor(ImGuiCol_Text, widgets::kLabelText);
    wrapped(widgets::tr(view::DEMO_HINT));
    ImGui::PopStyleColor();
    return action;
}

void adapter_family_table(const shell::UiFonts& fonts) {
    // When BeginTable returns false the table was not begun, and EndTable must not be called.
    if (!ImGui::BeginTable("compatibility-evidence", 3, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingStretchProp)) return;
    const view::CompatibilityRow& header = view::COMPATIBILITY_HEADER;
    ImGui::TableNextRow();
    // The header is an ordinary row in semibold. Its cells, like those of the rows below, are
    // shown as stored, without a call to tr.
    for (std::string_view cell : {header.family, header.prerequisite, header.evidence}) {
        ImGui::TableNextColumn();
        widgets::semibold_label(fonts, 13, cell);
    }
    for (const auto& row : view::compatibility_rows()) {
        ImGui::TableNextRow();
        for (std::string_view cell : {row.family, row.prerequisite, row.evidence}) {
            ImGui::TableNextColumn();
            wrapped(cell);
        }
    }
    ImGui::EndTable();
    // EndTable submits the table as one item, so naming it afterwards covers the whole table and
    // not just the last cell.
    widgets::name_last_item("support.compatibility");
}

void error_rows(bool chinese, const shell::UiFonts& fonts, view::SupportErrorCategory category) {
    heading(fonts, view::ERROR_HEADING);
    // The category's variant name is filled in untranslated, and the same word ends the registered
    // item name below.
    const std::string line = i18n::translate_fill(chinese, view::ERROR_CATEGORY_LINE, {{"error", view::category_variant_name(category)}});
    widgets::text_view(line);
    widgets::name_last_item("support.category=" + std::string(view::category_variant_name(category)));
    wrapped(widgets::tr(view::category_advice(category)));
    ImGui::PushStyleColor(ImGuiCol_Text, widgets::kLabelText);
    wrapped(widgets::tr(view::ERROR_STAYS_LOCAL));
    ImGui::PopStyleColor();
}

void preview_rows(app::OnboardingController& onboarding, const shell::UiFonts& fonts) {
    heading(fonts, view::PREVIEW_HEADING);
    wrapped(widgets::tr(view::PREVIEW_ALLOWLIST));
    // The refresh comes before the preview is read, so text it produces can appear in this same
    // frame.
    if (button(view::GENERATE_PREVIEW, "support-generate-preview", "support.generate_preview", true)) onboarding.refresh_support_preview();
    // The box is read-only: it shows a copy of the summary.
    std::string preview = onboarding.support_preview();
    if (preview.empty()) return;
    widgets::text_view(widgets::tr(view::PREVIEW_SNAPSHOT_NOTE));
    // Fourteen text lines plus the padding above and below: with a line height of 13 and a padding
    // of 3 that is 188.
    const float height = ImGui::GetTextLineHeight() * 14 + ImGui::GetStyle().FramePadding.y * 2;
    // The buffer size includes the terminating null that std::string keeps after its characters,
    // hence the + 1.
    ImGui::InputTextMultiline("##support-preview", preview.data(), preview.size() + 1, ImVec2(-1, height), ImGuiInputTextFlags_ReadOnly);
    widgets::name_last_item("support.preview");
    if (button(view::COPY_PREVIEW, "support-copy-preview", "support.copy_preview", true)) ImGui::SetClipboardText(preview.c_str());
}

}  // namespace

void support_window(app::OnboardingController& onboarding, bool chinese, const shell::UiFonts& fonts) {
    if (!onboarding.support_panel_open()) return;
    const bool start_enabled = onboarding.demo_start_allowed();
    const bool exit_enabled = onboarding.demo_exit_allowed();
    const view::SupportSnapshot snapshot = onboarding.support_snapshot();
    // Size and centred position are set only when the window appears, so the user can move and
    // resize it while it stays open.
    ImGui::SetNextWindowSize(ImVec2(view::SUPPORT_WINDOW_WIDTH, 620), ImGuiCond_Appearing);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    // After "###" only the fixed part forms the window's ID, so a change of language alters the
    // title without creating a new window.
    const std::string title = widgets::tr(view::SUPPORT_WINDOW_TITLE) + "###first-use-support-window";
    view::DemoAction action = view::DemoAction::None;
    bool open = true;
    const bool shown = ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    // The rest of this frame is still drawn after a close; the next call sees the closed panel and
    // returns at the top.
    if (!open) onboarding.set_support_panel_open(false);
    if (shown) {
        const ImVec2 min = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        widgets::name_rect("support.window", min, ImVec2(min.x + size.x, min.y + size.y));
        action = demo_rows(fonts, start_enabled, exit_enabled);
        ImGui::Separator();
        heading(fonts, view::COMPATIBILITY_HEADING);
        wrapped(widgets::tr(view::COMPATIBILITY_NOTE));
        adapter_family_table(fonts);
        ImGui::Separator();
        error_rows(chinese, fonts, snapshot.error);
        ImGui::Separator();
        preview_rows(onboarding, fonts);
    }
    // ImGui requires End even when Begin returned false for a collapsed window, so it stands
    // outside the block.
    ImGui::End();
    // Runs in each frame the panel was open at the start, with None when no demo button was
    // pressed.
    onboarding.run_demo_action(action);
}

}  // namespace qv::ui::pages::onboarding
