#pragma once
// The expanded system log: its titles and the newest rows of the activity log.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::log {

// Draws the expanded part under the status row.
void system_log_body(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::log
