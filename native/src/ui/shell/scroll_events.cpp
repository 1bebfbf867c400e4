/*
 * Notes each wheel event with the modifier keys down at that moment, then passes it straight on to
 * the earlier callback, so ImGui still gets its sum.
 */
#include "ui/shell/scroll_events.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <vector>

namespace qv::ui::shell {
namespace {

GLFWscrollfun previous_callback = nullptr;
std::vector<ScrollEvent> events;

bool either_key_held(GLFWwindow* window, int left, int right) {
    return glfwGetKey(window, left) == GLFW_PRESS || glfwGetKey(window, right) == GLFW_PRESS;
}

void record_scroll(GLFWwindow* window, double dx, double dy) {
    events.push_back({static_cast<float>(dx), static_cast<float>(dy),
                      either_key_held(window, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL),
                      either_key_held(window, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT),
                      either_key_held(window, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)});
    if (previous_callback) previous_callback(window, dx, dy);
}

}  // namespace

void install_scroll_recorder(GLFWwindow* window) { previous_callback = glfwSetScrollCallback(window, record_scroll); }

// The span views the vector itself: another wheel event or clear_scroll_events can leave it
// dangling, so use it within the frame and before events are polled again.
std::span<const ScrollEvent> frame_scroll_events() { return events; }

void clear_scroll_events() { events.clear(); }

}  // namespace qv::ui::shell
