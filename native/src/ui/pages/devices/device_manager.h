#pragma once
// The JTAG device manager: its toolbar row (Scan Chain, Export Diagnostics) and the rows of the
// chain grid.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::devices {

void jtag_device_manager(app::MainApp& app, const shell::UiFonts& fonts);
// The header and one row per TAP, into the four-column table the page opened.
void idcode_device_table(const backends::ChainScanReport& report, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::devices
