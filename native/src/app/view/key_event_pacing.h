#pragma once
// Which of the queued key and character events a frame may take. ImGui 1.86 reads keys as
// "held now": a key pressed and released between two frames is never seen, and characters typed
// after Enter land in the same frame as the Enter and join the next command to this one. So a
// frame takes the events in order up to the first one that would change what it sees of a key it
// already took, and the rest wait for the following frames.

#include <cstddef>
#include <span>

namespace qv::app::view {

enum class KeyAction { Press, Repeat, Release };

struct QueuedInput {
    bool is_char = false;
    int key = 0;  // keys only
    KeyAction action = KeyAction::Press;
};

// How many events from the front of `queue` the next frame takes. A press ends the frame's share
// at the next key event; a release of a key pressed in the same share waits for the next frame.
std::size_t inputs_for_frame(std::span<const QueuedInput> queue);

}  // namespace qv::app::view
