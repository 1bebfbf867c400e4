/*
 * Puts key, character and mouse button events into one queue, so their order across the three
 * kinds is kept, and replays them from the front to the callbacks that were installed earlier. For
 * each frame the pacing rule gets the whole queue and the settling flag, and answers how many
 * events may go and whether a key went down, which becomes the flag for the following frame.
 */
#include "ui/shell/key_events.h"

#include "app/view/key_event_pacing.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <deque>
#include <vector>

namespace qv::ui::shell {
namespace {

struct HeldEvent {
    app::view::QueuedInput input;
    GLFWwindow* window = nullptr;
    int scancode = 0;
    int mods = 0;
    unsigned int code_point = 0;
};

GLFWkeyfun previous_key = nullptr;
GLFWcharfun previous_char = nullptr;
GLFWmousebuttonfun previous_mouse_button = nullptr;
std::deque<HeldEvent> held;

app::view::KeyAction action_of(int action) {
    if (action == GLFW_RELEASE) return app::view::KeyAction::Release;
    return action == GLFW_REPEAT ? app::view::KeyAction::Repeat : app::view::KeyAction::Press;
}

int glfw_action(app::view::KeyAction action) {
    switch (action) {
        case app::view::KeyAction::Press: return GLFW_PRESS;
        case app::view::KeyAction::Repeat: return GLFW_REPEAT;
        case app::view::KeyAction::Release: return GLFW_RELEASE;
    }
    return GLFW_RELEASE;
}

bool settling = false;  // the frame after a key that types nothing went down

// Relies on GLFW numbering the eight left and right modifiers in one run, 340 to 347; Caps Lock is
// 280 and needs its own test.
bool is_modifier(int key) {
    return (key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER) || key == GLFW_KEY_CAPS_LOCK;
}

void hold_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
    held.push_back({{false, is_modifier(key), key, action_of(action)}, window, scancode, mods, 0});
}

void hold_mouse_button(GLFWwindow* window, int button, int action, int mods) {
    app::view::QueuedInput input{false, false, button, action_of(action), true};
    held.push_back({input, window, 0, mods, 0});
}

void hold_char(GLFWwindow* window, unsigned int code_point) {
    held.push_back({{true, false, 0, app::view::KeyAction::Press}, window, 0, 0, code_point});
}

}  // namespace

// Call once: a second call would store hold_key as its own predecessor, and delivered keys would
// go back into the queue instead of on to ImGui.
void install_key_queue(GLFWwindow* window) {
    previous_key = glfwSetKeyCallback(window, hold_key);
    previous_char = glfwSetCharCallback(window, hold_char);
    previous_mouse_button = glfwSetMouseButtonCallback(window, hold_mouse_button);
}

void deliver_frame_keys() {
    if (held.empty()) {
        settling = false;
        return;
    }
    std::vector<app::view::QueuedInput> inputs;
    inputs.reserve(held.size());
    for (const auto& event : held) inputs.push_back(event.input);
    const auto share = app::view::inputs_for_frame(inputs, settling);
    settling = share.key_went_down;
    // With five events held and a count of two, the first two go out and three wait for later
    // frames; the count must not exceed the queue's length, as front() needs an element.
    for (std::size_t i = 0; i < share.count; ++i) {
        const HeldEvent event = held.front();
        held.pop_front();
        if (event.input.is_char) {
            if (previous_char) previous_char(event.window, event.code_point);
        } else if (event.input.mouse_button) {
            if (previous_mouse_button)
                previous_mouse_button(event.window, event.input.key, glfw_action(event.input.action), event.mods);
        } else if (previous_key) {
            previous_key(event.window, event.input.key, event.scancode, glfw_action(event.input.action), event.mods);
        }
    }
}

bool keys_waiting() { return !held.empty(); }

}  // namespace qv::ui::shell
