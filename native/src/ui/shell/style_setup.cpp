/*
 * Fills ImGui's style from the application's visual style record. apply_app_style loads the stock
 * dark theme, then overwrites the metrics and colours listed here, so entries it does not name
 * keep the dark theme's values. The record holds greys as single 0 to 255 levels; grey() widens
 * them to the float colours that ImGui's table stores, while grey_u32 and rgb_u32 build packed,
 * fully opaque colours.
 */
#include "ui/shell/style_setup.h"

#include "app/view/visual_style.h"

namespace qv::ui::shell {

// Repeats one level in all three channels, scaled to ImGui's 0 to 1 range: level 151 gives 151 /
// 255, about 0.592. The divisor must stay a float, since integer division would turn every level
// below 255 into 0. Alpha is already a fraction and is not scaled.
ImVec4 grey(unsigned char level, float alpha) {
    const float v = level / 255.0f;
    return ImVec4(v, v, v, alpha);
}

ImU32 grey_u32(unsigned char level) { return IM_COL32(level, level, level, 255); }
ImU32 rgb_u32(unsigned char r, unsigned char g, unsigned char b) { return IM_COL32(r, g, b, 255); }

void apply_app_style(ImGuiStyle& style) {
    const auto& s = app::view::APP_VISUAL_STYLE;
    // Has to run before the colour assignments below: it rewrites the whole colour table and would
    // undo them.
    ImGui::StyleColorsDark(&style);
    style.ItemSpacing = ImVec2(s.item_spacing_x, s.item_spacing_y);
    // ImGui has no minimum widget height: the vertical padding makes a 13-point row 24 high.
    style.FramePadding = ImVec2(s.button_padding_x, (s.interact_min_height - s.text.body) * 0.5f);
    style.WindowRounding = s.window_rounding;
    style.PopupRounding = s.menu_rounding;
    style.ChildRounding = s.widget_rounding;
    style.FrameRounding = s.widget_rounding;
    style.GrabRounding = s.widget_rounding;
    style.TabRounding = s.widget_rounding;
    style.WindowBorderSize = s.window_stroke.width;
    // ImGui has a single frame border width for all widget states, so the inactive state's width
    // serves hovered and active frames too.
    style.FrameBorderSize = s.inactive.border.width;
    style.PopupBorderSize = s.window_stroke.width;

    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = grey(s.window_fill);
    // Zero alpha lets the window's own fill show through child regions.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = grey(s.window_fill);
    c[ImGuiCol_Border] = grey(s.window_stroke.grey);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_Text] = grey(s.inactive.foreground.grey);
    c[ImGuiCol_TextDisabled] = grey(151);
    c[ImGuiCol_FrameBg] = grey(s.inactive.fill);
    c[ImGuiCol_FrameBgHovered] = grey(s.hovered.fill);
    c[ImGuiCol_FrameBgActive] = grey(s.active.fill);
    c[ImGuiCol_Button] = grey(s.inactive.weak_fill);
    c[ImGuiCol_ButtonHovered] = grey(s.hovered.weak_fill);
    c[ImGuiCol_ButtonActive] = grey(s.active.weak_fill);
    c[ImGuiCol_Header] = grey(s.selection_fill);
    c[ImGuiCol_HeaderHovered] = grey(s.hovered.fill);
    c[ImGuiCol_HeaderActive] = grey(s.active.fill);
    c[ImGuiCol_TitleBg] = grey(s.extreme_background);
    c[ImGuiCol_TitleBgActive] = grey(s.faint_background);
    c[ImGuiCol_TitleBgCollapsed] = grey(s.extreme_background);
    c[ImGuiCol_MenuBarBg] = grey(s.panel_fill);
    c[ImGuiCol_ScrollbarBg] = grey(s.extreme_background);
    c[ImGuiCol_ScrollbarGrab] = grey(s.inactive.fill);
    c[ImGuiCol_ScrollbarGrabHovered] = grey(s.hovered.fill);
    c[ImGuiCol_ScrollbarGrabActive] = grey(s.active.fill);
    c[ImGuiCol_CheckMark] = grey(s.selection_stroke.grey);
    c[ImGuiCol_SliderGrab] = grey(s.active.border.grey);
    c[ImGuiCol_SliderGrabActive] = grey(s.selection_stroke.grey);
    c[ImGuiCol_Separator] = grey(s.window_stroke.grey);
    c[ImGuiCol_SeparatorHovered] = grey(s.hovered.border.grey);
    c[ImGuiCol_SeparatorActive] = grey(s.active.border.grey);
    c[ImGuiCol_ResizeGrip] = grey(s.inactive.fill);
    c[ImGuiCol_ResizeGripHovered] = grey(s.hovered.fill);
    c[ImGuiCol_ResizeGripActive] = grey(s.active.fill);
    c[ImGuiCol_Tab] = grey(s.inactive.fill);
    c[ImGuiCol_TabHovered] = grey(s.hovered.fill);
    c[ImGuiCol_TabActive] = grey(s.selection_fill);
    c[ImGuiCol_TextSelectedBg] = grey(s.selection_fill);
    // Black at 110 / 255, about 43% opacity: windows behind a modal darken but stay visible.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 110.0f / 255.0f);
}

}  // namespace qv::ui::shell
