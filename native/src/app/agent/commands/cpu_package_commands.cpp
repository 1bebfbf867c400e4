// The CPU Boundary I/O package is not available in this release: ID discovery and the CPU
// waveform never start, so the two start commands set the page's status text and answer with
// it. The routes stay so that an agent gets a clear refusal.
#include "app/agent/commands/command_handlers.h"

#include "app/main_app.h"

namespace qv::app::agent_commands {


AgentReply run(MainApp& app, const command::CpuReadId&, const CommandCall&) {
    app.cpu.cpu_status = app.tr("CPU Boundary I/O is not available in this release.");
    return conflict_reply("cpu_id_discovery_not_started", app.cpu.cpu_status);
}

AgentReply run(MainApp& app, const command::CpuStartWaveform&, const CommandCall&) {
    app.cpu.cpu_waveform_status =
        app.packages.installed(FeaturePackageId::CpuBoundaryIo)
            ? app.tr("CPU waveform not started: another hardware or CPU validation task is running.")
            : app.tr("CPU waveform not started: install the CPU Boundary I/O package from Packages first.");
    // A waveform job already running was not started by this request, so it is no success.
    return conflict_reply("cpu_waveform_not_started", app.cpu.cpu_waveform_status);
}

AgentReply run(MainApp& app, const command::CpuStopWaveform& stop, const CommandCall&) {
    if (app.adapters.cable_lease.holder() != backends::CableHolder::CpuWaveform) {
        return conflict_reply("cpu_waveform_not_running", "The CPU package waveform is not running.");
    }
    // Only the CPU package itself could have started the job it would stop.
    return command_unavailable_reply(agent::AgentCommand(stop));
}

}  // namespace qv::app::agent_commands
