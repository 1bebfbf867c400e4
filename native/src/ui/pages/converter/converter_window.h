#pragma once
// The Waveform Converter window: offline file conversion, and the current view's export.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::converter {

void converter_window(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::converter
