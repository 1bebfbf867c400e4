#pragma once
// The Details drawer's body: the section tabs with the close button, and the page of the
// selected section (Capture, Connection, Pin or Agent).

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::details {

// Draws the header, a separator and the scrolled page; sets `close_requested` when the close
// button was clicked (the caller closes the drawer after drawing).
void details_drawer_frame(app::MainApp& app, bool& close_requested, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::details
