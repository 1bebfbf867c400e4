/*
 * Edits the requested clock in MHz while the setting is kept in Hz, and offers a button that
 * applies it. Changing the field only stores the value; the adapter is addressed through apply_tck
 * on a click.
 */
#include "ui/pages/settings/tck_apply_control.h"

#include "app/view/capture_settings.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::settings {

void tck_apply_control(app::CaptureController& capture) {
    namespace view = app::view;
    double mhz = view::tck_field_mhz(capture.settings().tck_hz);
    const double min_mhz = view::tck_field_mhz(view::TCK_MIN_HZ), max_mhz = view::tck_field_mhz(view::TCK_MAX_HZ);
    ImGui::SetNextItemWidth(120);
    // The field's own clamp is left off: a value typed out of range is stored at its limit.
    if (ImGui::DragScalar("##tck-mhz", ImGuiDataType_Double, &mhz, 0.05f, &min_mhz, &max_mhz, "%.3f MHz")) {
        capture.settings().tck_hz = view::tck_hz_from_field(mhz);
    }
    widgets::name_last_item("settings.tck_mhz");
    // Publishes the stored value in Hz, as it stands after the limits were applied.
    widgets::name_value("settings.tck_hz", capture.settings().tck_hz);
    ImGui::SameLine();
    // Read once, so the greyed look, the widget name and the click test below agree within the
    // frame.
    const bool enabled = capture.tck_apply_enabled();
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::Button((widgets::tr("Apply TCK") + "##apply-tck").c_str());
    ImGui::EndDisabled();
    widgets::name_last_item(enabled ? "settings.apply_tck" : "settings.apply_tck.disabled");
    if (clicked && enabled) capture.apply_tck();
}

}  // namespace qv::ui::pages::settings
