// The CPU Boundary I/O package's three commands. Its hardware operations are switched off in
// this release, so ID discovery and the CPU waveform never start: the two start commands set
// the package's status texts and answer with them. Stop works whenever a CPU waveform runs.
#include "app/agent/commands/command_handlers.h"

#include "app/cpu/cpu_operations.h"
#include "app/cpu/cpu_package_status.h"
#include "app/main_app.h"

#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::CpuReadId&, const CommandCall&) {
    report_cpu_package_unavailable(app);
    if (app.cpu.package.id_discovery_running && app.adapters().state().idcode_check_job)
        return accepted_reply("cpu_read_id", "CPU package JTAG chain and IDCODE discovery started.");
    return conflict_reply("cpu_id_discovery_not_started", app.cpu.cpu_status);
}

AgentReply run(MainApp& app, const command::CpuStartWaveform&, const CommandCall&) {
    check_cpu_waveform_start(app);
    // A waveform already running was not started by this request, so it is no success.
    return conflict_reply("cpu_waveform_not_started", app.cpu.cpu_waveform_status);
}

AgentReply run(MainApp& app, const command::CpuStopWaveform&, const CommandCall&) {
    if (!app.cpu.package.waveform_task) return conflict_reply("cpu_waveform_not_running", "The CPU package waveform is not running.");
    stop_cpu_waveform(app, "CPU package waveform stopped by Agent MCP; activity summary retained.");
    return agent::http::ok_reply({{"message", app.cpu.cpu_waveform_status}, {"cpu_package", cpu_package_status_json(app)}});
}

}  // namespace qv::app::agent_commands
