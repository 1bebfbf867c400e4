#pragma once
// The Chip page: the selected device's package as a ball map or a pin table, with its summary,
// filters, legend and the inspector of the current pin.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::pins {

void chip_package_view(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
