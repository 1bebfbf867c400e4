#pragma once
// Key, character and mouse button events held back from ImGui and handed to it a frame's share
// at a time (app/view/key_event_pacing.h), so a quick key press is seen, a command line's Enter
// is not merged with what is typed after it, and keys typed right after a click reach the field
// the click activated.

struct GLFWwindow;

namespace qv::ui::shell {

// Chains to the callbacks installed before (ImGui's backend).
void install_key_queue(GLFWwindow* window);
// Hands the next frame's share to ImGui; called before ImGui::NewFrame.
void deliver_frame_keys();
// Events still wait: the next frame should come at once.
bool keys_waiting();

}  // namespace qv::ui::shell
