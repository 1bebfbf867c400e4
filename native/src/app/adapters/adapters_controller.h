#pragma once
// The JTAG adapters: the list and the connection, the lease on the cable, the chain
// identification job and its last result, the USB cable watch and the environment check. It
// owns their state; what a change means for a capture is the capture controller's to handle.

#include "app/adapters/adapters_state.h"
#include "app/controller.h"
#include "app/shared_services.h"
#include "backends/backend_errors.h"
#include "backends/openocd_jtag/interface_choice.h"
#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class AdaptersController final : public Controller {
public:
    explicit AdaptersController(SharedServices& services) : services_(services) {}

    const AdaptersState& state() const { return state_; }
    // What a chain read is told of the devices it may find: the loaded models' IR lengths.
    using KnownTapsSource = std::function<std::vector<backends::KnownTap>()>;
    void set_known_taps_source(KnownTapsSource source) { known_taps_ = std::move(source); }

    // Lists the adapters again; returns how many.
    std::size_t refresh();
    // Refresh of the Cable and device popup: lists the adapters again and logs what it found.
    std::size_t rescan_usb_adapters();
    // A warning line with the FTDI driver's problem, when the last listing recorded one.
    void log_ftdi_driver_warning();
    void select_adapter(std::optional<std::size_t> index) { state_.selected_adapter = index; }

    // FTDI boards OpenOCD drives: the interface files OpenOCD offers for them (read at each
    // listing), and the user's choice of one for the selected board, remembered per board.
    const std::vector<std::string>& ftdi_interface_files() const { return ftdi_interface_files_; }
    void choose_interface_file(const std::string& file);

    // Connects the selected adapter at `tck_hz` (the caller has refused demo mode), with the
    // status line and the log; a link that reads its chain when connected starts that read.
    Result<std::string, backends::ConnectError> connect(std::uint32_t tck_hz, bool waveform_file_running);
    // Closes the connection (the caller has stopped the capture first).
    Result<std::string, backends::DisconnectError> disconnect();
    // Drops the link to the connected adapter (after a worker fault or a pulled cable).
    void close_connection() { state_.detach(); }

    // The connected link while no job holds it; a capture borrows it and gives it back.
    backends::JtagBackend* link() const { return state_.link.get(); }
    backends::LinkPtr take_link() { return std::move(state_.link); }
    void take_back(backends::LinkPtr link) { state_.take_back(std::move(link)); }
    void set_actual_tck_hz(std::uint32_t hz) { state_.actual_tck_hz = hz; }

    // The one owner of the JTAG cable.
    Result<backends::CableLeaseToken, backends::CableBusyError> take_cable(backends::CableHolder holder) {
        return state_.cable_lease.take(holder);
    }
    std::optional<backends::CableHolder> cable_holder() const { return state_.cable_lease.holder(); }

    // The last chain or JTAG fault text.
    void set_chain_result(std::optional<std::string> text) { state_.chain_result = std::move(text); }

    // Chain identification: the physical IDCODE read on the connected link. It holds the cable
    // until its result is taken; while anything else holds it, or a waveform file is read or
    // written, nothing happens. Returns why it did not start, when it says so.
    std::optional<backends::ChainReadError> check_physical_idcode(bool waveform_file_running);
    // The running identification was asked for by Start Scan.
    void set_scan_after_idcode_check(bool scan) { state_.scan_after_idcode_check = scan; }
    // The identification's result once it has come (its link back here first), and whether
    // Start Scan asked for it; nothing while it runs or when none runs.
    struct ChainReadEnd {
        Result<backends::ChainScanReport, backends::ChainReadError> result;
        bool scan_requested = false;
    };
    std::optional<ChainReadEnd> take_chain_read();
    void forget_chain_read() { state_.idcode_check_job.reset(); }
    void set_chain_report(std::optional<backends::ChainScanReport> report) { state_.chain_report = std::move(report); }

    // Per frame: true when the connected cable has been found absent twice in a row.
    bool watch_usb_cable();
    // Forgets the watch's probe and count (a connect or disconnect starts it afresh).
    void close_cable_watch() { state_.cable_watch = CableWatch{}; }

    // The environment check: start a run unless one is pending; take its report (per frame).
    void start_environment_check() { state_.environment_check.start(); }
    void poll_environment_check() { (void)state_.environment_check.poll(); }

    // Stops the chain read and drops the link (after the capture's workers are stopped).
    void on_exit() override;

private:
    // Tests set a condition up through this one door (tests/support/controller_state.h).
    friend struct ControllerStateAccess;

    SharedServices& services_;
    AdaptersState state_;
    KnownTapsSource known_taps_;
    std::optional<backends::openocd_jtag::InterfaceChoices> interface_choices_;  // read at the first listing
    std::vector<std::string> ftdi_interface_files_;
};

}  // namespace qv::app
