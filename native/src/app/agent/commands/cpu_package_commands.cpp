// The CPU Boundary I/O package's three commands. Its hardware operations are switched off in
// this release, so ID discovery and the CPU waveform never start: the two start commands set
// the package's status texts and answer with them. Stop works whenever a CPU waveform runs.
#include "app/agent/commands/command_handlers.h"

#include "app/agent/commands/command_roads.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu/cpu_package_status.h"
#include "app/packages/packages_controller.h"
#include "app/capture/capture_controller.h"

#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(const CommandTargets& to, const command::CpuReadId&, const CommandCall&) {
    to.cpu.report_unavailable();
    if (to.cpu.state().package.id_discovery_running && to.adapters.state().idcode_check_job)
        return accepted_reply("cpu_read_id", "CPU package JTAG chain and IDCODE discovery started.");
    return conflict_reply("cpu_id_discovery_not_started", to.cpu.state().cpu_status);
}

AgentReply run(const CommandTargets& to, const command::CpuStartWaveform&, const CommandCall&) {
    to.cpu.check_waveform_start(to.packages.installed(FeaturePackageId::CpuBoundaryIo));
    // A waveform already running was not started by this request, so it is no success.
    return conflict_reply("cpu_waveform_not_started", to.cpu.state().cpu_waveform_status);
}

AgentReply run(const CommandTargets& to, const command::CpuStopWaveform&, const CommandCall&) {
    if (!to.cpu.state().package.waveform_task) return conflict_reply("cpu_waveform_not_running", "The CPU package waveform is not running.");
    to.roads.stop_cpu_waveform("CPU package waveform stopped by Agent MCP; activity summary retained.");
    return agent::http::ok_reply({{"message", to.cpu.state().cpu_waveform_status}, {"cpu_package", cpu_package_status_json(to.cpu, to.packages.installed(FeaturePackageId::CpuBoundaryIo))}});
}

}  // namespace qv::app::agent_commands
