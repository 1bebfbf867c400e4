#pragma once
// The setup guide: four numbered steps from a cable to a capture, the current one marked, each
// with the button that does it, and a way in without a board.

#include "app/adapters/adapters_controller.h"
#include "app/adapters/busy_operations.h"
#include "app/menu/menu_actions.h"
#include "app/onboarding/onboarding_controller.h"
#include "ui/shell/font_setup.h"

#include <functional>

namespace qv::ui::pages::setup {

// Drawn in the central page's own scroll area while the start-up device shows no samples. The
// steps' buttons run through `menu`; Load .QM calls `load_recording`, which asks about a changed
// pin layout first.
void setup_guide_page(app::MenuActions& menu, const app::AdaptersController& adapters, app::OnboardingController& onboarding,
                      app::BusyOperations busy, const std::function<void()>& load_recording, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::setup
