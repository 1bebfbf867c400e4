/*
 * Turns ImGui's per-frame item state into click and drag edges, keeping one flag per item between
 * frames. It reads the last submitted item, so call it right after that item, in the same window
 * each frame.
 */
#include "ui/pages/waveform_view/press_gesture.h"

#include <imgui_internal.h>

namespace qv::ui::pages::waveform_view {

PressGesture press_gesture(ImGuiID item_id, bool released_on_item) {
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    const ImGuiID drag_key = ImHashStr("drag", 0, item_id);
    const bool was_dragging = storage.GetBool(drag_key, false);
    PressGesture g;
    if (ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        const bool past_threshold = was_dragging || ImGui::IsMouseDragging(ImGuiMouseButton_Left);
        g.drag_started = past_threshold && !was_dragging;
        g.dragging = past_threshold;
        if (past_threshold != was_dragging) storage.SetBool(drag_key, past_threshold);
        return g;
    }
    g.drag_stopped = was_dragging && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
    // Uses the flag as it stood before the reset below, so the release that ends a drag doesn't
    // count as a click.
    g.clicked = released_on_item && !was_dragging;
    if (was_dragging) storage.SetBool(drag_key, false);
    return g;
}

}  // namespace qv::ui::pages::waveform_view
