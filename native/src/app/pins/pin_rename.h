#pragma once
// The "Rename pin" window's rules: its answer from the frame's flags and its buttons' places.

#include <cstddef>
#include <cstdint>

namespace qv::app {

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

}  // namespace qv::app
