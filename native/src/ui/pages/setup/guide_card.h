#pragma once
// The floating getting-started card under the control of the user's next step, and the pulsing
// rings around that control.

#include "app/frame/frame_context.h"
#include "app/onboarding/onboarding_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::setup {

void guide_card(app::OnboardingController& onboarding, app::FrameContext& ctx, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::setup
