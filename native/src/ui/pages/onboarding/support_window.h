#pragma once
// The "First-use & Support" window: demo entry and exit, the compatibility table, advice for the
// recorded error and the support summary preview.

#include "app/onboarding/onboarding_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::onboarding {

void support_window(app::OnboardingController& onboarding, bool chinese, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::onboarding
