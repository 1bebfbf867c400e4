/*
 * Gathers the heading, error text and driver page from the FTDI backend into one notice for
 * display.
 */
#include "app/view/ftdi_driver_notice.h"

namespace qv::app::view {

FtdiDriverNotice ftdi_driver_notice(const backends::ftdi_mpsse::FtdiDriverError& error) {
    namespace ftdi = backends::ftdi_mpsse;
    return {ftdi::ftdi_driver_notice_heading(error), ftdi::ftdi_driver_error_text(error), ftdi::kFtdiDriverPage};
}

}  // namespace qv::app::view
