// What each package opens on install and closes on removal, beside its record.
#include "app/packages/packages_controller.h"

namespace qv::app {
namespace {

void leave_tab(PackageRoads& roads, CentralTab tab, CentralTab instead) {
    if (roads.central_tab() == tab) roads.show_tab(instead);
}

}  // namespace

void PackagesController::open_after_install(FeaturePackageId id, PackageRoads& roads) {
    if (id == FeaturePackageId::CpuBoundaryIo) roads.show_tab(CentralTab::Cpu);
    if (id == FeaturePackageId::WaveformCompare) roads.open_compare_window();
    if (id == FeaturePackageId::WaveformConverter) roads.open_converter_window();
}

void PackagesController::close_before_removal(FeaturePackageId id, PackageRoads& roads) {
    switch (id) {
        case FeaturePackageId::CpuBoundaryIo:
            // The local CPU profile and the package's own data go, zero-filled.
            roads.stop_cpu_waveform_and_discard();
            return;
        case FeaturePackageId::AgentMcp:
            // The port closes and the code leaves memory even when a later step fails.
            roads.stop_agent_bridge();
            return;
        case FeaturePackageId::McuDebug:
            // Whatever becomes of the record, no session outlives the removal.
            roads.disconnect_mcu();
            return;
        case FeaturePackageId::WaveformCompare:
        case FeaturePackageId::WaveformConverter:
        case FeaturePackageId::TopjtagImport:
        case FeaturePackageId::CpuDebug: return;
    }
}

void PackagesController::forget_after_removal(FeaturePackageId id, PackageRoads& roads) {
    switch (id) {
        case FeaturePackageId::CpuBoundaryIo: leave_tab(roads, CentralTab::Cpu, CentralTab::Device); return;
        case FeaturePackageId::McuDebug: leave_tab(roads, CentralTab::Mcu, CentralTab::Waveform); return;
        case FeaturePackageId::CpuDebug:
            roads.forget_cpu_debug_read();
            leave_tab(roads, CentralTab::CpuDebug, CentralTab::Waveform);
            return;
        case FeaturePackageId::WaveformCompare:
            // The window closes and both panes drop their recordings and any load.
            roads.reset_compare();
            return;
        case FeaturePackageId::WaveformConverter:
            // A running conversion is abandoned: its message finds no receiver.
            roads.reset_converter();
            return;
        case FeaturePackageId::TopjtagImport:
        case FeaturePackageId::AgentMcp: return;
    }
}

}  // namespace qv::app
