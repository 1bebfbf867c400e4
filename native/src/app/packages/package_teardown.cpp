#include "app/packages/package_teardown.h"

#include "app/agent/agent_operations.h"
#include "app/adapters/cpu_cable_road.h"
#include "app/cpu/cpu_controller.h"
#include "app/main_app.h"

namespace qv::app {
namespace {

void leave_tab(MainApp& app, CentralTab tab, CentralTab instead) {
    if (app.window.central_tab == tab) app.window.central_tab = instead;
}

}  // namespace

void open_after_install(MainApp& app, FeaturePackageId id) {
    if (id == FeaturePackageId::CpuBoundaryIo) app.window.central_tab = CentralTab::Cpu;
    if (id == FeaturePackageId::WaveformCompare) app.waveform_compare.window_open = true;
    if (id == FeaturePackageId::WaveformConverter) app.converter().window_open = true;
}

void close_before_removal(MainApp& app, FeaturePackageId id) {
    switch (id) {
        case FeaturePackageId::CpuBoundaryIo: {
            // The local CPU profile and the package's own data go, zero-filled.
            CpuCableRoad cable(app);
            app.cpu().stop_waveform_and_discard(cable);
            return;
        }
        case FeaturePackageId::AgentMcp:
            // The port closes and the code leaves memory even when a later step fails.
            stop_agent_bridge(app);
            app.agent.pairing.reset();
            return;
        case FeaturePackageId::McuDebug:
            // Whatever becomes of the record, no session outlives the removal.
            app.mcu_debug().disconnect();
            return;
        case FeaturePackageId::WaveformCompare:
        case FeaturePackageId::WaveformConverter:
        case FeaturePackageId::TopjtagImport:
        case FeaturePackageId::CpuDebug: return;
    }
}

void forget_after_removal(MainApp& app, FeaturePackageId id) {
    switch (id) {
        case FeaturePackageId::CpuBoundaryIo: leave_tab(app, CentralTab::Cpu, CentralTab::Device); return;
        case FeaturePackageId::McuDebug: leave_tab(app, CentralTab::Mcu, CentralTab::Waveform); return;
        case FeaturePackageId::CpuDebug:
            app.cpu_debug().forget_last_read();
            leave_tab(app, CentralTab::CpuDebug, CentralTab::Waveform);
            return;
        case FeaturePackageId::WaveformCompare:
            // The window closes and both panes drop their recordings and any load.
            reset_waveform_compare(app.waveform_compare, app.chinese());
            return;
        case FeaturePackageId::WaveformConverter:
            // A running conversion is abandoned: its message finds no receiver.
            app.converter().reset();
            return;
        case FeaturePackageId::TopjtagImport:
        case FeaturePackageId::AgentMcp: return;
    }
}

}  // namespace qv::app
