// The Advanced page: validation and evidence exports, and the AMD/Xilinx support notes.
#include "app/settings/settings_operations.h"
#include "ui/pages/reports/report_widgets.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_widgets.h"

namespace qv::ui::pages::settings {

// Draws the export row first and the support notes below a separator, passing the report
// controller straight on to the row.
void advanced_page(app::ReportsController& reports, const shell::UiFonts& fonts) {
    heading(fonts, "Validation and artifacts");
    reports::diagnostics_export_section(reports);
    wrapped(widgets::tr("Stable <=1 ms proof requires FPGA sampler hardware timestamps and all eight proof checks."));
    ImGui::Separator();
    // ImGui takes the id from the part after "###", so the section stays open or closed when a
    // language switch changes its title.
    const std::string title = widgets::tr("AMD/Xilinx support") + "###amd-xilinx-support";
    if (ImGui::CollapsingHeader(title.c_str())) {
        // The status lines are fetched only while the section is open.
        for (const auto& line : app::vivado_status_lines()) wrapped(line);
    }
}

}  // namespace qv::ui::pages::settings
