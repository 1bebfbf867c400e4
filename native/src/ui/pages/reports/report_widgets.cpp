/*
 * Connects the report buttons to the controller and prints analysis checks as text. A click only
 * files a request through the controller, so drawing the row does no report work itself. The check
 * lines are built from the JSON by the view layer and printed here in the order given.
 */
#include "ui/pages/reports/report_widgets.h"

#include "app/reports/reports_controller.h"
#include "app/view/analysis_checks.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/named_button.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::reports {

void diagnostics_export_section(app::ReportsController& reports) {
    // The three arguments are the button's text, its id and its widget name; the last two are
    // independent of the wording shown.
    if (widgets::named_button("Validate Waveform", "validate-waveform", "settings.validation.validate"))
        reports.request(app::ReportRequest::Validate);
    ImGui::SameLine();
    if (widgets::named_button("Export Evidence", "export-evidence", "settings.validation.export_evidence"))
        reports.request(app::ReportRequest::ExportEvidence);
    ImGui::SameLine();
    if (widgets::named_button("Export Diagnostics", "export-diagnostics", "settings.validation.export_diagnostics"))
        reports.request(app::ReportRequest::ExportDiagnostics);
}

void analysis_checks_view(const nlohmann::json& document) {
    for (const std::string& line : app::view::analysis_check_lines(document)) widgets::text_view(line);
}

}  // namespace qv::ui::pages::reports
