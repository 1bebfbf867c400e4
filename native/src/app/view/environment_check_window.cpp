/*
 * Derives the window's three flags from two inputs and supplies a fixed link table, keeping no
 * changing state.
 */
#include "app/view/environment_check_window.h"

namespace qv::app::view {

EnvironmentWindowFace environment_window_face(bool busy, bool check_running) {
    return {busy, check_running, !busy && !check_running};
}

const std::array<DriverLink, 3>& driver_links() {
    // Static storage keeps the returned reference valid after the call; the array's size is part
    // of the return type, so another link changes both.
    static const std::array<DriverLink, 3> links{{
        {"FTDI official drivers", "https://ftdichip.com/drivers/d2xx-drivers/"},
        {"Altera cable driver installation guide",
         "https://www.intel.com/content/www/us/en/support/programmable/support-resources/download/"
         "dri-index.html"},
        {"Altera drivers and Quartus Programmer",
         "https://www.intel.com/content/www/us/en/software-kit/849769/"
         "intel-quartus-prime-standard-edition-design-software-version-25-1-for-windows.html"},
    }};
    return links;
}

}  // namespace qv::app::view
