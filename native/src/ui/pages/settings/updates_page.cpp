// The "Updates and about" page: version and update controls, the update window, the running
// application, and the open-source notices.
#include <algorithm>
#include <string>

#include "app/settings/settings_operations.h"
#include "app/updater/updater_controller.h"
#include "app/view/update_panel.h"
#include "i18n/translate.h"
#include "ui/pages/settings/notices_view.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_widgets.h"
#include "ui/pages/settings/update_window.h"
#include "ui/widgets/widget_names.h"
#include "updater/update_version.h"

namespace qv::ui::pages::settings {
namespace {

// Lays out two label and value rows. The channel combo offers the one name it already shows, so
// choosing it changes nothing, and it is greyed out while an update stage other than Idle runs.
void update_version_rows(const app::UpdaterController& updates, bool chinese) {
    // Pushed before BeginTable and popped after its if block, so the style stack stays balanced
    // even when the table is clipped and BeginTable returns false.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 2));
    if (ImGui::BeginTable("software-version-grid", 2, ImGuiTableFlags_SizingFixedFit)) {
        // Widths from the texts themselves, so the first frame of the page is laid out whole.
        const std::string current_label = widgets::tr("Current version"), channel_label = widgets::tr("Update channel");
        const std::string current = "v" + std::string(updater::kCurrentVersion) + " (Release)";
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed,
                                std::max(ImGui::CalcTextSize(current_label.c_str()).x, ImGui::CalcTextSize(channel_label.c_str()).x));
        // The floor of 200 matches the combo's width set below, so a short version text such as
        // "v1.2.0 (Release)" can't make the column narrower than the combo.
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed, std::max(ImGui::CalcTextSize(current.c_str()).x, 200.0f));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        widgets::text_view(current_label);
        ImGui::TableNextColumn();
        widgets::text_view(current);
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        widgets::text_view(channel_label);
        ImGui::TableNextColumn();
        const std::string channel = app::update_channel_name(chinese);
        ImGui::BeginDisabled(updates.state().stage != app::UpdateStage::Idle);
        ImGui::SetNextItemWidth(200);
        if (ImGui::BeginCombo("##software-update-channel", channel.c_str())) {
            ImGui::Selectable(channel.c_str(), true);
            ImGui::EndCombo();
        }
        ImGui::EndDisabled();
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

// The stage is read once, so the disabled state, the click test and the reported name agree within
// the frame even if start_check changes the stage.
void check_for_updates_button(app::UpdaterController& updates) {
    const bool idle = updates.state().stage == app::UpdateStage::Idle;
    ImGui::BeginDisabled(!idle);
    // Dear ImGui hashes just the part from "###" on, so the button keeps its identity while the
    // label changes with the stage or the language.
    const std::string label = widgets::tr(app::view::check_button_label(updates.state().stage)) + "###check-for-updates";
    if (ImGui::Button(label.c_str()) && idle) updates.start_check();
    ImGui::EndDisabled();
    widgets::name_last_item(idle ? "settings.updates.check" : "settings.updates.check.disabled");
    // Read again after the click, so a status that start_check sets at once is drawn in the same
    // frame.
    if (!updates.state().status.empty()) wrapped(updates.state().status);
}

// Writes the version, the channel and the verdict on one line, then the date and a note below. The
// caller decides `newer`; with it false there is no button into the update window.
void release_summary(app::UpdaterController& updates, bool chinese, const shell::UiFonts& fonts, const updater::UpdateManifest& manifest, bool newer) {
    ImGui::BeginGroup();
    ImGui::PushFont(fonts.heading);
    widgets::text_view("v" + manifest.version);
    ImGui::PopFont();
    ImGui::SameLine();
    widgets::text_view(app::update_channel_name(chinese));
    // Leaves the cursor on the title line for whichever branch follows.
    ImGui::SameLine();
    if (newer) {
        widgets::coloured_text(IM_COL32(255, 255, 0, 255), widgets::tr("Update available"));
        ImGui::SameLine();
        // Just asks for the window. The page tests the flag after this summary returns and draws
        // the window from there.
        if (ImGui::Button(widgets::tr("Open the update flow").c_str())) updates.set_window_open(true);
        widgets::name_last_item("settings.updates.open_flow");
    } else {
        widgets::text_view(widgets::tr("Current version is up to date"));
    }
    widgets::text_view(i18n::translate_fill(chinese, "Released: {release_date}", {{"release_date", manifest.release_date}}));
    wrapped(widgets::tr(app::view::release_summary_note(newer, updates.package_managed())));
    ImGui::EndGroup();
}

void application_section(const shell::UiFonts& fonts, bool chinese) {
    ImGui::Separator();
    heading(fonts, "Application");
    widgets::text_view(i18n::translate_fill(chinese, "Version: {version}", {{"version", std::string(updater::kCurrentVersion)}}));
    widgets::text_view(widgets::tr("Renderer: native OpenGL"));
    // IMGUI_VERSION is a string literal from the Dear ImGui headers, so this line follows a
    // library upgrade without an edit.
    widgets::text_view(widgets::tr("Frontend: ") + "Dear ImGui " + IMGUI_VERSION + " + GLFW");
    widgets::text_view(widgets::tr("WebView: disabled"));
    widgets::text_view(widgets::tr("localhost: not used"));
}

}  // namespace

void updates_page(app::UpdaterController& updates, app::SettingsController& settings, bool chinese, const shell::UiFonts& fonts) {
    heading(fonts, "Software Version & Updates");
    update_version_rows(updates, chinese);
    check_for_updates_button(updates);
    if (updates.state().manifest) {
        // A copy, because the summary can call into the controller while it still reads the
        // manifest.
        const auto manifest = *updates.state().manifest;
        release_summary(updates, chinese, fonts, manifest, updater::announces_newer_version(manifest.version));
    }
    // Kept outside the manifest test: with no manifest held, update_window still has to run to
    // clear a flag left set.
    if (updates.state().window_open) update_window(updates, chinese, fonts);

    application_section(fonts, chinese);
    ImGui::Separator();
    heading(fonts, "About");
    // The "###" part alone makes the ID, so a section left open stays open when the language
    // changes its title.
    const std::string fonts_title = widgets::tr("Open-source fonts and icons") + "###open-source-fonts";
    // The result is stored because the header must be named while it is still the last item,
    // before the section's own contents are submitted.
    const bool fonts_open = ImGui::CollapsingHeader(fonts_title.c_str());
    widgets::name_last_item("settings.about.fonts");
    if (fonts_open) fonts_and_icons_section(fonts);
    const std::string licenses_title = widgets::tr("Third-party software licenses") + "###third-party-licenses";
    const bool licenses_open = ImGui::CollapsingHeader(licenses_title.c_str());
    widgets::name_last_item("settings.about.licenses");
    if (licenses_open) third_party_notices_section(settings, fonts);
}

}  // namespace qv::ui::pages::settings
