/*
 * Counts how many events at the front of the queue a frame may take and leaves the queue itself
 * unchanged; while settling the count can be zero.
 */
#include "app/view/key_event_pacing.h"

namespace qv::app::view {

FrameShare inputs_for_frame(std::span<const QueuedInput> queue, bool settling) {
    if (settling) {
        std::size_t releases = 0;
        while (releases < queue.size() && !queue[releases].is_char && queue[releases].action == KeyAction::Release) ++releases;
        return {releases, false};
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const QueuedInput& input = queue[i];
        if (input.is_char || input.modifier || input.action == KeyAction::Release) continue;
        if (input.mouse_button) {
            if (input.action == KeyAction::Press) return {i + 1, false};  // what the click starts waits a frame
            continue;
        }
        // For a press, its character, then Enter, the first press is passed over and Enter at
        // index 2 gives a count of 3.
        const bool types_a_character = i + 1 < queue.size() && queue[i + 1].is_char;
        if (!types_a_character) return {i + 1, true};  // seen down alone; what follows waits
    }
    return {queue.size(), false};
}

}  // namespace qv::app::view
