#pragma once
// The warning block shown when an FTDI cable is present but its D2XX driver cannot be used:
// an amber heading, the driver error and a link to FTDI's driver page.

#include "app/view/ftdi_driver_notice.h"

namespace qv::ui::widgets {

void ftdi_driver_notice(const app::view::FtdiDriverNotice& notice);

}  // namespace qv::ui::widgets
