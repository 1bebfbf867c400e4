#pragma once
// The pulsing double ring around the control a guide points at (the setup guide, the interface
// tour), on the foreground layer above every window.

#include "app/window/layout_rects.h"

namespace qv::ui::widgets {

void paint_setup_guide_spotlight(const app::Rect& target);

}  // namespace qv::ui::widgets
