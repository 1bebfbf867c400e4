#pragma once
// The New/Edit Bus window: drawn each frame while the editor is open, against the device its
// Bus belongs to; its result (save, delete, cancel) is applied after the window.

#include "app/pins/pins_controller.h"
#include "model/jtag_device.h"
#include "ui/shell/font_setup.h"

#include <span>

namespace qv::ui::pages::pins {

// `devices`: the loaded devices, among them the one the edited Bus belongs to.
void bus_editor_window(app::PinsController& pins, std::span<const model::JtagDevice> devices, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
