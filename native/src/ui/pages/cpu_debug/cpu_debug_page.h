#pragma once
// The CPU Debug tab: the DE1-SoC HPS target strip with "Read debug port", and the debug-port
// card with the last read's registers decoded.

#include "app/cpu_debug/cpu_debug_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::cpu_debug {

void cpu_debug_tab(app::CpuDebugController& debug, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::cpu_debug
