// The CPU Boundary I/O package's three commands. Its hardware operations are switched off in
// this release, so ID discovery and the CPU waveform never start: the two start commands set
// the package's status texts and answer with them. Stop works whenever a CPU waveform runs.
#include "app/agent/commands/command_handlers.h"

#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_controller.h"

#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(const CommandTargets& to, const command::CpuReadId&, const CommandCall&) {
    to.roads.report_cpu_package_unavailable();
    if (to.roads.cpu().package.id_discovery_running && to.adapters.state().idcode_check_job)
        return accepted_reply("cpu_read_id", "CPU package JTAG chain and IDCODE discovery started.");
    return conflict_reply("cpu_id_discovery_not_started", to.roads.cpu().cpu_status);
}

AgentReply run(const CommandTargets& to, const command::CpuStartWaveform&, const CommandCall&) {
    to.roads.check_cpu_waveform_start();
    // A waveform already running was not started by this request, so it is no success.
    return conflict_reply("cpu_waveform_not_started", to.roads.cpu().cpu_waveform_status);
}

AgentReply run(const CommandTargets& to, const command::CpuStopWaveform&, const CommandCall&) {
    if (!to.roads.cpu().package.waveform_task) return conflict_reply("cpu_waveform_not_running", "The CPU package waveform is not running.");
    to.roads.stop_cpu_waveform("CPU package waveform stopped by Agent MCP; activity summary retained.");
    return agent::http::ok_reply({{"message", to.roads.cpu().cpu_waveform_status}, {"cpu_package", to.roads.cpu_package_status_json()}});
}

}  // namespace qv::app::agent_commands
