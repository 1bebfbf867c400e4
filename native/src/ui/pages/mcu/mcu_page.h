#pragma once
// The MCU tab: the probe and core-type selectors with Connect…/Disconnect on top, the Target and
// Memory cards below, and the connect confirmation window while it is open.

#include "app/mcu/mcu_debug_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::mcu {

void mcu_tab(app::McuDebugController& mcu, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::mcu
