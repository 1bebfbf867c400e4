// The Capture page: the JTAG clock, the retained sample interval and the scan transport.
#include "ui/pages/settings/capture_settings_section.h"
#include "ui/pages/settings/settings_pages.h"
#include "ui/pages/settings/settings_widgets.h"

namespace qv::ui::pages::settings {

void capture_page(app::CaptureController& capture, const shell::UiFonts& fonts) {
    heading(fonts, "JTAG capture");
    ImGui::Dummy(ImVec2(0, 6));
    // Pushed before BeginTable so that the table is laid out with this padding. The matching pop
    // stands outside the `if`, which keeps the style stack balanced when BeginTable returns false.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(10, 7));
    if (ImGui::BeginTable("jtag-capture-grid", 2, ImGuiTableFlags_SizingStretchProp)) {
        // The label column is as wide as its longest translated label; the control column takes
        // the rest.
        ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, capture_settings_label_width());
        ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthStretch);
        capture_settings_section(capture, widgets::kLabelText);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace qv::ui::pages::settings
