/*
 * Runs one complete debug port read, from finding quartus_stp to closing the relay, and wraps it
 * as a thread body. Each step needs the one before it, and the first failure becomes the error
 * text. Registers are read only after the script's ready line has named the expected port.
 */
#include "board/hps/hps_debug_read.h"

#include "backends/tool_session/tool_location.h"
#include "board/hps/quartus_relay.h"
#include "board/hps/relay_script.h"
#include "platform/thread_name.h"

namespace qv::board::hps {
namespace {

Result<HpsDebugPortSnapshot, std::string> read_over(QuartusRelay& relay) {
    auto ready = relay.read_reply(kRelayReadyWait);
    if (!ready) return err(std::move(ready.error()));
    constexpr std::string_view kReady = "QM_DAP_READY=";
    // Any other first line is a refusal or a stray marker; "QM_DAP_ERROR=chain_not_de1" becomes
    // "The Quartus relay stopped: chain_not_de1".
    if (ready->rfind(kReady, 0) != 0) return err(check_relay_reply(*ready));
    const std::string opened = ready->substr(kReady.size());
    if (opened != "4BA00477") return err("The relay opened " + opened + ", not the DE1 HPS debug port");
    auto snapshot = read_dap_snapshot(relay);
    if (!snapshot) return err(dap_error_text(snapshot.error()));
    return *snapshot;
}

}  // namespace

HpsReadResult read_hps_debug_port(const std::optional<std::string>& cable) {
    auto quartus_stp = backends::tool_session::find_quartus_bin("quartus_stp");
    if (!quartus_stp) return err(std::move(quartus_stp.error()));
    auto script = hps_relay_script(cable);
    if (!script) return err(std::move(script.error()));
    auto relay = QuartusRelay::start(*quartus_stp, *script);
    if (!relay) return err(std::move(relay.error()));
    // Held in a variable so that the relay is closed after a failed read as well as a good one.
    HpsReadResult result = read_over(**relay);
    (*relay)->close();
    return result;
}

void hps_debug_read_job(std::optional<std::string> cable, backends::CableLeaseToken lease,
                        platform::OneshotSender<HpsReadResult> result) {
    platform::name_current_thread("quellmar-hps-dp");
    HpsReadResult read = read_hps_debug_port(cable);
    // The read has already closed its relay by now, so the cable is handed on only after the child
    // has been ended.
    lease.give_back();
    result.send(std::move(read));
}

}  // namespace qv::board::hps
