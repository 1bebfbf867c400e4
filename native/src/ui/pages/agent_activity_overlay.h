#pragma once
// The fading list of what agents recently made the application do, in the free room of the
// top toolbar and the tab row, clear of controls, popups and tooltips.

#include "app/agent/agent_controller.h"
#include "app/window/layout_rects.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages {

// Draws on the foreground layer; takes no input and changes nothing. True while a row is due.
// `layout` holds the rectangles of the controls drawn this frame.
bool draw_agent_activity_overlay(const app::AgentController& agent, const app::LayoutRects& layout, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages
