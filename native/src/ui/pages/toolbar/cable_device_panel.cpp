/*
 * Draws the two selectors, the Refresh and Connect buttons and the driver notice, and carries out
 * the user's choices while drawing. The caller's busy snapshot decides which controls are enabled,
 * while the connection state is read from the adapters controller. Device choices go out through a
 * callback, adapter choices straight to the controller, and connecting or disconnecting through
 * the capture controller. The code must run inside an open popup, since the connection button
 * closes the current one.
 */
#include "ui/pages/toolbar/cable_device_panel.h"

#include "app/view/cable_device_panel.h"
#include "app/view/ftdi_driver_notice.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "ui/widgets/text_colours.h"

#include <imgui.h>

namespace qv::ui::pages::toolbar {
namespace {

// A button that shows its tooltip even while disabled; true on a click or keyboard activation.
bool face_button(const app::view::ButtonFace& face, const char* id, const char* widget_name) {
    ImGui::BeginDisabled(!face.enabled);
    const bool clicked = ImGui::Button((widgets::tr(face.label) + "##" + id).c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(widget_name);
    // The hover test refers to the last item, so it has to stay ahead of any further widget.
    if (!face.tooltip.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", widgets::tr(face.tooltip).c_str());
    return clicked && face.enabled;
}

// Locked while disabled as a whole. The callback runs during the draw and only for a different
// device; picking the current one again just closes the list.
void device_selector(app::ModelController& model, const std::function<void(std::size_t)>& choose_device, bool enabled) {
    ImGui::SetNextItemWidth(330);
    ImGui::BeginDisabled(!enabled);
    if (ImGui::BeginCombo("##device-selector", model.selected_device().name.c_str())) {
        for (std::size_t i = 0; i < model.devices().size(); ++i) {
            // The index keeps entries apart for ImGui even when two devices carry the same name.
            ImGui::PushID(static_cast<int>(i));
            const bool selected = i == model.selected_index();
            if (ImGui::Selectable(model.devices()[i].name.c_str(), selected) && !selected) choose_device(i);
            widgets::name_last_item("cable.device." + std::to_string(i));
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    widgets::name_last_item("cable.device_selector");
}

void usb_adapter_selector(app::AdaptersController& adapters, bool enabled) {
    const app::AdaptersState& state = adapters.state();
    const std::string text = app::view::adapter_selector_text(state.adapters, state.selected_adapter);
    ImGui::SetNextItemWidth(245);
    ImGui::BeginDisabled(!enabled);
    // A real adapter's text is shown untranslated; only the text for no valid selection is
    // translated. An index past the end counts as no selection, such as index 2 in a list of two.
    const std::string shown = state.selected_adapter && *state.selected_adapter < state.adapters.size() ? text : widgets::tr(text);
    if (ImGui::BeginCombo("##usb-adapter-selector", shown.c_str())) {
        for (std::size_t i = 0; i < state.adapters.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            // Comparing the optional with i is false when nothing is selected, so no entry is
            // highlighted then.
            if (ImGui::Selectable(app::view::adapter_entry_text(state.adapters[i]).c_str(), state.selected_adapter == i))
                adapters.select_adapter(i);
            widgets::name_last_item("cable.adapter." + std::to_string(i));
            widgets::name_last_item("cable.adapter." + std::to_string(i) + "=" + app::view::adapter_entry_text(state.adapters[i]));
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    widgets::name_last_item("cable.adapter_selector");
}

void adapter_connection_controls(app::AdaptersController& adapters, app::CaptureController& capture, const app::CaptureRoads& roads,
                                 app::BusyOperations busy) {
    if (face_button({"Refresh", !busy.cpu_operation_running, {}}, "cable-refresh", "cable.refresh")) adapters.rescan_usb_adapters();
    ImGui::SameLine();
    // One reading selects both the button's face and its action, so the click does what the drawn
    // label says.
    const bool connected = adapters.state().connected_adapter.has_value();
    const auto face = app::view::connection_button(connected, busy.chain_scan_running, busy.cpu_operation_running);
    if (face_button(face, "cable-connect", "cable.connect")) {
        // Both operations report their outcome in the status line and the log themselves.
        if (connected) (void)capture.disconnect_adapter(roads);
        else (void)capture.connect_adapter(roads);
        // Runs whichever branch was taken and whatever its result, because the results are
        // discarded here.
        ImGui::CloseCurrentPopup();
    }
}

}  // namespace

void cable_and_device_panel(app::ModelController& model, app::AdaptersController& adapters, app::CaptureController& capture,
                            const app::CaptureRoads& roads, app::BusyOperations busy,
                            const std::function<void(std::size_t)>& choose_device) {
    // Any busy operation locks the device choice, while the adapter choice below is locked by a
    // CPU operation or by a connected adapter. Changing adapter therefore requires disconnecting
    // first.
    device_selector(model, choose_device, !busy.any());
    ImGui::Separator();
    usb_adapter_selector(adapters, !adapters.state().connected_adapter && !busy.cpu_operation_running);
    // A device choice happens only while nothing is busy and starts nothing, so `busy` still holds.
    adapter_connection_controls(adapters, capture, roads, busy);
    if (adapters.state().ftdi_driver_problem) {
        // The 330 matches the device selector's width, measured from the current cursor position.
        widgets::wrapped_coloured_text(widgets::kNoticeAmber, app::view::ftdi_driver_notice(*adapters.state().ftdi_driver_problem).text, ImGui::GetCursorPosX() + 330);
    }
}

}  // namespace qv::ui::pages::toolbar
