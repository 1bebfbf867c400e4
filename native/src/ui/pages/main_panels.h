#pragma once
// The skeleton of the main window: top toolbar, system log, activity bar, Details drawer or
// strip, and the Pins drawer handle.

#include "app/frame/frame_context.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages {

// Lays out the panels of the skeleton and records their layout rectangles.
void draw_main_window_panels(app::PanelSources& app, app::FrameContext& ctx, const shell::UiFonts& fonts);
void draw_pins_drawer_handle(app::PanelSources& app, app::Rect handle, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages
