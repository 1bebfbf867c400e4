#pragma once
// The body of the Settings window's "JTAG capture" section: six labelled rows of a two-column
// table the window has begun.

#include "app/capture/capture_controller.h"

#include <imgui.h>

namespace qv::ui::pages::settings {

void capture_settings_section(app::CaptureController& capture, ImU32 note_colour);

// The width the label column needs, at least the 200 points the layout asks for.
float capture_settings_label_width();

}  // namespace qv::ui::pages::settings
