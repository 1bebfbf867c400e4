// Apply TCK: a new clock for the connected FTDI-family adapter between captures.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"

#include "app/adapters/adapter_operations.h"
#include "app/view/capture_settings.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"

#include <algorithm>

namespace qv::app {

std::optional<std::string> connected_tck_mhz(const MainApp& app) {
    if (app.adapters.link) {
        if (const auto hz = app.adapters.link->tck_hz()) return backends::ftdi_mpsse::format_mhz(*hz);
        return std::nullopt;
    }
    // A running FTDI capture holds the link; its session names the clock it scans at.
    if (app.capture.scan_session && !app.capture.scan_session->description.tck_mhz.empty())
        return app.capture.scan_session->description.tck_mhz;
    return std::nullopt;
}

bool tck_apply_enabled(const MainApp& app) {
    const bool link_sets_tck = app.adapters.link && app.adapters.link->tck_hz().has_value();
    const BusyOperations busy = busy_operations_mask(app);
    return view::apply_tck_enabled(link_sets_tck, busy.capture_running || busy.scan_backend_active);
}

void apply_tck(MainApp& app) {
    if (!tck_apply_enabled(app)) return;
    const std::uint32_t requested = std::clamp(app.capture.tck_hz, view::TCK_MIN_HZ, view::TCK_MAX_HZ);
    const auto applied = app.adapters.link->set_tck(requested);
    if (!applied) {
        app.services().log(LogLevel::Error, "Unable to set TCK speed");
        return;
    }
    app.adapters.actual_tck_hz = *applied;
    app.services().log(LogLevel::Success, view::tck_applied_log_line(*applied));
}

}  // namespace qv::app
