#pragma once
// The mouse-wheel events of a frame with the modifiers held at each one. ImGui 1.86 only sums the
// wheel per frame, so Ctrl-wheel zoom and Shift-wheel pan read these instead.

#include <span>

struct GLFWwindow;

namespace qv::ui::shell {

struct ScrollEvent {
    float dx = 0;  // GLFW units: one notch (one line) is 1
    float dy = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// Chains to the callback installed before (ImGui's backend).
void install_scroll_recorder(GLFWwindow* window);
// Events since the last frame ended.
std::span<const ScrollEvent> frame_scroll_events();
// Called after each frame is drawn.
void clear_scroll_events();

}  // namespace qv::ui::shell
