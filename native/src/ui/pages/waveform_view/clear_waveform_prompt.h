#pragma once
// The clear-all prompt of the main waveform: a window asking to confirm, drawn every frame while
// the prompt is open; the answer goes back to the application ("Clear all" clears in the same
// frame).

#include "app/capture/clear_waveform.h"

namespace qv::ui::pages::waveform_view {

// Draws the window; returns the button pressed (the title bar's close counts as Cancel).
app::ClearPromptChoice clear_waveform_prompt();

}  // namespace qv::ui::pages::waveform_view
