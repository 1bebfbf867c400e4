#include "ui/pages/reports/report_widgets.h"

#include "app/main_app.h"
#include "app/reports/report_roads.h"
#include "app/view/analysis_checks.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::reports {

void diagnostics_export_section(app::MainApp& app) {
    if (ImGui::Button((widgets::tr("Validate Waveform") + "##validate-waveform").c_str())) app::validate_current_waveform(app);
    widgets::name_last_item("settings.validation.validate");
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr("Export Evidence") + "##export-evidence").c_str())) app::export_waveform_evidence(app);
    widgets::name_last_item("settings.validation.export_evidence");
    ImGui::SameLine();
    if (ImGui::Button((widgets::tr("Export Diagnostics") + "##export-diagnostics").c_str()))
        app::export_hardware_diagnostics(app);
    widgets::name_last_item("settings.validation.export_diagnostics");
}

void analysis_checks_view(const nlohmann::json& document) {
    for (const std::string& line : app::view::analysis_check_lines(document)) widgets::text_view(line);
}

}  // namespace qv::ui::pages::reports
