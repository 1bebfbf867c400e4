// Whether a read of the DE1-SoC HPS debug port may start, and starting it: the rules read the
// chain identification and the cable's lease.
#include "app/cpu_debug/cpu_debug_controller.h"

#include "board/de1_preflight.h"

namespace qv::app {

std::optional<std::string> CpuDebugController::hps_chain_cable() const {
    const auto& chain = adapters_.state().chain_report;
    if (!chain || !board::is_de1_soc_chain(*chain) || !chain->cable) return std::nullopt;
    return chain->cable;
}

std::optional<std::string_view> CpuDebugController::check_read_allowed() const {
    if (state_.read) return "A read is already running.";
    // Busy is read from the lease: a capture, a chain read or a CPU job holds it while it runs.
    if (adapters_.cable_holder()) return "The JTAG cable is busy with a capture or chain scan.";
    if (!hps_chain_cable()) return "Scan the JTAG chain on the Device tab first; it must show the DE1-SoC HPS.";
    // The relay reaches the debug port through quartus_stp, which knows only its own cables.
    const auto& connected = adapters_.state().connected_adapter;
    if (connected && connected->kind != backends::AdapterKind::UsbBlaster)
        return "The HPS debug port is read through Quartus: connect the board's USB-Blaster II and scan the chain again.";
    return std::nullopt;
}

Status<std::string_view> CpuDebugController::start_hps_read() {
    if (auto refused = check_read_allowed()) return err(*refused);
    auto lease = adapters_.take_cable(backends::CableHolder::HpsRelay);
    if (!lease) return err(std::string_view("The JTAG cable is busy with a capture or chain scan."));
    start_read(*hps_chain_cable(), std::move(*lease));
    return ok_unit();
}

}  // namespace qv::app
