#pragma once
// The "Bus View" submenu: "New Bus…" and, when the selected device has Buses, "Edit Bus" with
// one entry per Bus. Drawn inside an open menu or popup.

#include "app/pins/pins_controller.h"
#include "model/jtag_device.h"

namespace qv::ui::pages::pins {

// `device`: the selected device; `enabled`: the Bus menu's gate (app/pins/bus_editor_frame.h).
void bus_view_menu_entry(app::PinsController& pins, const model::JtagDevice& device, bool enabled);

}  // namespace qv::ui::pages::pins
