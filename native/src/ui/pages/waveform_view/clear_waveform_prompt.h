#pragma once
// The clear-all prompt of the main waveform: a window asking to confirm, shown every frame
// while the capture state's prompt flag is set.

#include "app/main_app.h"

namespace qv::ui::pages::waveform_view {

enum class ClearPromptChoice : std::uint8_t { None = 0, Cancel = 1, ClearAll = 2 };

// Draws the window; returns the button pressed (the title bar's close counts as Cancel).
ClearPromptChoice clear_waveform_prompt();

// The frame loop's part: while the flag is set, draws the prompt and acts on the answer
// ("Clear all" clears in the same frame).
void clear_waveform_prompt_window(app::MainApp& app);

}  // namespace qv::ui::pages::waveform_view
