#include "app/view/key_event_pacing.h"

namespace qv::app::view {

std::size_t inputs_for_frame(std::span<const QueuedInput> queue) {
    bool pressed = false;  // a key went down in this share
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const QueuedInput& input = queue[i];
        if (input.is_char) continue;            // characters are queued by ImGui itself
        if (pressed) return i;                  // the press is seen alone before anything follows
        if (input.action != KeyAction::Release) pressed = true;
    }
    return queue.size();
}

}  // namespace qv::app::view
