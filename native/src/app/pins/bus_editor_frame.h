#pragma once
// The bus editor window's part of the frame on MainApp: what the window is drawn against, and
// applying its result after it was drawn (Bus list change and activity-log line).

#include "app/pins/bus_editor.h"
#include "model/jtag_device.h"

namespace qv::app {

class MainApp;

// A copy of the device the edited Bus belongs to; a device without pins when it is not loaded.
model::JtagDevice bus_editor_device(const MainApp& app);

// The Bus menu works only while no recording is being saved or loaded.
bool bus_menu_enabled(const MainApp& app);

// After the window: keeps the window's own open flag; on an action or a close request resets
// the editor, then applies the action to the Bus list and logs it.
void finish_bus_editor_frame(MainApp& app, bool window_open, const BusEditorAction& action, bool close_request);

}  // namespace qv::app
