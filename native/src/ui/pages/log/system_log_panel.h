#pragma once
// The expanded system log: its titles and the newest rows of the activity log.

#include "app/cpu/cpu_controller.h"
#include "app/shared_services.h"
#include "app/window/window_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::log {

// Draws the expanded part under the status row.
// `cpu`: the CPU package, whose engineering JTAG trace shows here while it holds steps; `window`:
// the line the status message led to, marked and scrolled into view.
void system_log_body(const app::SharedServices& services, const app::CpuController& cpu, const app::CpuPackageContext& context,
                     app::WindowController& window, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::log
