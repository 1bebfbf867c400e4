#pragma once
// The Pins drawer "native-pin-manager": its header, the switch between the waveform's pins and
// all pins, and the lanes list or the pin table. The lists report what the user did; the
// drawer applies the reports after drawing them.

#include "app/frame/frame_context.h"
#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::pins {

// Draws the drawer's contents into the current window (the panel the main window placed).
void pin_manager_drawer(app::MainApp& app, app::FrameContext& ctx, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
