/*
 * Draws the device page's toolbar, the OpenOCD interface-file chooser and the rows of the scanned
 * chain. Buttons pass their work to the capture and reports controllers, and the results come back
 * through adapter state that later frames read. The chooser follows the toolbar and draws nothing
 * when the view layer has no choice to offer. The chain rows need a table that is already open,
 * and they write typed IR lengths straight into the caller's list.
 */
#include "ui/pages/devices/device_manager.h"

#include "app/view/device_manager.h"
#include "app/view/device_page.h"
#include "ui/widgets/named_button.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace qv::ui::pages::devices {

// Draws the title, the scan and export buttons and, without an adapter, a hint on the same line;
// the interface-file chooser comes below. The view layer derives the scan button's label and
// enabled state from the connection and the running operations.
void jtag_device_manager(app::AdaptersController& adapters, app::CaptureController& capture, app::ReportsController& reports,
                         const app::CaptureRoads& roads, app::BusyOperations busy, const shell::UiFonts& fonts) {
    ImGui::PushFont(fonts.heading);
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(widgets::kTitleText, widgets::tr("JTAG device manager"));
    ImGui::PopFont();
    ImGui::SameLine(0, 16);
    const bool connected = adapters.state().connected_adapter.has_value();
    const auto scan = app::view::scan_chain_button(connected, busy.chain_scan_running, busy.any());
    ImGui::BeginDisabled(!scan.enabled);
    // The label changes with the scan state, and the ## part keeps the button's ID distinct. The
    // scan starts through the capture controller, not the adapters one.
    if (ImGui::Button((widgets::tr(scan.label) + "##scan-chain").c_str()) && scan.enabled) capture.check_physical_idcode(roads);
    ImGui::EndDisabled();
    widgets::name_last_item("device.scan_chain");
    ImGui::SameLine(0, 8);
    // Always offered: the report says what is missing when nothing is connected.
    if (widgets::named_button("Export Diagnostics", "device-export-diagnostics", "device.export_diagnostics"))
        reports.request(app::ReportRequest::ExportDiagnostics);
    if (!connected) {
        ImGui::SameLine(0, 16);
        widgets::coloured_text(IM_COL32(130, 130, 130, 255), widgets::tr("Connect a supported JTAG adapter to check the physical IDCODE"));
    }
    interface_file_chooser(adapters);
}

// Shows the current file in a combo box and passes a pick to the controller. The view layer
// returns nothing when no choice applies, and the row is then left out.
void interface_file_chooser(app::AdaptersController& adapters) {
    const app::AdaptersState& state = adapters.state();
    const auto shown = app::view::interface_file_chooser(state.adapters, state.selected_adapter, state.connected_adapter.has_value());
    if (!shown) return;
    ImGui::AlignTextToFramePadding();
    widgets::text_view(widgets::tr(app::view::INTERFACE_FILE_LABEL));
    ImGui::SameLine(0, 8);
    ImGui::SetNextItemWidth(360);
    // The placeholder is interface text and gets translated; a real file name must appear exactly
    // as it is.
    const std::string preview = *shown == app::view::CHOOSE_INTERFACE_FILE ? widgets::tr(*shown) : *shown;
    if (ImGui::BeginCombo("##openocd-interface", preview.c_str(), ImGuiComboFlags_HeightLarge)) {
        // Asked for inside the open combo, so a closed combo does not request the file list.
        const std::vector<std::string>& files = adapters.ftdi_interface_files();
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The index goes into the ID, so entries stay distinct even if two had the same text.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(files[i].c_str(), files[i] == *shown)) adapters.choose_interface_file(files[i]);
            widgets::name_last_item("device.openocd_interface." + std::to_string(i) + "=" + files[i]);
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    widgets::name_last_item("device.openocd_interface=" + preview);
}

// Writes a header row and then one row per TAP, with five cells each, matching the five columns
// device_page.cpp opens. `given` is indexed by place in the report, not by the position number
// shown in the first column.
void idcode_device_table(const backends::ChainScanReport& report, std::span<const model::JtagDevice> models,
                         std::vector<std::optional<std::uint32_t>>& given, const shell::UiFonts& fonts) {
    ImGui::TableNextRow();
    ImGui::PushFont(fonts.heading);
    const std::string headers[] = {"#", "IDCODE", widgets::tr("Device"), widgets::tr("Role"), "IR"};
    for (const auto& header : headers) {
        ImGui::TableNextColumn();
        widgets::text_view(header);
    }
    ImGui::PopFont();
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
        const auto& device = report.devices[i];
        ImGui::TableNextRow();
        ImGui::PushFont(fonts.monospace);
        ImGui::TableNextColumn();
        widgets::text_view(std::to_string(device.position));
        ImGui::TableNextColumn();
        widgets::text_view(device.idcode);
        ImGui::PopFont();
        ImGui::TableNextColumn();
        const std::string name = app::view::chain_device_name(device, models);
        widgets::text_view(widgets::tr(name));
        // The name keeps the untranslated device name, while the cell shows the translated one.
        widgets::name_last_item("device.chain_name." + std::to_string(i) + "=" + name);
        ImGui::TableNextColumn();
        widgets::text_view(widgets::tr(app::view::chain_role(report, i)));
        widgets::name_last_item("device.chain_role." + std::to_string(i) + "=" + std::string(app::view::chain_role(report, i)));
        ImGui::TableNextColumn();
        // A length the view layer can supply is plain text; the input box appears just for a TAP
        // without one.
        if (const auto known = app::view::chain_ir_length(device, models)) {
            widgets::text_view(std::to_string(*known));
            widgets::name_last_item("device.chain_ir." + std::to_string(i) + "=" + std::to_string(*known));
        } else {
            // Nothing names this TAP's length: the user gives it. Empty until given, so no
            // length is shown that nobody said.
            char text[8] = {};
            // The buffer is refilled from `given` each frame. The bounds check comes first because
            // the list may be shorter than the chain, for instance before anything was typed.
            if (i < given.size() && given[i]) std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(*given[i]));
            ImGui::SetNextItemWidth(90);
            // The size of 3 covers the terminator too, so the user can type at most two digits, up
            // to 99.
            if (ImGui::InputTextWithHint(("##ir-length-" + std::to_string(i)).c_str(), "?", text, 3, ImGuiInputTextFlags_CharsDecimal)) {
                // Starts at 0 because from_chars leaves it untouched when the text is empty;
                // clearing the box therefore passes 0, and typing "07" passes 7.
                int entered = 0;
                std::from_chars(text, text + std::strlen(text), entered);
                app::view::set_given_ir_length(given, report.devices.size(), i, entered);
            }
            widgets::name_last_item("device.ir_length." + std::to_string(i));
        }
    }
}

}  // namespace qv::ui::pages::devices
