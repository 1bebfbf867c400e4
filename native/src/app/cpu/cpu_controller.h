#pragma once
// The CPU Boundary I/O package as the window runs it: importing a local CPU BSDL, pairing it with
// the hardware ID read from the chain and dropping it again, the package's waveform controls and
// discard, its imported recording and the page's inputs. It owns the package's state; the
// adapter connection it needs when its waveform worker ends comes in as a CpuCableOwner.

#include "app/controller.h"
#include "app/cpu/cpu_cable.h"
#include "app/cpu/cpu_state.h"
#include "app/shared_services.h"
#include "app/view/cpu_package_panel.h"
#include "backends/chain_report.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

class CpuController final : public Controller {
public:
    // The page's two texts start as "Not verified" and "CPU waveform not started".
    explicit CpuController(SharedServices& services);

    const CpuState& state() const { return state_; }
    // What the page's widgets edit in place: the compliance confirmation and the waveform filter.
    bool& compliance_confirmation() { return state_.cpu_compliance_confirmed; }
    std::string& waveform_filter() { return state_.cpu_waveform_filter; }
    // The imported recording's waveform, whose view the page scrolls; none without one.
    capture::Waveform* imported_waveform() { return state_.cpu_package_run ? &state_.cpu_package_run->waveform : nullptr; }

    // Reads, checks and pairs the BSDL at `path`. Only a profile whose IDCODE rule matches the
    // IDCODEs already read replaces the held one; every step reports in the package's message line.
    void import_bsdl_from(const std::filesystem::path& path);
    // Per frame: imports the file the BSDL selection delivered, if any.
    void poll_bsdl_selection(CpuCableOwner& cable);
    // A finished chain read: keeps its IDCODEs and checks the held profile against them; a profile
    // that no longer matches is unpaired and dropped.
    void pair_with_chain(const backends::ChainScanReport& report);
    // Forgets the profile, its pairing and the compliance confirmation (discard, disconnect, lost
    // hardware, exit); the profile is zero-filled as it goes.
    void drop_profile();

    // A CPU validation task (ID read, topology check, snapshot), the CPU waveform worker or the
    // BSDL selection runs.
    bool validation_running() const;
    bool operation_running() const;

    // The CPU waveform's start request. The worker is not available in this release, so it only
    // leaves the reason in the waveform status line.
    void check_waveform_start(bool package_installed);
    // Joins a running CPU waveform worker, records its steps and takes its IDCODEs; the status line
    // becomes `base` (already translated) and what became of the IDs. Nothing without a worker.
    void stop_waveform(std::string_view base, CpuCableOwner& cable);
    // Clear CPU Waveform: stops the worker, then empties the package's waveform, imported
    // recording, strip cache, counters and trace; the profile and the IDs read stay.
    void clear_waveform(CpuCableOwner& cable);
    // Clear local CPU data and the package's removal: stops the worker and forgets everything the
    // package holds for the paired CPU. Nothing is discarded while a BSDL selection or a CPU
    // validation task runs.
    void stop_waveform_and_discard(CpuCableOwner& cable);
    // The adapter went away: the trace of its attempts goes with it.
    void forget_attempts();
    // The CPU ID read of this release (and the topology check and snapshot): only says that it is
    // not available.
    void report_unavailable();
    // The BSDL import step of this release: the validation build is not enabled.
    void report_import_unavailable();
    // After the last frame: a running worker is joined, and the waveform, trace, texts and profile
    // are overwritten before the state is dropped.
    void wipe(CpuCableOwner& cable);

    // A fresh package waveform, with `device`, for the recording at `path`; the one held goes first.
    capture::Waveform& open_package_run(model::JtagDevice device, const std::filesystem::path& path);

    // What the page's rules read, gathered once per frame.
    view::CpuPanelInputs panel_inputs(const CpuPackageContext& context) const;
    // A signal's activity strip of the package waveform's store, from the strip cache.
    const std::vector<std::uint8_t>& activity_strip(std::size_t signal, std::uint32_t pixels,
                                                    std::chrono::steady_clock::time_point now);

private:
    friend struct CpuControllerTestAccess;

    std::string tr(std::string_view english) const { return services_.tr(english); }
    bool chinese() const { return services_.chinese(); }

    SharedServices& services_;
    CpuState state_;
};

}  // namespace qv::app
