// Apply TCK: a new clock for the connected FTDI-family adapter between captures.
#include "app/main_app.h"

#include "app/view/capture_settings.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"

#include <algorithm>

namespace qv::app {

std::optional<std::string> MainApp::connected_tck_mhz() const {
    if (adapters.link) {
        if (const auto hz = adapters.link->tck_hz()) return backends::ftdi_mpsse::format_mhz(*hz);
        return std::nullopt;
    }
    // A running FTDI capture holds the link; its session names the clock it scans at.
    if (capture.scan_session && !capture.scan_session->description.tck_mhz.empty())
        return capture.scan_session->description.tck_mhz;
    return std::nullopt;
}

bool MainApp::tck_apply_enabled() const {
    const bool link_sets_tck = adapters.link && adapters.link->tck_hz().has_value();
    const BusyOperations busy = busy_operations_mask(*this);
    return view::apply_tck_enabled(link_sets_tck, busy.capture_running || busy.scan_backend_active);
}

void MainApp::apply_tck() {
    if (!tck_apply_enabled()) return;
    const std::uint32_t requested = std::clamp(capture.tck_hz, view::TCK_MIN_HZ, view::TCK_MAX_HZ);
    const auto applied = adapters.link->set_tck(requested);
    if (!applied) {
        log(LogLevel::Error, "Unable to set TCK speed");
        return;
    }
    log(LogLevel::Success, view::tck_applied_log_line(*applied));
}

}  // namespace qv::app
