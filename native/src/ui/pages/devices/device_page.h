#pragma once
// The Device page of the central area: the device manager's toolbar, the device details, and
// the chain grid once a chain has been read.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::devices {

void device_page(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::devices
