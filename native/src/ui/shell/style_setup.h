#pragma once
// The dark theme with the application's grey palette, spacing and rounding.

#include <imgui.h>

namespace qv::ui::shell {

ImVec4 grey(unsigned char level, float alpha = 1.0f);
ImU32 grey_u32(unsigned char level);
ImU32 rgb_u32(unsigned char r, unsigned char g, unsigned char b);
void apply_app_style(ImGuiStyle& style);

}  // namespace qv::ui::shell