#pragma once
// Names a drawn widget for the GUI tests (see app/frame/widget_positions.h); free when off.

#include "app/frame/widget_positions.h"

#include <imgui.h>

#include <string_view>

namespace qv::ui::widgets {

inline void name_rect(std::string_view name, ImVec2 min, ImVec2 max) {
    auto& registry = app::widget_positions();
    if (registry.enabled()) registry.note(name, {min.x, min.y, max.x, max.y});
}

// The item ImGui drew last.
inline void name_last_item(std::string_view name) { name_rect(name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

inline void name_value(std::string_view name, double value) {
    auto& registry = app::widget_positions();
    if (registry.enabled()) registry.note_value(name, value);
}

}  // namespace qv::ui::widgets
