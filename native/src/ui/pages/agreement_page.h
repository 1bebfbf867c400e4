#pragma once
// The first-run agreement page: the only thing a frame shows until the user accepts.

#include "app/frame/frame_context.h"
#include "app/onboarding/onboarding_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages {

// "I Agree and Continue" is handed to the controller as a request; the frame carries it out.
void draw_agreement_page(app::OnboardingController& onboarding, bool chinese, app::FrameContext& ctx, app::AgreementColumn column,
                         const shell::UiFonts& fonts);

}  // namespace qv::ui::pages
