// Apply TCK: a new clock for the connected FTDI-family adapter between captures.
#include "app/capture/capture_controller.h"

#include "app/view/capture_settings.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"

#include <algorithm>

namespace qv::app {

std::optional<std::string> CaptureController::connected_tck_mhz() const {
    if (const backends::JtagBackend* link = adapters_.link()) {
        if (const auto hz = link->tck_hz()) return backends::ftdi_mpsse::format_mhz(*hz);
        return std::nullopt;
    }
    // A running FTDI capture holds the link; its session names the clock it scans at.
    if (state_.scan_session && !state_.scan_session->description.tck_mhz.empty()) return state_.scan_session->description.tck_mhz;
    return std::nullopt;
}

bool CaptureController::tck_apply_enabled() const {
    const bool link_sets_tck = adapters_.link() && adapters_.link()->tck_hz().has_value();
    // Whether a file job runs does not matter here: only the capture's own flags are read.
    const BusyOperations busy = this->busy(false);
    return view::apply_tck_enabled(link_sets_tck, busy.capture_running || busy.scan_backend_active);
}

void CaptureController::apply_tck() {
    if (!tck_apply_enabled()) return;
    const std::uint32_t requested = std::clamp(state_.settings.tck_hz, view::TCK_MIN_HZ, view::TCK_MAX_HZ);
    const auto applied = adapters_.link()->set_tck(requested);
    if (!applied) {
        services_.log(LogLevel::Error, "Unable to set TCK speed");
        return;
    }
    adapters_.set_actual_tck_hz(*applied);
    services_.log(LogLevel::Success, view::tck_applied_log_line(*applied));
}

}  // namespace qv::app
