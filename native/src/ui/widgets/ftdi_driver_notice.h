#pragma once
// The warning block shown when an FTDI cable is present but its D2XX driver cannot be used:
// an amber heading, the driver error and a link to FTDI's driver page.

#include "backends/ftdi_mpsse/ftdi_driver.h"

namespace qv::ui::widgets {

void ftdi_driver_notice(const backends::ftdi_mpsse::FtdiDriverError& error);

}  // namespace qv::ui::widgets
