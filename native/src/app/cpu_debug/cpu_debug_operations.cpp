/*
 * Decides from the application's state whether a debug port read may start, then takes the cable
 * lease and hands it to the controller with the cable name. Refusals come back as text and leave
 * the lease untaken.
 */
#include "app/cpu_debug/cpu_debug_operations.h"

#include "app/adapters/busy_operations.h"
#include "app/main_app.h"
#include "board/de1_preflight.h"

namespace qv::app {

std::optional<std::string> hps_chain_cable(const MainApp& app) {
    const auto& chain = app.adapters.chain_report;
    if (!chain || !board::is_de1_soc_chain(*chain) || !chain->cable) return std::nullopt;
    return chain->cable;
}

std::optional<std::string_view> check_hps_debug_read_allowed(const MainApp& app) {
    // The order sets which reason is reported when several apply; a running read is named before
    // the more general busy cable.
    if (app.cpu_debug().state().read) return "A read is already running.";
    if (busy_operations_mask(app).cable_busy()) return "The JTAG cable is busy with a capture or chain scan.";
    if (!hps_chain_cable(app)) return "Scan the JTAG chain on the Device tab first; it must show the DE1-SoC HPS.";
    return std::nullopt;
}

Status<std::string_view> start_hps_debug_read(MainApp& app) {
    if (auto refused = check_hps_debug_read_allowed(app)) return err(*refused);
    // Taking the lease can still fail after the check has passed, so its result is tested too.
    auto lease = app.adapters.cable_lease.take(backends::CableHolder::HpsRelay);
    if (!lease) return err(std::string_view("The JTAG cable is busy with a capture or chain scan."));
    // The name has a value here, because the check refuses when there is none.
    app.cpu_debug().start_read(*hps_chain_cable(app), std::move(*lease));
    return ok_unit();
}

}  // namespace qv::app
