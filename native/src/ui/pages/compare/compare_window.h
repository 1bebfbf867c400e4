#pragma once
// The Waveform Compare window: a header, the alignment row and its status, and the two panes,
// each with its load row and its waveform drawn by the same view as the main tab's.

#include "app/frame/frame_context.h"
#include "app/compare/compare_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::compare {

// Shown while the package is installed and the window is open; its close button closes it.
void compare_window(app::CompareController& controller, app::FrameContext& ctx, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::compare
