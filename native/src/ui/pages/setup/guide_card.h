#pragma once
// The getting-started card, docked at the top of the central page under the tab row so that it
// covers no control, and the pulsing rings around the control of the user's next step.

#include "app/frame/frame_context.h"
#include "app/onboarding/onboarding_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::setup {

// Draws the card at the cursor across the page's width, and moves the cursor below it.
void docked_guide_card(app::OnboardingController& onboarding, app::FrameContext& ctx, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::setup
