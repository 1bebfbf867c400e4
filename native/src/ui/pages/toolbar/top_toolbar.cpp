/*
 * Lays out the whole top bar: mark, title and menus from the left, then the cable button, primary
 * button and readout from the right, and the status line in what remains. The right-hand group is
 * measured before it is drawn, since its positions are worked out backwards from the window edge.
 * Menus run first, so the busy state read for the controls includes what a menu entry started. The
 * status line is drawn last because it needs the left edge of the controls. Along the way the code
 * records rectangles in the window's layout data: the guide target, the readout and the free strip
 * of the bar.
 */
#include "ui/pages/toolbar/top_toolbar.h"

#include "app/view/top_toolbar.h"
#include "ui/pages/toolbar/cable_device_panel.h"
#include "ui/pages/toolbar/main_menu.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/clipped_text.h"
#include "ui/widgets/text_colours.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"

#include <imgui.h>

#include <algorithm>

namespace qv::ui::pages::toolbar {
namespace {

constexpr ImU32 MARK_DIM = IM_COL32(107, 107, 107, 255);
// Height of the right-hand controls; half of it also gives the line on which the whole row is
// centred.
constexpr float CONTROL_HEIGHT = 28;
constexpr float GAP = 8;

// Dot centres lie at 2.5, 7.5 and 12.5 in both directions, filling the 15 by 15 box. The Dummy
// reserves that box in the layout, since draw-list shapes take up no space themselves.
void product_mark() {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(15, 15));
    auto* draw = ImGui::GetWindowDrawList();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            draw->AddCircleFilled(ImVec2(at.x + 2.5f + 5.0f * col, at.y + 2.5f + 5.0f * row), 1.5f,
                                  row == 1 && col == 1 ? widgets::kTitleText : MARK_DIM);
}

// A filled, rounded button of at least `min_width`; true on a click or keyboard activation.
bool filled_button(const std::string& label, const char* id, float min_width, ImU32 text, ImU32 fill, bool enabled) {
    ImGui::PushStyleColor(ImGuiCol_Text, text);
    ImGui::PushStyleColor(ImGuiCol_Button, fill);
    // Hovering keeps the resting colour, as both are the same fill. The pressed colour is not
    // overridden and comes from the theme.
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4);
    ImGui::BeginDisabled(!enabled);
    // Measures the label without its "##" suffix, which is never shown. With a minimum of 96, text
    // 60 wide and padding 8, the result is max(96, 76) = 96.
    const float width = std::max(min_width, ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    const bool clicked = ImGui::Button((label + "##" + id).c_str(), ImVec2(width, CONTROL_HEIGHT));
    ImGui::EndDisabled();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    return clicked && enabled;
}

// Gives the width for placing a filled_button before it is drawn. It has to agree with the width
// computed there, or the gaps between the controls shift.
float button_width(const std::string& label, float min_width) { return std::max(min_width, widgets::button_width(label)); }

// Texts with their measured widths, prepared ahead of drawing because the button's left edge
// depends on its total width.
struct CableFace {
    std::string adapter, device;
    float adapter_width = 0, device_width = 0;
    // Text starts 10 from the left edge, which leaves 4 of the 14 on the right. Widths of 90 and
    // 120 give a button 224 wide.
    float width() const { return adapter_width + device_width + 14; }  // the status dot sits in the margin
};

CableFace cable_face(const ToolbarParts& parts, const shell::UiFonts& fonts) {
    CableFace face;
    // The face only reads the model.
    const app::ModelController& model = parts.model;
    const auto& device = model.selected_device();
    const bool chinese = parts.services.chinese();
    // The leading spaces make room for the status dot, which covers 10 to 18 from the button's
    // left edge. The spaces after the device text do the same for the chevron.
    face.adapter = "    " + app::view::cable_adapter_text(chinese, parts.adapters.state().connected_adapter) + "   ";
    face.device = app::view::cable_device_text(chinese, device.id, device.name, parts.capture.waveform().history().samples_appended()) + "      ";
    // Fonts and sizes, body 13 and monospace 12, must match the AddText calls in cable_button, or
    // the device text would overlap the adapter text or drift from it.
    face.adapter_width = fonts.body->CalcTextSizeA(13, 1e9f, 0, face.adapter.c_str()).x;
    face.device_width = fonts.monospace->CalcTextSizeA(12, 1e9f, 0, face.device.c_str()).x;
    return face;
}

// Paints the prepared face over an invisible button and hosts the cable panel's popup. The busy
// state is handed through unchanged to the panel.
void cable_button(const ToolbarParts& parts, app::BusyOperations busy, const CableFace& face, const shell::UiFonts& fonts) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("cable-and-device", ImVec2(face.width(), CONTROL_HEIGHT));
    widgets::name_last_item("toolbar.cable");
    const ImVec2 b = ImGui::GetItemRectMax();
    const bool hovered = ImGui::IsItemHovered();
    auto* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(a, b, hovered ? IM_COL32(38, 38, 38, 255) : IM_COL32(25, 25, 25, 255), 4);
    draw->AddRect(a, b, IM_COL32(50, 50, 50, 255), 4, 0, 1.0f);
    const float mid = (a.y + b.y) * 0.5f;
    // The text's top sits 0.6 of its font size above the middle: 7.8 for size 13 and 7.2 for size
    // 12, so both parts share nearly the same centre.
    draw->AddText(fonts.body, 13, ImVec2(a.x + 10, mid - 13 * 0.6f), IM_COL32(227, 227, 227, 255), face.adapter.c_str());
    draw->AddText(fonts.monospace, 12, ImVec2(a.x + 10 + face.adapter_width, mid - 12 * 0.6f), widgets::kLabelText, face.device.c_str());
    draw->AddCircleFilled(ImVec2(a.x + 14, mid), 4, parts.adapters.state().connected_adapter ? IM_COL32(52, 211, 153, 255) : MARK_DIM);
    // A downward arrow 8 wide and 4 high, ending 10 from the right edge.
    const ImVec2 chevron[] = {{b.x - 18, mid - 2}, {b.x - 14, mid + 2}, {b.x - 10, mid - 2}};
    draw->AddPolyline(chevron, 3, widgets::kLabelText, 0, 1.5f);
    if (hovered) ImGui::SetTooltip("%s", widgets::tr("Cable and device").c_str());
    if (clicked) ImGui::OpenPopup("cable-and-device-popup");
    // Applied in every frame, so the open popup follows the button when the layout moves it.
    ImGui::SetNextWindowPos(ImVec2(a.x, b.y + 4));
    if (ImGui::BeginPopup("cable-and-device-popup")) {
        cable_and_device_panel(parts.model, parts.adapters, parts.capture, parts.roads, busy, parts.choose_device);
        ImGui::EndPopup();
    }
}

// The item just drawn is the setup guide's target when it belongs to the guide's step.
void note_guide_target(app::WindowController& window, bool guided) {
    // Keeps a target that is already set, for instance by the File menu, which is drawn earlier in
    // the row.
    if (!guided || window.layout_rects().guide_target) return;
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    window.layout_rects().guide_target = app::Rect{a.x, a.y, b.x, b.y};
}

// The Cable and device button, the primary button and the readout, laid out from the right
// edge; returns where the leftmost of them begins.
float top_toolbar(const ToolbarParts& parts, const shell::UiFonts& fonts, float right, float top) {
    // Read here, after the menus: a menu entry may have started something this frame.
    const app::BusyOperations busy = parts.capture.busy(parts.roads.waveform_file_running());
    // The five flags are passed by position. Swapping two of them would still compile and give the
    // wrong label or enabled state.
    const auto primary = app::view::primary_button(
        {busy.chain_scan_running, parts.adapters.state().connected_adapter.has_value(), busy.capture_running, busy.cpu_operation_running,
         busy.waveform_file_running});
    const auto& history = parts.capture.waveform().history();
    const std::string readout =
        app::view::resolution_readout_text(parts.services.chinese(), app::view::latest_average_interval_us(history.memory_samples(), history.segments()));
    const std::string primary_label = widgets::tr(primary.label);
    const CableFace cable = cable_face(parts, fonts);

    // Each position is derived from its right-hand neighbour. With right at 1000 and widths 80, 96
    // and 224, the readout starts at 914, the primary button at 810 and the cable button at 578.
    const float readout_x = right - 6 - button_width(readout, 0);
    const float primary_x = readout_x - GAP - button_width(primary_label, 96);
    const float cable_x = primary_x - GAP - cable.width();

    // The guide's step maps to one control value, which is compared after each of the three is
    // drawn.
    const app::view::GuideControl guided = app::view::guide_control(parts.onboarding.current_guide_step());
    ImGui::SetCursorScreenPos(ImVec2(cable_x, top));
    cable_button(parts, busy, cable, fonts);
    note_guide_target(parts.window, guided == app::view::GuideControl::CableButton);

    ImGui::SetCursorScreenPos(ImVec2(primary_x, top));
    if (filled_button(primary_label, "toolbar-primary", 96, IM_COL32(20, 20, 20, 255), widgets::kTitleText, primary.enabled)) {
        // Both operations report their own outcome (status line and log).
        if (!parts.adapters.state().connected_adapter) (void)parts.capture.connect_adapter(parts.roads);
        else parts.capture.start_scan(parts.roads);
    }
    widgets::name_last_item("toolbar.primary");
    note_guide_target(parts.window, guided == app::view::GuideControl::PrimaryButton);
    // A second name carries the untranslated label, so it reads the same in every interface
    // language.
    widgets::name_last_item("toolbar.primary=" + std::string(primary.label));
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", widgets::tr(primary.tooltip).c_str());

    ImGui::SetCursorScreenPos(ImVec2(readout_x, top));
    if (filled_button(readout, "toolbar-readout", 0, widgets::kTitleText, IM_COL32(43, 43, 43, 255), true)) {
        parts.window.open_details(app::DetailsSection::Capture);
    }
    widgets::name_last_item("toolbar.readout");
    note_guide_target(parts.window, guided == app::view::GuideControl::Readout);
    widgets::name_last_item("toolbar.readout=" + readout);
    const ImVec2 rmin = ImGui::GetItemRectMin(), rmax = ImGui::GetItemRectMax();
    // Recorded in each frame after drawing, so it reflects the readout's current width, which
    // changes with its text.
    parts.window.layout_rects().resolution_readout = app::Rect{rmin.x, rmin.y, rmax.x, rmax.y};
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", widgets::tr("Measured average time between waveform samples in the latest capture. Pulses shorter "
                                            "than this can be missed. Click for capture details.")
                                    .c_str());
    }
    return cable_x;
}

}  // namespace

void toolbar_row(const ToolbarParts& parts, const shell::UiFonts& fonts) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Right edge of the window's content area in screen coordinates, the starting point for the
    // right-aligned controls.
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowSize().x - ImGui::GetStyle().WindowPadding.x;
    const float mid = origin.y + CONTROL_HEIGHT * 0.5f;

    // 7.5 is half the mark's height. The following items are centred likewise, each by half its
    // own height.
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 6, mid - 7.5f));
    product_mark();
    ImGui::SameLine(0, 8);
    // Pushed before the line height is read below, so the title is centred by its own font's
    // height and not the default one's.
    ImGui::PushFont(fonts.heading);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, mid - ImGui::GetTextLineHeight() * 0.5f));
    widgets::coloured_text(widgets::kTitleText, "Quellmar Vorn");
    ImGui::PopFont();
    ImGui::SameLine(0, 12);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, mid - ImGui::GetFrameHeight() * 0.5f));
    main_menu(parts.menu, parts.window, parts.services, parts.bus_view_entry);
    ImGui::SameLine(0, 24);
    // Saved now because the right-hand controls move the cursor before the status line can be
    // drawn.
    const ImVec2 status_at(ImGui::GetCursorScreenPos().x, mid - ImGui::GetTextLineHeight() * 0.5f);
    const float controls_x = top_toolbar(parts, fonts, right, origin.y);
    // The status line runs up to the right-hand controls, cut there and whole on hover.
    ImGui::SetCursorScreenPos(status_at);
    // The width ends 12 short of the controls: with controls_x at 578 and a start at 400 it is
    // 166.
    widgets::clipped_text("toolbar.status", i18n::translate_current(parts.services.status_text()), controls_x - 12 - status_at.x,
                          {widgets::kLabelText, {}});
    const float status_end = ImGui::GetItemRectMax().x;
    const float top = ImGui::GetWindowPos().y, bottom = top + ImGui::GetWindowSize().y;  // the whole bar's height
    // Publishes the unused strip between status line and controls. A status ending at 500 with
    // controls_x at 578 leaves 524 to 566; once the text ends within 36 of the controls, the left
    // edge reaches or passes the right one and no strip remains.
    parts.window.layout_rects().toolbar_free = app::Rect{status_end + 24, top + 2, controls_x - 12, bottom - 2};
    // The name holds the status text as stored, while the bar shows its translation.
    widgets::name_last_item("toolbar.status=" + parts.services.status_text());
}

}  // namespace qv::ui::pages::toolbar
