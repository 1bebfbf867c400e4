#pragma once
// The device details grid: identity, registers, IDCODE and the BSDL / hardware check of the
// selected device model.

#include "app/view/device_manager.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::devices {

// The rows, into the two-column table the page opened.
void device_details_panel(bool chinese, const model::JtagDevice& device, const app::view::DeviceCheck& check,
                          const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::devices
