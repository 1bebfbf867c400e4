#pragma once
// Which of the queued key and character events a frame may take. ImGui 1.86 reads keys as
// "held now": a key pressed and released between two frames is never seen, and characters typed
// after Enter land in the same frame as the Enter, so the command line takes them before it
// sees the Enter and joins the next command to this one. So a key that types no character (Enter,
// arrows, modifiers, shortcuts) is seen down in a frame of its own before anything after it;
// keys that type a character pass freely, as ImGui reads their characters, not the keys.

#include <cstddef>
#include <span>

namespace qv::app::view {

enum class KeyAction { Press, Repeat, Release };

struct QueuedInput {
    bool is_char = false;
    int key = 0;  // keys only
    KeyAction action = KeyAction::Press;
};

// How many events from the front of `queue` the next frame takes: everything up to and
// including the first press of a key that types no character (a press followed at once by a
// character types it). Nothing after that press goes in the same frame, its release included.
std::size_t inputs_for_frame(std::span<const QueuedInput> queue);

}  // namespace qv::app::view
