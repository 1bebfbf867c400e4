// The adapter and chain commands. Each refuses in a fixed order and changes nothing when it
// refuses; the work itself is the window's own adapter and chain operations.
#include "app/agent/commands/command_handlers.h"
#include "app/agent/agent_controller.h"
#include "app/shared_services.h"

#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_controller.h"

#include <string>
#include <string_view>

namespace qv::app::agent_commands {
namespace {

// A chain identification or a CPU-package job holds the adapter; a capture does not count here.
bool adapter_jobs_running(const CommandTargets& to) {
    // Reads two flags and not busy.any(), so a running capture does not make refresh, select,
    // connect or disconnect refuse.
    const BusyOperations busy = busy_operations(to);
    return busy.chain_scan_running || busy.cpu_operation_running;
}

AgentReply adapter_jobs_refusal() { return conflict_reply("jtag_busy", "Wait for the current JTAG operation to finish."); }

// A connect or disconnect: its message with the new status, or the 500 that names the failure.
template <typename Error>
AgentReply adapter_change_reply(const CommandCall& call, const Result<std::string, Error>& changed, std::string_view failure_code) {
    // The status is built after the change has been made, so it shows the new connection state.
    if (!changed.ok()) return internal_error_reply(failure_code, changed.error().message());
    return {200, {{"ok", true}, {"message", changed.value()}, {"status", call.agent.status_json()}}};
}

}  // namespace

// Lists what is already known without looking for hardware, so it needs no busy check;
// RefreshAdapters is the command that searches again.
AgentReply run(const CommandTargets&, const command::Adapters&, const CommandCall& call) { return {200, call.agent.adapter_list_json()}; }

// Needs no disconnect first: only a running adapter job refuses it. The reply carries the list as
// it stands after the refresh.
AgentReply run(const CommandTargets& to, const command::RefreshAdapters&, const CommandCall& call) {
    if (adapter_jobs_running(to)) return adapter_jobs_refusal();
    const std::size_t found = to.adapters.refresh();
    activity::push_activity_log(to.services.activity().activity_log, activity::LogLevel::Info,
                                "Agent refreshed USB adapters: " + std::to_string(found) + " supported adapter(s).");
    to.adapters.log_ftdi_driver_warning();
    return {200, call.agent.adapter_list_json()};
}

// Checks run from connection to running jobs to index, and the first that fails decides the code:
// a bad index sent while an adapter is connected is answered with adapter_connected.
AgentReply run(const CommandTargets& to, const command::SelectAdapter& select, const CommandCall& call) {
    if (to.adapters.state().connected_adapter)
        return conflict_reply("adapter_connected", "Disconnect the active JTAG adapter before changing the selection.");
    if (adapter_jobs_running(to)) return adapter_jobs_refusal();
    const std::size_t count = to.adapters.state().adapters.size();
    // Valid indexes are 0 to count - 1: with two adapters, 0 and 1 pass and 2 is refused. An empty
    // list refuses every index. Past this check the index is below a std::size_t, so the cast
    // further down cannot cut it.
    if (select.index >= count)
        return bad_request_reply("adapter_index_out_of_range", "Adapter index " + std::to_string(select.index) +
                                                                   " is outside the detected adapter list (" + std::to_string(count) +
                                                                   " entries).");
    to.adapters.select_adapter(static_cast<std::size_t>(select.index));
    activity::push_activity_log(to.services.activity().activity_log, activity::LogLevel::Info,
                                "Agent selected JTAG adapter index " + std::to_string(select.index) + ".");
    return {200, call.agent.adapter_list_json()};
}

// The connection is looked at before the jobs, so an agent that is already connected hears
// already_connected even while a job runs.
AgentReply run(const CommandTargets& to, const command::Connect&, const CommandCall& call) {
    if (to.adapters.state().connected_adapter) return conflict_reply("already_connected", "A JTAG adapter is already connected.");
    if (adapter_jobs_running(to)) return adapter_jobs_refusal();
    // Connecting goes through the capture controller, not the adapter one. Its result is ready
    // when the call returns, so the reply tells success or failure outright.
    return adapter_change_reply(call, to.capture.connect_adapter(to.roads.capture_roads()), "connect_failed");
}

// Mirror of Connect: without an adapter the answer is not_connected, whatever else is running.
AgentReply run(const CommandTargets& to, const command::Disconnect&, const CommandCall& call) {
    if (!to.adapters.state().connected_adapter) return conflict_reply("not_connected", "No JTAG adapter is connected.");
    if (adapter_jobs_running(to)) return adapter_jobs_refusal();
    return adapter_change_reply(call, to.capture.disconnect_adapter(to.roads.capture_roads()), "disconnect_failed");
}

// Stricter than the other adapter commands: any busy operation refuses it, including a capture,
// which adapter_jobs_running() lets pass.
AgentReply run(const CommandTargets& to, const command::ScanChain&, const CommandCall&) {
    if (!to.adapters.state().connected_adapter) return conflict_reply("not_connected", "Connect a JTAG adapter before scanning the chain.");
    if (busy_operations(to).any())
        return conflict_reply("jtag_busy", "A JTAG or waveform file operation is already running.");
    // The identification answers the agent only; it must not go on into a capture.
    to.adapters.set_scan_after_idcode_check(false);
    // The flag above must be cleared before this call, because a request left from an earlier
    // Start Scan could otherwise turn this identification into a capture.
    to.capture.check_physical_idcode(to.roads.capture_roads());
    // Says only that the identification was started; what it finds is not part of this reply.
    return accepted_reply("scan_chain", "JTAG chain scan started.");
}

}  // namespace qv::app::agent_commands
