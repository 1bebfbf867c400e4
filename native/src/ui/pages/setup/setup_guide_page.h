#pragma once
// The setup guide: four numbered steps from a cable to a capture, the current one marked, each
// with the button that does it, and a way in without a board.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::setup {

// Drawn in the central page's own scroll area while the start-up device shows no samples.
void setup_guide_page(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::setup
