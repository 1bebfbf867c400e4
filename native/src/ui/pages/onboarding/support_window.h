#pragma once
// The "First-use & Support" window: demo entry and exit, the compatibility table, advice for the
// recorded error and the support summary preview.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::onboarding {

void support_window(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::onboarding
