// The CPU package's waveform controls and its discard: start request, stop, Clear, Clear local
// CPU data. The worker is always stopped and joined before anything it writes is cleared.
#include "app/cpu/cpu_operations.h"
#include "app/main_app.h"

#include "i18n/translate.h"
#include "platform/zero_fill.h"

#include <chrono>

namespace qv::app {
namespace {

// Wipes the old characters before assigning, since plain assignment could leave them in the buffer
// or in freed memory. `replacement` must not view into `text`, because it would be wiped before it
// is copied.
void replace_text(std::string& text, std::string_view replacement) {
    platform::zero_fill(text);
    text = replacement;
}

// Fills each strip's bytes before the entries are released. The received count and the rebuild
// deadline go back to their starting values too, so the emptied cache carries no timing or count
// from the old store.
void zero_fill_strip_cache(CpuStripCache& cache) {
    for (CpuStripEntry& entry : cache.entries) platform::zero_fill(entry.columns);
    cache.entries.clear();
    cache.rebuild_deadline.reset();
    cache.received = 0;
}

// Clear's steps 2 to 5: the package's waveform data and its counters.
void clear_waveform_data(CpuState& cpu) {
    CpuPackageState& package = cpu.package;
    // The store is reset and its signal cells are filled while the object still exists; once the
    // optional is reset, that memory can no longer be reached.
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

// The TCK rate describes the same attempt as the trace, so the two are cleared together.
void clear_trace(CpuPackageState& package) {
    clear_cpu_jtag_trace(package.trace);
    package.tck_hz.reset();
}

}  // namespace

// The held lease is the only sign of a validation task. The waveform worker has a lease of its own
// and does not count here.
bool cpu_validation_running(const MainApp& app) { return app.cpu.cpu_task_lease.held(); }

bool cpu_operation_running(const MainApp& app) {
    return app.cpu.cpu_bsdl_selection.has_value() || cpu_validation_running(app) || app.cpu.package.waveform_task != nullptr;
}

// Starts no worker and takes no lease. It only writes one of two reasons, chosen by whether the
// package is installed.
void check_cpu_waveform_start(MainApp& app) {
    const bool installed = app.packages().installed(FeaturePackageId::CpuBoundaryIo);
    replace_text(app.cpu.cpu_waveform_status,
                 app.tr(installed ? "CPU waveform not started: another hardware or CPU validation task is running."
                                  : "CPU waveform not started: install the CPU Boundary I/O package from Packages first."));
}

void stop_cpu_waveform(MainApp& app, std::string_view base) {
    CpuState& cpu = app.cpu;
    if (!cpu.package.waveform_task) return;
    // Taking the worker out of its slot first means cpu_operation_running no longer counts it, and
    // a second call returns at the check above.
    std::unique_ptr<CpuWaveformTask> task = std::move(cpu.package.waveform_task);
    CpuWaveformEnd end = task->join();
    // The worker object is destroyed before the lease goes back, so the cable is not offered to
    // another user while the worker still exists.
    task.reset();
    cpu.cpu_waveform_lease.give_back();

    // An owned copy, because the failure branch below replaces the caller's sentence.
    std::string base_text(base);
    const auto now = std::chrono::steady_clock::now();
    // After a normal end the link returns to the adapters, still connected, and the worker's final
    // counters become the package's.
    if (end.ended_normally) {
        record_cpu_jtag_events(cpu.package.trace, std::move(end.steps), false, now);
        if (end.link) app.adapters().take_back(std::move(end.link));
        cpu.package.scan_stats = end.stats;
        cpu.package.sample_frames = end.sample_frames;
        cpu.package.waveform_status_is_error = false;
    } else {
        // After a bad end the steps are recorded as failed and the link is dropped, not handed
        // back. The adapter is then disconnected and the compliance confirmation withdrawn, so
        // both must be renewed before another attempt.
        record_cpu_jtag_events(cpu.package.trace, std::move(end.steps), true, now);
        end.link.reset();
        (void)app.capture().disconnect_adapter(app.roads());
        cpu.cpu_compliance_confirmed = false;
        base_text = app.tr("The FTDI state could not be confirmed when the CPU waveform stopped; disconnected. Reconnect and "
                           "confirm compliance again.");
        cpu.package.waveform_status_is_error = true;
    }
    // Kept as a flag because the worker's list is wiped before the message is chosen. An attempt
    // that read no IDs leaves the earlier ones in place.
    const bool ids_held = !end.idcodes.empty();
    if (ids_held) {
        platform::zero_fill(cpu.cpu_observed_idcodes);
        cpu.cpu_observed_idcodes = end.idcodes;
        platform::zero_fill(end.idcodes);
    }
    replace_text(cpu.cpu_waveform_status,
                 ids_held ? i18n::translate_fill(app.chinese(),
                                                 "{base} The IDs from this attempt are kept for manual checking, not saved to a file.",
                                                 {{"base", base_text}})
                          : i18n::translate_fill(app.chinese(), "{base} No checkable ID was obtained.", {{"base", base_text}}));
}

void clear_cpu_waveform(MainApp& app) {
    // Stopping comes first because it writes steps, counters, the error flag and a status text;
    // the clearing below then removes or replaces them. In the other order they would survive the
    // clear.
    if (app.cpu.package.waveform_task) stop_cpu_waveform(app, app.tr("CPU waveform stopped and cleared."));
    clear_waveform_data(app.cpu);
    replace_text(app.cpu.cpu_waveform_status, app.tr("CPU package waveform RAM ring cleared; hardware IDs already read are kept."));
    clear_trace(app.cpu.package);
}

void stop_cpu_waveform_and_discard(MainApp& app) {
    CpuState& cpu = app.cpu;
    if (cpu.package.waveform_task) {
        stop_cpu_waveform(app, app.tr("CPU waveform stopped; clearing local CPU data."));
        if (cpu.package.waveform_task) return;
    }
    // By this point a running waveform worker has already been stopped, even when the rest of the
    // discard is refused here.
    if (cpu.cpu_bsdl_selection || cpu_validation_running(app)) return;
    // Clearing the vector does not overwrite its elements, so each name, cell and value is blanked
    // first.
    for (CpuIoSnapshotRow& row : cpu.package.io_snapshot) {
        platform::zero_fill(row.name);
        row.cell = 0;
        row.value = 0;
    }
    cpu.package.io_snapshot.clear();
    cpu.cpu_single_tap_pairing.reset();
    platform::zero_fill(cpu.cpu_observed_idcodes);
    cpu.package.id_discovery_running = false;
    drop_cpu_profile(app);
    clear_waveform_data(cpu);
    replace_text(cpu.cpu_waveform_status, app.tr("CPU waveform not started"));
    clear_trace(cpu.package);
    // Written last, so the final message replaces whatever earlier steps left in the status line.
    replace_text(cpu.cpu_status, app.tr("CPU module stopped; the profile and data were discarded."));
}

// Only the trace and the TCK rate go; the waveform, the IDs and the status texts stay.
void forget_cpu_attempts(MainApp& app) { clear_trace(app.cpu.package); }

void report_cpu_package_unavailable(MainApp& app) {
    replace_text(app.cpu.cpu_status, app.tr("CPU Boundary I/O is not available in this release."));
}

}  // namespace qv::app
