#pragma once
// Which of the queued key and character events a frame may take. ImGui 1.86 reads keys as
// "held now": a key pressed and released between two frames is never seen, and characters typed
// after Enter land in the same frame as the Enter, so the command line takes them before it
// sees the Enter and joins the next command to this one. So a key that types no character
// (Enter, Tab, arrows, Backspace, a shortcut's letter) is seen down in a frame of its own, and
// the frame after it takes only releases, which gives a text field that the key left (Enter
// leaves the command line) the frame it needs to take the keys back. Keys that type a character
// and the modifiers pass freely: ImGui reads characters, not those keys, and a modifier only has
// to be down with the key it changes.
// A mouse button going down ends its frame's share too: a click that gives a text field the keys
// makes it "just activated" for that frame, and ImGui 1.86 takes the field's characters then but
// not its Enter, so the keys typed after the click (after a slow frame, all at once) wait for the
// next frame.

#include <cstddef>
#include <span>

namespace qv::app::view {

enum class KeyAction { Press, Repeat, Release };

struct QueuedInput {
    bool is_char = false;
    bool modifier = false;  // Shift, Ctrl, Alt, Super
    int key = 0;            // keys: the key; mouse buttons: the button
    KeyAction action = KeyAction::Press;
    bool mouse_button = false;
};

struct FrameShare {
    std::size_t count = 0;       // events from the front of the queue
    bool key_went_down = false;  // it ends with a key that types nothing: the next frame settles
    bool operator==(const FrameShare&) const = default;
};

// The next frame's share: everything up to and including the first press of a key that types
// no character (a press followed at once by a character types it) or of a mouse button. While
// `settling` (the frame after a key press) only the releases at the front go.
FrameShare inputs_for_frame(std::span<const QueuedInput> queue, bool settling);

}  // namespace qv::app::view
