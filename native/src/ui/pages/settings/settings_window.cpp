#include "ui/pages/settings/settings_window.h"

#include "ui/pages/reports/report_widgets.h"
#include "ui/pages/settings/capture_settings_section.h"
#include "ui/pages/settings/workspace_settings_section.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::settings {
namespace {

constexpr ImU32 TITLE = IM_COL32(245, 245, 245, 255);
constexpr ImU32 NOTE = IM_COL32(151, 151, 151, 255);

}  // namespace

void settings_window(app::MainApp& app, const shell::UiFonts& fonts) {
    if (!app.window.settings_open) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowSize(ImVec2(640, 520), ImGuiCond_Appearing);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    bool open = true;
    const std::string title = widgets::tr("Settings") + "###settings-window";
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        widgets::name_rect("settings.window", ImGui::GetWindowPos(),
                           ImVec2(ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
                                  ImGui::GetWindowPos().y + ImGui::GetWindowSize().y));
        ImGui::PushFont(fonts.heading);
        widgets::coloured_text(TITLE, widgets::tr("JTAG capture"));
        ImGui::PopFont();
        ImGui::Dummy(ImVec2(0, 6));
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10, 7));
        if (ImGui::BeginTable("jtag-capture-grid", 2, ImGuiTableFlags_SizingStretchProp)) {
            ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, capture_settings_label_width());
            ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthStretch);
            capture_settings_section(app, NOTE);
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        ImGui::Dummy(ImVec2(0, 10));
        ImGui::PushFont(fonts.heading);
        widgets::coloured_text(TITLE, widgets::tr("Workspace"));
        ImGui::PopFont();
        workspace_settings_section(app);
        ImGui::PushTextWrapPos(0.0f);
        widgets::coloured_text(NOTE, widgets::tr("Workspace includes devices, pin names/types/visibility/order, Bus definitions, and capture "
                                                 "preferences. Waveform samples are stored separately as .qm recordings (.qmwave remains "
                                                 "loadable)."));
        ImGui::PopTextWrapPos();
        ImGui::Separator();
        ImGui::Dummy(ImVec2(0, 10));
        ImGui::PushFont(fonts.heading);
        widgets::coloured_text(TITLE, widgets::tr("Validation and artifacts"));
        ImGui::PopFont();
        reports::diagnostics_export_section(app);
        widgets::coloured_text(NOTE, widgets::tr("Stable <=1 ms proof requires FPGA sampler hardware timestamps and all eight proof checks."));
        ImGui::Separator();
    }
    ImGui::End();
    if (!open) app.window.settings_open = false;
}

}  // namespace qv::ui::pages::settings
