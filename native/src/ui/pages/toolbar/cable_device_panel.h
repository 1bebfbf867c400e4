#pragma once
// The Cable and device popup's content: device combo box, adapter combo box, Refresh and
// Connect/Disconnect, and the FTDI driver notice.

#include "app/main_app.h"

namespace qv::ui::pages::toolbar {

// Draws the panel and acts on it; closes the surrounding popup after Connect or Disconnect.
void cable_and_device_panel(app::MainApp& app);

}  // namespace qv::ui::pages::toolbar
