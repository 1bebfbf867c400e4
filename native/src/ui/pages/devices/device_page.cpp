/*
 * Lays out the Device page from top to bottom in one child window: toolbar, device details,
 * interface status, physical chain, then the demo and validation sections. The details come from a
 * copy of the device and a check made before the toolbar is drawn. The chain part depends on the
 * adapters' latest chain report and shows a placeholder without one. IR lengths typed in the chain
 * grid go into the capture settings, which is why the capture controller is passed as mutable.
 */
#include "ui/pages/devices/device_page.h"

#include "app/view/device_manager.h"
#include "app/view/device_page.h"
#include "i18n/translate.h"
#include "ui/pages/devices/device_details.h"
#include "ui/pages/devices/device_manager.h"
#include "ui/pages/devices/device_page_sections.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::devices {
namespace {

constexpr ImU32 kGrey = IM_COL32(130, 130, 130, 255);
constexpr ImU32 kLightGreen = IM_COL32(144, 238, 144, 255);

// The view function builds the line in the chosen language, so it is drawn without a further
// translation, and its widget name changes with the language too.
void interface_status(const app::AdaptersController& adapters, const app::CaptureController& capture, bool chinese,
                      const shell::UiFonts& fonts) {
    ImGui::Dummy(ImVec2(0, 18));
    ImGui::PushFont(fonts.heading);
    widgets::text_view(widgets::tr(app::view::INTERFACE_STATUS_HEADING));
    ImGui::PopFont();
    const std::string line =
        app::view::interface_status_line(chinese, adapters.state().connected_adapter, capture.connected_tck_mhz());
    widgets::text_view(line);
    widgets::name_last_item("device.interface=" + line);
}

// Shows the chain report in order: cable, board note, then the grid of TAPs. The cable and the
// note are optional, so the grid moves up when they are absent.
void physical_chain(const app::AdaptersController& adapters, std::span<const model::JtagDevice> models,
                    app::CaptureController& capture, bool chinese, const shell::UiFonts& fonts) {
    section_title(widgets::tr(app::view::PHYSICAL_CHAIN_HEADING), fonts);
    // Returning here makes the dereference below valid; the rest of the function relies on a
    // report being present.
    if (!adapters.state().chain_report) {
        widgets::coloured_text(kGrey, widgets::tr(app::view::NO_CHAIN_RESULT));
        widgets::name_last_item("device.no_chain_result");
        return;
    }
    const backends::ChainScanReport& chain = *adapters.state().chain_report;
    if (chain.cable) {
        ImGui::PushFont(fonts.monospace);
        const std::string cable = i18n::translate_fill(chinese, "Cable: {cable}", {{"cable", *chain.cable}});
        widgets::text_view(cable);
        ImGui::PopFont();
        widgets::name_last_item("device.chain_cable=" + cable);
    }
    if (app::view::de1_soc_note_shown(chain)) {
        widgets::coloured_text(kLightGreen, widgets::tr(app::view::DE1_SOC_DETECTED));
        widgets::name_last_item("device.de1_soc");
        ImGui::PushFont(fonts.small);
        // A wrap position of 0 means the right edge of the window's content area, so the long note
        // breaks there and does not run out of view.
        ImGui::PushTextWrapPos(0.0f);
        widgets::text_view(widgets::tr(app::view::DE1_SOC_HPS_NOTE));
        ImGui::PopTextWrapPos();
        ImGui::PopFont();
    }
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
    // Taken before the table, because it is the upper left corner of the rectangle named below;
    // the lower right corner is that of the last item, the table once it has ended.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    if (ImGui::BeginTable("native-jtag-chain-grid", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        // The lengths are passed by reference into the capture settings, so an edit in the grid
        // takes effect there without a separate save step.
        idcode_device_table(chain, models, capture.settings().given_ir_lengths, fonts);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    widgets::name_rect("device.chain_grid", top, ImGui::GetItemRectMax());
}

}  // namespace

// Outside the unnamed namespace, so other sources of this page can use the same heading style. The
// colour and the font are popped again before returning, so the text that follows is unaffected.
void section_title(std::string_view text, const shell::UiFonts& fonts) {
    ImGui::Dummy(ImVec2(0, 14));
    ImGui::PushFont(fonts.heading);
    ImGui::PushStyleColor(ImGuiCol_Text, widgets::kTitleText);
    widgets::text_view(text);
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

void device_page(const model::JtagDevice& selected, std::span<const model::JtagDevice> models,
                 app::AdaptersController& adapters, app::CaptureController& capture,
                 app::ReportsController& reports, const app::CaptureRoads& roads, app::BusyOperations busy, bool chinese,
                 const shell::UiFonts& fonts) {
    ImGui::BeginChild("device-page", ImVec2(0, 0), false);
    // A copy: the grid is drawn from the model as it stood when the frame began.
    const model::JtagDevice device = selected;
    // Worked out before the toolbar, so a click on one of its buttons cannot change the verdict
    // shown in this frame.
    const app::view::DeviceCheck check = app::view::device_check(device, adapters.state().chain_report);
    jtag_device_manager(adapters, capture, reports, roads, busy, fonts);
    ImGui::Separator();

    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(9, 4));
    // Two columns, because device_details_panel fills a label and a value cell per row. The panel
    // must run between BeginTable and EndTable.
    if (ImGui::BeginTable("native-device-manager-grid", 2, ImGuiTableFlags_SizingFixedFit)) {
        device_details_panel(chinese, device, check, fonts);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    interface_status(adapters, capture, chinese, fonts);
    physical_chain(adapters, models, capture, chinese, fonts);
    // The remaining sections follow the chain whether or not a report exists, since
    // physical_chain's early return leaves just that function.
    io_demo_section(reports, busy, chinese, fonts);
    waveform_validation_section(capture, chinese, fonts);
    ImGui::EndChild();
}

}  // namespace qv::ui::pages::devices
