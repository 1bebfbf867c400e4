#pragma once
// The capture status row at the bottom of the main window: the capture state with its dot and
// detail, then from the right edge the log toggle, the statistics line and the Capture Quality
// menu.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::waveform_view {

// The whole row at the cursor: state, separator, then capture_status_bar.
void capture_state_label(app::MainApp& app, const shell::UiFonts& fonts);

// The right-aligned part of the row; the log toggle opens and closes the log drawer.
void capture_status_bar(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
