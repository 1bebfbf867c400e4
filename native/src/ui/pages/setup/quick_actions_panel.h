#pragma once
// The button row of a setup step: the button that does the step.

#include "app/main_app.h"

namespace qv::ui::pages::setup {

void quick_actions_panel(int step, app::MainApp& app, bool busy);

}  // namespace qv::ui::pages::setup
