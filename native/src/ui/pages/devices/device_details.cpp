/*
 * Turns the view layer's device rows into table rows, mapping each row's tone to a colour and its
 * font kind to a loaded font. The view layer decides what is shown and how it is stressed; the
 * code here just draws it. The caller must have a two-column table open.
 */
#include "ui/pages/devices/device_details.h"

#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

namespace qv::ui::pages::devices {
namespace {

// Normal leaves the switch and takes the current ImGui text colour, so ordinary values follow the
// theme while the other tones are fixed.
ImU32 tone_colour(app::view::DetailTone tone) {
    switch (tone) {
        case app::view::DetailTone::Muted: return IM_COL32(150, 150, 150, 255);
        case app::view::DetailTone::Failure: return IM_COL32(248, 113, 113, 255);
        case app::view::DetailTone::Success: return IM_COL32(74, 222, 128, 255);
        case app::view::DetailTone::Normal: break;
    }
    return ImGui::GetColorU32(ImGuiCol_Text);
}

ImFont* font_of(app::view::DetailFont font, const shell::UiFonts& fonts) {
    switch (font) {
        case app::view::DetailFont::Semibold: return fonts.heading;
        case app::view::DetailFont::Monospace: return fonts.monospace;
        case app::view::DetailFont::Plain: break;
    }
    return fonts.body;
}

}  // namespace

void device_details_panel(bool chinese, const model::JtagDevice& device, const app::view::DeviceCheck& check,
                          const shell::UiFonts& fonts) {
    for (const auto& row : app::view::device_detail_rows(chinese, device, check)) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // These labels are register and instruction names, so they skip translation; the widget
        // name below uses the untranslated label in either case.
        const bool as_is = row.label == "IDCODE" || row.label == "SAMPLE/PRELOAD";
        widgets::text_view(as_is ? std::string(row.label) : widgets::tr(row.label));
        ImGui::TableNextColumn();
        ImGui::PushFont(font_of(row.font, fonts));
        widgets::coloured_text(tone_colour(row.tone), row.value);
        ImGui::PopFont();
        widgets::name_last_item("device.detail." + std::string(row.label) + "=" + row.value);
    }
}

}  // namespace qv::ui::pages::devices
