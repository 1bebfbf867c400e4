/*
 * Draws two sections of a device page in immediate mode, reading the controllers afresh in every
 * frame and keeping no state here. The developer section hands a click to the reports controller
 * as a request and shows whatever analysis that controller holds at the moment. The validation
 * section turns the capture controller's stored result into a two-column grid, or a hint when
 * there is none. Widget names are set right after the widget they belong to, because they attach
 * to the last item drawn.
 */
#include "ui/pages/devices/device_page_sections.h"

#include "app/view/device_page.h"
#include "app/settings/developer_tools.h"
#include "ui/pages/reports/report_widgets.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::devices {
namespace {

constexpr ImU32 kSectionGrey = IM_COL32(130, 130, 130, 255);

// Normal leaves the switch and takes the theme's text colour, so plain rows follow a style change
// while the two verdict colours stay fixed.
ImU32 tone_colour(app::view::ValidationTone tone) {
    switch (tone) {
        case app::view::ValidationTone::Passed: return IM_COL32(52, 211, 153, 255);
        case app::view::ValidationTone::NotPassed: return widgets::kNoticeAmber;
        case app::view::ValidationTone::Normal: break;
    }
    return ImGui::GetColorU32(ImGuiCol_Text);
}

void small_wrapped(std::string_view text, const shell::UiFonts& fonts) {
    ImGui::PushFont(fonts.small);
    // A wrap position of 0 wraps at the right edge of the window, so the text follows its width.
    ImGui::PushTextWrapPos(0.0f);
    widgets::text_view(text);
    ImGui::PopTextWrapPos();
    ImGui::PopFont();
}

}  // namespace

void io_demo_section(app::ReportsController& reports, app::BusyOperations busy, bool chinese, const shell::UiFonts& fonts) {
    if (!app::developer_tools_enabled_now()) return;
    section_title(widgets::tr(app::view::IO_DEMO_HEADING), fonts);
    small_wrapped(widgets::tr(app::view::IO_DEMO_INSTRUCTIONS), fonts);

    const bool enabled = app::view::io_demo_check_enabled(busy.capture_running, busy.cpu_operation_running);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button((widgets::tr(app::view::IO_DEMO_CHECK_BUTTON) + "##io-demo-check").c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(enabled ? "device.io_demo.check" : "device.io_demo.check.disabled");
    // ImGui reports no click from a disabled button, so a request cannot start while the check is
    // held back.
    if (clicked) reports.request(app::ReportRequest::CheckIoDemo);

    if (!reports.io_demo_analysis()) return;
    const nlohmann::json& document = *reports.io_demo_analysis();
    small_wrapped(widgets::tr(app::view::IO_DEMO_SNAPSHOT_TITLE), fonts);
    const std::string snapshot = app::view::io_demo_snapshot_line(chinese, document);
    widgets::text_view(snapshot);
    // The name carries the shown text, which lets a GUI test read the snapshot without reading
    // pixels.
    widgets::name_last_item("device.io_demo.snapshot=" + snapshot);
    if (ImGui::CollapsingHeader((widgets::tr(app::view::IO_DEMO_CHECKS_SECTION) + "##io-demo-checks").c_str())) {
        reports::analysis_checks_view(document);
    }
}

void waveform_validation_section(const app::CaptureController& capture, bool chinese, const shell::UiFonts& fonts) {
    section_title(widgets::tr(app::view::WAVEFORM_VALIDATION_HEADING), fonts);
    if (!capture.waveform_validation()) {
        widgets::coloured_text(kSectionGrey, widgets::tr(app::view::NO_VALIDATION_HINT));
        widgets::name_last_item("device.validation_hint");
        return;
    }
    // Pushed outside the table's if, so the pop below matches it even when BeginTable returns
    // false. EndTable, in contrast, may run only after a true result.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
    if (ImGui::BeginTable("native-waveform-validation-grid", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& row : app::view::waveform_validation_rows(chinese, *capture.waveform_validation())) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            widgets::text_view(row.caption);
            ImGui::TableNextColumn();
            widgets::coloured_text(tone_colour(row.tone), row.value);
            widgets::name_last_item("device.validation." + row.caption + "=" + row.value);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
}

}  // namespace qv::ui::pages::devices
