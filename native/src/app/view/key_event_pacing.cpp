#include "app/view/key_event_pacing.h"

namespace qv::app::view {

std::size_t inputs_for_frame(std::span<const QueuedInput> queue) {
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const QueuedInput& input = queue[i];
        if (input.is_char || input.action == KeyAction::Release) continue;
        const bool types_a_character = i + 1 < queue.size() && queue[i + 1].is_char;
        if (!types_a_character) return i + 1;  // seen down alone; what follows waits a frame
    }
    return queue.size();
}

}  // namespace qv::app::view
