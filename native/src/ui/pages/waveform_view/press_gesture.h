#pragma once
// What the primary button did on the item ImGui submitted last, in the terms the waveform view
// uses: a click is a release without a drag, and a drag starts once the pointer moves past the
// drag threshold while the button is held. The drag is remembered in the window's storage under
// the item's id.

#include <imgui.h>

namespace qv::ui::pages::waveform_view {

struct PressGesture {
    bool clicked = false;       // released on the item without having dragged
    bool drag_started = false;  // moved past the threshold this frame
    bool dragging = false;      // held and dragged (including the frame it started)
    bool drag_stopped = false;  // released this frame after a drag
};

// released_on_item: what the item's button returned this frame.
PressGesture press_gesture(ImGuiID item_id, bool released_on_item);

}  // namespace qv::ui::pages::waveform_view
