/*
 * Draws the Settings window while its flag is set, with the tab column first and the chosen page
 * after it. A click in the column changes the controller's tab, and the page area then reads the
 * tab from the controller, so the column has to be drawn first. The page itself comes from the
 * caller's callback, which keeps this code free of the pages' controllers.
 */
#include "ui/pages/settings/settings_window.h"

#include <imgui_internal.h>

#include <cfloat>
#include <string>

#include "app/view/settings_tabs.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

namespace qv::ui::pages::settings {
namespace {

void settings_tabs(app::SettingsController& settings) {
    for (const auto& entry : app::view::kSettingsTabs) {
        if (entry.separator_before) ImGui::Separator();
        // The widget name after "##" makes the id distinct even if two tabs had the same
        // translated text.
        const std::string label = widgets::tr(entry.text) + "##" + std::string(entry.widget);
        if (ImGui::Selectable(label.c_str(), settings.tab() == entry.tab)) settings.show_tab(entry.tab);
        widgets::name_last_item(entry.widget);
    }
}

}  // namespace

void settings_window(app::SettingsController& settings, app::WindowController& window,
                     const std::function<void(app::view::SettingsTab)>& draw_page) {
    if (!window.settings_open()) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float page_height = app::view::settings_page_height(display.y);
    const float window_height = page_height + app::view::kSettingsTitleAllowance;
    // Size and position are set only when the window appears, so the user can move and resize it
    // afterwards.
    ImGui::SetNextWindowSize(ImVec2(app::view::kSettingsWindowWidth, window_height), ImGuiCond_Appearing);
    // Applies every frame: the width is free, but the height can never exceed the page height plus
    // the title allowance.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, window_height));
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool open = true;
    const std::string title = widgets::tr("Settings") + "###native-settings-window";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings)) {
        widgets::name_rect("settings.window", ImGui::GetWindowPos(),
                           ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                  ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        // Both columns follow the window when it is made smaller: with a page height of 600 and
        // 450 available, both are 450 high and the page scrolls.
        const float height = std::min(page_height, ImGui::GetContentRegionAvail().y);
        ImGui::BeginChild("settings-tabs", ImVec2(app::view::kSettingsTabColumnWidth, height));
        settings_tabs(settings);
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
        ImGui::SameLine();
        // One scroll area per tab, so each page keeps its own offset.
        const std::string page_id = "settings-page-" + std::to_string(static_cast<int>(settings.tab()));
        ImGui::BeginChild(page_id.c_str(), ImVec2(0, height), false, ImGuiWindowFlags_AlwaysVerticalScrollbar);
        draw_page(settings.tab());
        ImGui::EndChild();
    }
    // ImGui requires End after every Begin, even when Begin returned false for a collapsed window.
    ImGui::End();
    // Only closing is written back, after End, so that the window is finished before its flag
    // changes.
    if (!open) window.set_settings_open(false);
}

}  // namespace qv::ui::pages::settings
