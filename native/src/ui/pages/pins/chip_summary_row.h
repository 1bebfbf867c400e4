#pragma once
// The Chip page's first row: device name, package counts, capture state and the instruction.

#include "app/main_app.h"
#include "app/pins/chip_layout.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::pins {

void chip_summary_panel(const app::MainApp& app, const model::JtagDevice& device, const app::ChipCounts& counts,
                        const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
