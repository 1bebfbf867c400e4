#pragma once
// The Waveform Converter window: offline file conversion, and the current view's export.

#include "app/converter/converter_controller.h"
#include "capture/waveform.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::converter {

// current: the main tab's waveform, which the legacy export writes out.
void converter_window(app::ConverterController& converter, const capture::Waveform& current, bool chinese, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::converter
