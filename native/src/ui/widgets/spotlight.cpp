/*
 * Outlines the rings computed for the target at ImGui's current time; they are worked out afresh
 * on each call, so the pulse advances only while frames are drawn.
 */
#include "ui/widgets/spotlight.h"

#include "app/view/spotlight_rings.h"

#include <imgui.h>

namespace qv::ui::widgets {

void paint_setup_guide_spotlight(const app::Rect& target) {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    for (const auto& ring : app::view::spotlight_rings(target, ImGui::GetTime())) {
        draw->AddRect(ImVec2(ring.rect.min_x, ring.rect.min_y), ImVec2(ring.rect.max_x, ring.rect.max_y),
                      IM_COL32(ring.red, ring.green, ring.blue, ring.alpha), ring.rounding, 0, ring.thickness);
    }
}

}  // namespace qv::ui::widgets
