// The CPU Boundary I/O package's three commands. Its hardware operations are switched off in
// this release, so ID discovery and the CPU waveform never start: the two start commands set
// the package's status texts and answer with them. Stop works whenever a CPU waveform runs.
#include "app/agent/commands/command_handlers.h"

#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/cpu/cpu_package_status.h"
#include "app/main_app.h"

#include <nlohmann/json.hpp>

namespace qv::app::agent_commands {

AgentReply run(MainApp& app, const command::CpuReadId&, const CommandCall&) {
    app.cpu().report_unavailable();
    if (app.cpu().state().package.id_discovery_running && app.adapters.idcode_check_job)
        return accepted_reply("cpu_read_id", "CPU package JTAG chain and IDCODE discovery started.");
    return conflict_reply("cpu_id_discovery_not_started", app.cpu().state().cpu_status);
}

AgentReply run(MainApp& app, const command::CpuStartWaveform&, const CommandCall&) {
    app.cpu().check_waveform_start(app.packages().installed(FeaturePackageId::CpuBoundaryIo));
    // A waveform already running was not started by this request, so it is no success.
    return conflict_reply("cpu_waveform_not_started", app.cpu().state().cpu_waveform_status);
}

AgentReply run(MainApp& app, const command::CpuStopWaveform&, const CommandCall&) {
    CpuController& cpu = app.cpu();
    if (!cpu.state().package.waveform_task) return conflict_reply("cpu_waveform_not_running", "The CPU package waveform is not running.");
    CpuCableRoad cable(app);
    cpu.stop_waveform("CPU package waveform stopped by Agent MCP; activity summary retained.", cable);
    const bool installed = app.packages().installed(FeaturePackageId::CpuBoundaryIo);
    return agent::http::ok_reply({{"message", cpu.state().cpu_waveform_status}, {"cpu_package", cpu_package_status_json(cpu, installed)}});
}

}  // namespace qv::app::agent_commands
