// The CPU package's waveform controls and its discard: start request, stop, Clear, Clear local
// CPU data. The worker is always stopped and joined before anything it writes is cleared.
#include "app/cpu/cpu_controller.h"

#include "i18n/translate.h"
#include "platform/zero_fill.h"

#include <chrono>

namespace qv::app {
namespace {

void replace_text(std::string& text, std::string_view replacement) {
    platform::zero_fill(text);
    text = replacement;
}

void zero_fill_strip_cache(CpuStripCache& cache) {
    for (CpuStripEntry& entry : cache.entries) platform::zero_fill(entry.columns);
    cache.entries.clear();
    cache.rebuild_deadline.reset();
    cache.received = 0;
}

// Clear's steps 2 to 5: the package's waveform data and its counters.
void clear_waveform_data(CpuState& cpu) {
    CpuPackageState& package = cpu.package;
    if (package.waveform) {
        reset_capture_store(*package.waveform);
        platform::zero_fill(package.waveform->signal_cells);
        package.waveform.reset();
    }
    if (cpu.cpu_package_run) {
        cpu.cpu_package_run->waveform.reset();
        cpu.cpu_package_run.reset();
    }
    zero_fill_strip_cache(package.strip_cache);
    platform::zero_fill(cpu.cpu_waveform_filter);
    cpu.cpu_compliance_confirmed = false;
    package.waveform_status_is_error = false;
    package.sample_frames = 0;
    package.scan_stats = {};
}

void clear_trace(CpuPackageState& package) {
    clear_cpu_jtag_trace(package.trace);
    package.tck_hz.reset();
}

}  // namespace

bool CpuController::validation_running() const { return state_.cpu_task_lease.held(); }

bool CpuController::operation_running() const {
    return state_.cpu_bsdl_selection.has_value() || validation_running() || state_.package.waveform_task != nullptr;
}

void CpuController::check_waveform_start(bool package_installed) {
    replace_text(state_.cpu_waveform_status,
                 tr(package_installed ? "CPU waveform not started: another hardware or CPU validation task is running."
                                      : "CPU waveform not started: install the CPU Boundary I/O package from Packages first."));
}

void CpuController::stop_waveform(std::string_view base, CpuCableOwner& cable) {
    CpuState& cpu = state_;
    if (!cpu.package.waveform_task) return;
    std::unique_ptr<CpuWaveformTask> task = std::move(cpu.package.waveform_task);
    CpuWaveformEnd end = task->join();
    task.reset();
    cpu.cpu_waveform_lease.give_back();

    std::string base_text(base);
    const auto now = std::chrono::steady_clock::now();
    if (end.ended_normally) {
        record_cpu_jtag_events(cpu.package.trace, std::move(end.steps), false, now);
        if (end.link) cable.take_back(std::move(end.link));
        cpu.package.scan_stats = end.stats;
        cpu.package.sample_frames = end.sample_frames;
        cpu.package.waveform_status_is_error = false;
    } else {
        record_cpu_jtag_events(cpu.package.trace, std::move(end.steps), true, now);
        end.link.reset();
        cable.disconnect();
        cpu.cpu_compliance_confirmed = false;
        base_text = tr("The FTDI state could not be confirmed when the CPU waveform stopped; disconnected. Reconnect and "
                       "confirm compliance again.");
        cpu.package.waveform_status_is_error = true;
    }
    const bool ids_held = !end.idcodes.empty();
    if (ids_held) {
        platform::zero_fill(cpu.cpu_observed_idcodes);
        cpu.cpu_observed_idcodes = end.idcodes;
        platform::zero_fill(end.idcodes);
    }
    replace_text(cpu.cpu_waveform_status,
                 ids_held ? i18n::translate_fill(chinese(),
                                                 "{base} The IDs from this attempt are kept for manual checking, not saved to a file.",
                                                 {{"base", base_text}})
                          : i18n::translate_fill(chinese(), "{base} No checkable ID was obtained.", {{"base", base_text}}));
}

void CpuController::clear_waveform(CpuCableOwner& cable) {
    if (state_.package.waveform_task) stop_waveform(tr("CPU waveform stopped and cleared."), cable);
    clear_waveform_data(state_);
    replace_text(state_.cpu_waveform_status, tr("CPU package waveform RAM ring cleared; hardware IDs already read are kept."));
    clear_trace(state_.package);
}

void CpuController::stop_waveform_and_discard(CpuCableOwner& cable) {
    CpuState& cpu = state_;
    if (cpu.package.waveform_task) {
        stop_waveform(tr("CPU waveform stopped; clearing local CPU data."), cable);
        if (cpu.package.waveform_task) return;
    }
    if (cpu.cpu_bsdl_selection || validation_running()) return;
    for (CpuIoSnapshotRow& row : cpu.package.io_snapshot) {
        platform::zero_fill(row.name);
        row.cell = 0;
        row.value = 0;
    }
    cpu.package.io_snapshot.clear();
    cpu.cpu_single_tap_pairing.reset();
    platform::zero_fill(cpu.cpu_observed_idcodes);
    cpu.package.id_discovery_running = false;
    drop_profile();
    clear_waveform_data(cpu);
    replace_text(cpu.cpu_waveform_status, tr("CPU waveform not started"));
    clear_trace(cpu.package);
    replace_text(cpu.cpu_status, tr("CPU module stopped; the profile and data were discarded."));
}

void CpuController::forget_attempts() { clear_trace(state_.package); }

void CpuController::report_unavailable() {
    replace_text(state_.cpu_status, tr("CPU Boundary I/O is not available in this release."));
}

void CpuController::report_import_unavailable() {
    replace_text(state_.cpu_status, tr("The internal validation build is not enabled, or a validation task is already running."));
}

void CpuController::wipe(CpuCableOwner& cable) {
    clear_waveform(cable);
    for (CpuIoSnapshotRow& row : state_.package.io_snapshot) platform::zero_fill(row.name);
    state_.package.io_snapshot.clear();
    platform::zero_fill(state_.cpu_status);
    platform::zero_fill(state_.cpu_waveform_filter);
    platform::zero_fill(state_.cpu_waveform_status);
    drop_profile();
    platform::zero_fill(state_.cpu_observed_idcodes);
}

}  // namespace qv::app
