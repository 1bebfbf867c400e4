/*
 * Carries one board action through under a process-wide lock. run_de1_control takes the lock,
 * refuses when it is held or poisoned, and turns an exception into an error. run_locked checks
 * deadline, adapter, tool and binding, plans the action and notes a new request in the session
 * before its script is written or run. evaluate_de1_evidence then judges the output, settling the
 * session or leaving the request pending. The acknowledgement can be turned into JSON for the
 * report.
 */
#include "board/de1/de1_control.h"

#include "backends/adapter_enumeration.h"
#include "backends/tool_session/tool_location.h"
#include "board/de1/bounded_stp_run.h"
#include "board/de1/de1_evidence.h"
#include "board/de1/de1_plan.h"

#include <atomic>
#include <mutex>
#include <system_error>

namespace qv::board::de1 {
namespace {

// The DE1 transport lock. An action that ends by an unexpected failure poisons it for good: the
// session state may then be half-written, so no later action may trust it.
std::mutex g_transport;
std::atomic<bool> g_poisoned{false};

bool is_usb_blaster_ii(const backends::AdapterDescriptor& a) {
    return a.kind == backends::AdapterKind::UsbBlaster && a.vid == kUsbBlasterIiVid && a.pid == kUsbBlasterIiPid;
}

Status<std::string> check_adapter(const De1TransportSelection& transport, const De1Tools& tools) {
    const auto adapters = tools.adapters();
    const backends::AdapterDescriptor* found = nullptr;
    for (const auto& adapter : adapters) {
        if (!is_usb_blaster_ii(adapter)) continue;
        // Two cables of this type are refused before their metadata is compared, so even an exact
        // match on one does not help.
        if (found) return err(std::string("Multiple USB-Blaster II adapters are present; selection is ambiguous."));
        found = &adapter;
    }
    if (!found) return err(std::string("Selected USB-Blaster II is absent."));
    if (found->bus != transport.bus || found->port != transport.port || found->name != transport.adapter_name ||
        found->serial_number != transport.serial_number || transport.usb_id != "09FB:6010")
        return err(std::string("The selected USB-Blaster II serial/location/name metadata changed or is unavailable."));
    return ok_unit();
}

Result<De1ControlAck, std::string> run_locked(De1Session& session, const De1TransportSelection& transport,
                                              De1Action action, std::uint8_t control,
                                              platform::MonotonicInstant deadline, const De1Tools& tools) {
    auto expired = [&] { return platform::monotonic_now() >= deadline; };
    if (expired()) return err(std::string(kDeadlineText));
    if (auto adapter = check_adapter(transport, tools); !adapter) return err(std::move(adapter.error()));
    auto quartus_stp = tools.quartus_stp();
    if (!quartus_stp) return err(std::move(quartus_stp.error()));
    // Finding the adapters and the tool takes time, so the deadline is tested again before the
    // session is changed.
    if (expired()) return err(std::string(kDeadlineText));
    if (session.binding && *session.binding != transport)
        return err(std::string("DE1 session adapter binding changed; no transport launched."));

    auto plan = plan_de1_action(session, action, control);
    if (!plan) return err(std::move(plan.error()));
    // A new request is recorded before launch so that a run with an unclear outcome can be
    // recovered later. A recover plan skips this, as its request must equal the one already
    // pending.
    if (!plan->recover) {
        session.binding = transport;
        session.session = plan->request.session;
        session.pending = plan->request;
        session.unknown_after_launch = false;
    }

    auto script = build_de1_script(*plan, transport.cable_name);
    auto path = script ? write_de1_script(*script) : Result<std::filesystem::path, std::string>(err(script.error()));
    if (!path) {
        // A recover leaves the pending request alone: the outcome of the earlier launch is still
        // open, whatever happens to this script.
        if (plan->recover) return err(std::move(path.error()));
        // Nothing was launched, so the request just recorded is withdrawn; for an initialize this
        // also puts back the earlier session or clears the binding.
        if (auto retired = retire_pending_outcome(session, *plan); !retired) return err(std::move(retired.error()));
        return err(std::move(path.error()));
    }
    // Set before the run because from here on the command may reach the board. An error from the
    // run leaves it true; retiring or settling the request clears it.
    session.unknown_after_launch = true;
    auto output = run_quartus_stp_bounded(*quartus_stp, *path, deadline);
    std::error_code ignored;
    // The script goes whether or not the run succeeded, and a failed removal does not replace the
    // run's result.
    std::filesystem::remove(*path, ignored);
    if (!output) return err(std::move(output.error()));
    return evaluate_de1_evidence(session, *plan, *output);
}

}  // namespace

De1Tools system_de1_tools() {
    return {backends::enumerate_adapters, [] { return backends::tool_session::find_quartus_bin("quartus_stp"); }};
}

Result<De1ControlAck, std::string> run_de1_control(De1Session& session, const De1TransportSelection& transport,
                                                   De1Action action, std::uint8_t control,
                                                   platform::MonotonicInstant deadline, const De1Tools& tools) {
    // try_to_lock makes a second caller fail at once instead of queueing behind a run that may
    // take seconds.
    std::unique_lock lock(g_transport, std::try_to_lock);
    if (!lock.owns_lock() || g_poisoned.load()) return err(std::string("DE1 transport is owned or poisoned."));
    try {
        return run_locked(session, transport, action, control, deadline, tools);
    } catch (...) {
        // An exception may have stopped the session update halfway. Errors returned as values do
        // not get here and leave the lock usable.
        g_poisoned.store(true);
        return err(std::string("DE1 control stopped on an internal failure; outcome may be unknown. "
                               "Board control stays locked until the program restarts."));
    }
}

nlohmann::json serialize_de1_control_ack(const De1ControlAck& ack) {
    using nlohmann::json;
    json snapshot = nullptr;
    if (ack.snapshot) {
        const StatusSnapshot& s = *ack.snapshot;
        snapshot = {{"core_status", s.core_status},
                    {"effective_io_released", s.effective_io_released},
                    {"effective_reset_n", s.effective_reset_n},
                    {"gpio_in", {s.gpio_in[0], s.gpio_in[1]}},
                    {"gpio_io", {s.gpio_io[0], s.gpio_io[1]}},
                    {"physical_key_reset_n", s.physical_key_reset_n},
                    {"physical_sw_release", s.physical_sw_release},
                    {"raw", s.raw}};
    }
    // Both arms of the conditionals are wrapped in json to give them one type, with null for an
    // absent value. hardware_acceptance and quartus_serial_binding are fixed, whatever the ack
    // holds.
    return {{"acknowledged_control", ack.acknowledged_control ? json(*ack.acknowledged_control) : json(nullptr)},
            {"action", ack.action},
            {"clear_effective", ack.clear_effective ? json(*ack.clear_effective) : json(nullptr)},
            {"hardware_acceptance", "NOT_PROVEN"},
            {"protocol", "qm.session.v2"},
            {"protocol_acknowledged", ack.protocol_acknowledged},
            {"quartus_serial_binding", false},
            {"recovered", ack.recovered},
            {"result", ack.result},
            {"selected_adapter_serial", ack.selected_adapter_serial ? json(*ack.selected_adapter_serial) : json(nullptr)},
            {"sequence", ack.sequence},
            {"session", ack.session},
            {"snapshot", std::move(snapshot)},
            {"transport_healthy", ack.transport_healthy}};
}

}  // namespace qv::board::de1
