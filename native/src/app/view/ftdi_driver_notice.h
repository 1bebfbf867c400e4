#pragma once
// The warning the adapter panels show when an FTDI cable is present but its D2XX driver cannot
// be used: the heading (English, shown through translate), the driver error and FTDI's page.

#include "backends/ftdi_mpsse/ftdi_driver.h"

#include <string>
#include <string_view>

namespace qv::app::view {

struct FtdiDriverNotice {
    std::string heading;
    std::string text;
    std::string_view driver_page;
    bool operator==(const FtdiDriverNotice&) const = default;
};

FtdiDriverNotice ftdi_driver_notice(const backends::ftdi_mpsse::FtdiDriverError& error);

}  // namespace qv::app::view
