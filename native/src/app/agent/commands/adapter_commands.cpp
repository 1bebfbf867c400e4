// The adapter and chain commands. Each refuses in a fixed order and changes nothing when it
// refuses; the work itself is the window's own adapter and chain operations.
#include "app/agent/commands/command_handlers.h"

#include "app/adapters/busy_operations.h"
#include "app/agent/agent_operations.h"
#include "app/capture/capture_operations.h"
#include "app/main_app.h"

#include <string>
#include <string_view>

namespace qv::app::agent_commands {
namespace {

// A chain identification or a CPU-package job holds the adapter; a capture does not count here.
bool adapter_jobs_running(const MainApp& app) {
    const BusyOperations busy = app.busy();
    return busy.chain_scan_running || busy.cpu_operation_running;
}

AgentReply adapter_jobs_refusal() { return conflict_reply("jtag_busy", "Wait for the current JTAG operation to finish."); }

// A connect or disconnect: its message with the new status, or the 500 that names the failure.
template <typename Error>
AgentReply adapter_change_reply(const MainApp& app, const Result<std::string, Error>& changed, std::string_view failure_code) {
    if (!changed.ok()) return internal_error_reply(failure_code, changed.error().message());
    return {200, {{"ok", true}, {"message", changed.value()}, {"status", agent_status_json(app)}}};
}

}  // namespace

AgentReply run(MainApp& app, const command::Adapters&, const CommandCall&) { return {200, adapter_list_json(app)}; }

AgentReply run(MainApp& app, const command::RefreshAdapters&, const CommandCall&) {
    if (adapter_jobs_running(app)) return adapter_jobs_refusal();
    const std::size_t found = app.adapters().refresh();
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Info,
                                "Agent refreshed USB adapters: " + std::to_string(found) + " supported adapter(s).");
    app.adapters().log_ftdi_driver_warning();
    return {200, adapter_list_json(app)};
}

AgentReply run(MainApp& app, const command::SelectAdapter& select, const CommandCall&) {
    if (app.adapters().state().connected_adapter)
        return conflict_reply("adapter_connected", "Disconnect the active JTAG adapter before changing the selection.");
    if (adapter_jobs_running(app)) return adapter_jobs_refusal();
    const std::size_t count = app.adapters().state().adapters.size();
    if (select.index >= count)
        return bad_request_reply("adapter_index_out_of_range", "Adapter index " + std::to_string(select.index) +
                                                                   " is outside the detected adapter list (" + std::to_string(count) +
                                                                   " entries).");
    app.adapters().select_adapter(static_cast<std::size_t>(select.index));
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Info,
                                "Agent selected JTAG adapter index " + std::to_string(select.index) + ".");
    return {200, adapter_list_json(app)};
}

AgentReply run(MainApp& app, const command::Connect&, const CommandCall&) {
    if (app.adapters().state().connected_adapter) return conflict_reply("already_connected", "A JTAG adapter is already connected.");
    if (adapter_jobs_running(app)) return adapter_jobs_refusal();
    return adapter_change_reply(app, app.capture().connect_adapter(app.roads()), "connect_failed");
}

AgentReply run(MainApp& app, const command::Disconnect&, const CommandCall&) {
    if (!app.adapters().state().connected_adapter) return conflict_reply("not_connected", "No JTAG adapter is connected.");
    if (adapter_jobs_running(app)) return adapter_jobs_refusal();
    return adapter_change_reply(app, app.capture().disconnect_adapter(app.roads()), "disconnect_failed");
}

AgentReply run(MainApp& app, const command::ScanChain&, const CommandCall&) {
    if (!app.adapters().state().connected_adapter) return conflict_reply("not_connected", "Connect a JTAG adapter before scanning the chain.");
    if (app.busy().any())
        return conflict_reply("jtag_busy", "A JTAG or waveform file operation is already running.");
    // The identification answers the agent only; it must not go on into a capture.
    app.adapters().set_scan_after_idcode_check(false);
    app.capture().check_physical_idcode(app.roads());
    return accepted_reply("scan_chain", "JTAG chain scan started.");
}

}  // namespace qv::app::agent_commands
