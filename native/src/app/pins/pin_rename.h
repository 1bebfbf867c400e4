#pragma once
// What the "Rename pin" window's answer does to the window's state.

#include <cstddef>
#include <cstdint>

namespace qv::app {

class MainApp;
struct RenamePinRequest;

enum class RenameAnswer : std::uint8_t { Submit, Cancel, StillOpen };

// The frame's answer from its two flags: Apply (or Enter, or "Use original") wins over Cancel
// (or Escape) when both were set in one frame.
RenameAnswer rename_answer(bool submit, bool cancel);

// Where the dialog's "Cancel" and "Apply" go in a row laid out from its right edge: Apply against
// the edge, Cancel `spacing` to its left, neither left of `row_start` (after "Use original").
struct RenameButtonsX {
    float cancel = 0.0f;
    float apply = 0.0f;
};
RenameButtonsX rename_buttons_x(float row_start, float right_edge, float cancel_width, float apply_width, float spacing);

// Submit applies the text to the pin and makes it the only selected pin (logging the new name
// and dropping the waveform's validation when it changed); Cancel drops the request; StillOpen
// keeps it with the edited text.
void answer_pin_rename(MainApp& app, RenamePinRequest request, RenameAnswer answer);

}  // namespace qv::app
