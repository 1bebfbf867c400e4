// Start Scan, the physical IDCODE check, the chain-scan result and the start of a capture.
#include "app/main_app.h"

#include "model/acquisition_model.h"
#include "i18n/translate.h"
#include "base/one_line_text.h"
#include "backends/device_identity.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "capture/scan_start_rules.h"

#include <thread>
#include <variant>

namespace qv::app {
namespace {

// Runs Start Scan in two halves joined by a worker thread. start_scan vets the selected device and
// has check_physical_idcode launch a detached chain job; handle_chain_scan_result, which has to be
// called repeatedly, picks up the job's single message, reports the chain and may go on to
// start_capture_after_chain_check. The flag scan_after_idcode_check carries the wish to capture
// across the gap, and idcode_check_job marks a read in progress. An FTDI connection has one owner
// at a time: it moves into the chain job, comes back with the result, then moves into the scan
// session.
constexpr const char* kNoSample = "This device has no SAMPLE instruction. Import its BSDL before capturing.";
constexpr const char* kSampleDisagrees =
    "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing.";
// Used only after the chain read, where the capture is refused outright; start_scan raises the
// review prompt instead.
constexpr const char* kSampleUnreviewed =
    "This device's SAMPLE instruction came from a workspace file. Review it in the application or import the BSDL.";

// Matches exactly two TAPs in this order, with the IDs compared as text. The answer changes only
// the wording of the status and log lines, not whether a capture may start.
bool is_de1_soc_chain(const backends::ChainScanReport& report) {
    return report.devices.size() == 2 && report.devices[0].idcode == "4BA00477" &&
           report.devices[1].idcode == "02D120DD";
}

}  // namespace

// Adds a default device to an empty list so there is something to return. The index is clamped on
// reading, not corrected: index 5 with two devices gives device 1. The reference points into the
// vector, so do not hold it across an insertion or removal.
model::JtagDevice& MainApp::selected_device() {
    if (model.devices.empty()) model.devices.emplace_back();
    return model.devices[std::min(model.selected_device_index, model.devices.size() - 1)];
}

const model::JtagDevice& MainApp::selected_device() const {
    return model.devices[std::min(model.selected_device_index, model.devices.size() - 1)];
}

void MainApp::log(LogLevel level, std::string message) { activity::push_activity_log(activity.activity_log, level, std::move(message)); }

void MainApp::start_scan() {
    if (cpu.cpu_task_running || cpu.cpu_waveform_running) {
        window.status_text = tr("CPU validation is using the JTAG adapter.");
        return;
    }
    // Must come before the busy test below: a running capture owns a scan session, so the second
    // press would be told to wait instead of stopping the scan.
    if (capture.scan_running) {
        stop_scan("Boundary scan stopped.", "Boundary scan stopped.");
        return;
    }
    // The session is tested as well as scan_running, so a session object that outlives the running
    // flag still blocks a new start.
    if (file_job_pending() || capture.scan_session || adapters.idcode_check_job) {
        window.status_text = tr("Wait for the current JTAG or waveform file operation to finish.");
        return;
    }
    const model::JtagDevice& device = selected_device();
    if (!device.sample_instruction) {
        window.status_text = tr(kNoSample);
        log(LogLevel::Warning, kNoSample);
        return;
    }
    if (!capture::sample_opcode_agrees(*device.sample_instruction)) {
        window.status_text = tr(kSampleDisagrees);
        log(LogLevel::Warning, kSampleDisagrees);
        return;
    }
    // Only raises the prompt and leaves; no chain read is queued from here.
    if (device.sample_needs_review) {
        window.workspace_trust_prompt = true;
        return;
    }
    // The flag is set before the call because check_physical_idcode clears it when it finds no
    // usable adapter. Set afterwards, it would survive the failure and turn a later plain IDCODE
    // check into a capture.
    if (device.idcode) {
        adapters.scan_after_idcode_check = true;
        check_physical_idcode();
        return;
    }
    // Without an IDCODE there is nothing to compare, so an error goes through the usual reporting
    // of a comparison. The return value is not needed, since no scan follows.
    check_bsdl_idcode(err("BSDL " + device.name + " does not define a usable IDCODE_REGISTER; hardware scan is blocked."));
}

void MainApp::check_physical_idcode() {
    // Returns without a message and leaves scan_after_idcode_check untouched, so asking again
    // during a check does not cancel the capture waiting for it. start_scan has already ruled out
    // these same conditions.
    if (cpu.cpu_task_running || adapters.idcode_check_job || capture.scan_session || capture.scan_running || cpu.cpu_waveform_running ||
        file_job_pending())
        return;
    if (!adapters.connected_adapter) {
        log(LogLevel::Error, "Connect a supported JTAG adapter before checking the physical IDCODE.");
        adapters.scan_after_idcode_check = false;
        return;
    }
    const backends::AdapterDescriptor adapter = *adapters.connected_adapter;
    // Cleared before the job starts so that the previous chain cannot be taken for the one being
    // read.
    adapters.chain_report.reset();
    adapters.chain_result.reset();
    // Room for one message is enough: handle_chain_scan_result takes one and then drops the
    // receiver.
    auto [tx, rx] = platform::make_bounded_channel<backends::ChainScanMessage>(1);
    switch (adapter.kind) {
        case backends::AdapterKind::XilinxVivado:
            // The thread is detached and never joined; the channel is the only way its outcome
            // comes back.
            std::thread(backends::vivado_chain_job, adapter.serial_number, std::move(tx)).detach();
            break;
        case backends::AdapterKind::UsbBlaster:
            std::thread(backends::quartus_chain_job, adapter, std::move(tx)).detach();
            break;
        case backends::AdapterKind::FtdiMpsse:
        case backends::AdapterKind::Lattice: {
            if (!adapters.ftdi_connection) {
                log(LogLevel::Error, "The connected FTDI adapter has no active MPSSE clock.");
                adapters.scan_after_idcode_check = false;
                return;
            }
            // Moving out of an optional leaves it engaged, so the reset is what makes later tests
            // of ftdi_connection see that the connection is away with the worker.
            backends::FtdiConnection connection = std::move(*adapters.ftdi_connection);
            adapters.ftdi_connection.reset();
            std::thread(backends::ftdi_idcode_job, std::move(connection), std::move(tx)).detach();
            break;
        }
    }
    // Storing the receiver also marks the check as busy for start_scan, for this function and for
    // the capture start.
    adapters.idcode_check_job = std::move(rx);
    window.status_text = tr("Checking physical JTAG IDCODE...");
    log(LogLevel::Info, window.status_text);
}

// Shows the comparison in the status line, the JTAG result and the log, whether it is a match, a
// mismatch or an error, and returns true only for a match. The caller decides what follows from
// that.
bool MainApp::check_bsdl_idcode(const Result<backends::IdcodeComparison, std::string>& comparison) {
    const auto shown = backends::present_idcode_check(comparison);
    std::string status(tr(shown.status_template));
    for (const auto& [name, value] : shown.fill) {
        const std::string key = "{" + name + "}";
        // The search resumes after the inserted text. If it resumed at the same place, a value
        // containing its own placeholder, such as "x{id}" for {id}, would be replaced forever.
        for (auto at = status.find(key); at != std::string::npos; at = status.find(key, at + value.size()))
            status.replace(at, key.size(), value);
    }
    window.status_text = std::move(status);
    adapters.chain_result = shown.jtag_detail;
    log(shown.log_level, shown.log_message);
    return shown.matches;
}

void MainApp::handle_chain_scan_result() {
    if (!adapters.idcode_check_job) return;
    auto received = adapters.idcode_check_job->try_recv();
    // Nothing has arrived yet, so the job stays in place for the next call.
    if (received.empty()) return;
    adapters.idcode_check_job.reset();

    // This error stands when the channel ended without a message; a message that did arrive
    // overwrites it.
    Result<backends::ChainScanReport, std::string> result = err(std::string("JTAG chain scan worker stopped unexpectedly."));
    if (received.has_value()) {
        std::visit(
            [&](auto& message) {
                using T = std::decay_t<decltype(message)>;
                // Only this message type brings a connection back. It is restored before the
                // result is judged, so a failed chain read does not cost the adapter its
                // connection.
                if constexpr (std::is_same_v<T, backends::FtdiChainScan>) {
                    adapters.ftdi_connection = std::move(message.connection);
                    if (message.recovery_note) log(LogLevel::Warning, *message.recovery_note);
                }
                result = std::move(message.result);
            },
            *received);
    }
    // Read and cleared ahead of the error return, so a failed read uses up the request and the
    // next check starts no capture by itself.
    const bool capture = adapters.scan_after_idcode_check;
    adapters.scan_after_idcode_check = false;

    if (!result.ok()) {
        const std::string& error = result.error();
        // The status line has room for one line only; the JTAG result and the log keep the full
        // error.
        window.status_text = i18n::translate_fill(chinese(), "JTAG failed: {error}", {{"error", base::clip_to_one_line(error)}});
        adapters.chain_result = error;
        log(LogLevel::Error, error);
        return;
    }
    backends::ChainScanReport report = std::move(result.value());
    adapters.chain_result.reset();
    std::string target = "none";
    // A missing target, or an index beyond the listed devices, leaves the name at "none".
    if (report.capture_target && *report.capture_target < report.devices.size()) {
        const auto& d = report.devices[*report.capture_target];
        target = d.name + " (" + d.idcode + ")";
    }
    if (report.cable) log(LogLevel::Info, "JTAG cable: " + *report.cable);
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
        const auto& d = report.devices[i];
        // The HPS role wins even if the report names that TAP as the target. An empty
        // capture_target equals no index, so the other TAPs are then plain JTAG TAPs.
        const char* role = d.is_hps ? "ARM HPS ID/BYPASS-only TAP"
                           : (report.capture_target == i ? "boundary-scan capture target" : "JTAG TAP");
        log(LogLevel::Info, "JTAG TAP " + std::to_string(d.position) + " RX IDCODE=0x" + d.idcode +
                   " device=" + (d.name.empty() ? std::string("Unknown") : d.name) + " role=" + role);
    }
    const model::JtagDevice& device = selected_device();
    std::optional<Result<backends::IdcodeComparison, std::string>> comparison;
    // A plain chain read for a device with neither an IDCODE nor patterns skips the comparison and
    // just lists the chain. A waiting capture always gets one.
    if (capture || device.idcode || !device.idcode_patterns.empty())
        comparison = backends::check_capture_target_in_chain(device, report);
    // The comparison, the count and the DE1-SoC test all need the report, so they come before it
    // is moved into adapters.
    const std::size_t count = report.devices.size();
    const bool de1 = is_de1_soc_chain(report);
    // Stored before the capture starts, because start_capture_after_chain_check reads the cable
    // name and the TAP count from it.
    adapters.chain_report = std::move(report);
    const char* templ = de1 ? "DE1-SoC ARM base validation: {count} TAPs, FPGA capture target {target}"
                            : "JTAG chain: {count} device(s), capture target {target}";
    window.status_text = i18n::translate_fill(chinese(), templ, {{"count", count}, {"target", target}});
    log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", count}, {"target", target}}));
    if (de1)
        log(LogLevel::Success,
            "ARM HPS engineering target confirmed: dual-TAP IDs and roles match; official BSDL IR metadata is HPS 4 + "
            "FPGA 10. HPS SAMPLE/EXTEST remains blocked.");
    bool start = capture;
    // check_bsdl_idcode stands first so that its result is reported even when no capture waits.
    // With a capture waiting, a mismatch makes start false; since that case always has a
    // comparison, no capture starts from here without a match.
    if (comparison) start = check_bsdl_idcode(*comparison) && capture;
    if (start) start_capture_after_chain_check();
}

void MainApp::start_capture_after_chain_check() {
    // Time has passed since start_scan looked, so the busy conditions are tested again.
    if (capture.scan_running || capture.scan_session || adapters.idcode_check_job || cpu.cpu_task_running || cpu.cpu_waveform_running ||
        file_job_pending()) {
        log(LogLevel::Warning, "Capture blocked by an active JTAG or waveform file operation.");
        return;
    }
    model::JtagDevice& device = selected_device();
    // The device may have changed during the chain read, so its SAMPLE checks are repeated. Their
    // order matters: the opcode test dereferences the instruction that the first test proves
    // present.
    const char* refusal = nullptr;
    if (!device.sample_instruction)
        refusal = kNoSample;
    else if (!capture::sample_opcode_agrees(*device.sample_instruction))
        refusal = kSampleDisagrees;
    else if (device.sample_needs_review)
        refusal = kSampleUnreviewed;
    if (refusal) {
        window.status_text = tr(refusal);
        log(LogLevel::Error, refusal);
        return;
    }
    if (!device.bsr_length) {
        log(LogLevel::Error, "The selected BSDL does not define BOUNDARY_LENGTH.");
        return;
    }
    // Follows the presence test above because it dereferences bsr_length.
    if (device.ir_length == 0 || *device.bsr_length == 0) {
        log(LogLevel::Error, "IR and boundary register lengths must be non-zero.");
        return;
    }
    // Never shift an opcode that does not fill the instruction register exactly: the
    // remaining bits would select another instruction, possibly EXTEST.
    if (auto shiftable = model::check_sample_instruction_shiftable(device); !shiftable.ok()) {
        window.status_text = shiftable.error();
        log(LogLevel::Error, shiftable.error());
        return;
    }
    const std::size_t hidden = capture::hide_unobservable_pins(device);
    const std::vector<std::size_t> watched = capture::observable_pins(device);
    if (watched.empty()) {
        log(LogLevel::Error, "No visible waveform pin has an observable boundary-scan cell.");
        return;
    }
    const backends::ScanSetup setup = capture::build_scan_setup(device, capture.scan_batch_size, capture.scan_buffer_capacity);

    // With no connected adapter this falls to the FTDI branch, which then refuses unless a
    // connection is held.
    const auto kind = adapters.connected_adapter ? adapters.connected_adapter->kind : backends::AdapterKind::FtdiMpsse;
    // Stays empty on each refusal in the switch, so one test after it covers them all.
    std::optional<backends::ScanSession> session;
    std::string source;
    std::string templ;
    std::string mhz;
    // Shared by the two tool-driven backends. The source and the template are set only once the
    // starter succeeded, and mhz stays empty because their messages show no clock.
    const auto start_streaming = [&](auto& starter, std::optional<std::string> arg, const char* label,
                                     const char* message) {
        if (!starter) {
            log(LogLevel::Error, "The connected adapter has no native scan backend.");
            return;
        }
        auto started = starter(setup, std::move(arg));
        if (!started.ok()) {
            log(LogLevel::Error, started.error());
            return;
        }
        session.emplace(std::move(started.value()));
        source = label;
        templ = message;
    };
    switch (kind) {
        case backends::AdapterKind::XilinxVivado:
            start_streaming(capture.scan_backends.vivado, adapters.connected_adapter->serial_number,
                            "amd-xilinx-vivado-microseconds", "Scanning {count} observable pins through Vivado hw_server");
            break;
        case backends::AdapterKind::UsbBlaster:
            // Quartus is given the cable name found by the chain read, or nothing without a
            // report, whereas Vivado gets the adapter's serial number.
            start_streaming(capture.scan_backends.quartus,
                            adapters.chain_report ? adapters.chain_report->cable : std::optional<std::string>(),
                            "usb-blaster-quartus-microseconds",
                            "Scanning {count} observable pins through persistent Quartus JTAG");
            break;
        case backends::AdapterKind::FtdiMpsse:
        case backends::AdapterKind::Lattice: {
            // This test and the one-TAP verdict both come before the connection is moved, so a
            // refusal leaves it with the adapters for another try.
            if (!adapters.ftdi_connection || !capture.scan_backends.ftdi) {
                log(LogLevel::Error, "The connected adapter has no native scan backend.");
                break;
            }
            if (auto verdict = backends::ftdi_mpsse::ftdi_single_tap_verdict(adapters.chain_report ? &*adapters.chain_report : nullptr)) {
                window.status_text = tr("FTDI capture supports a one-TAP chain only; Start Scan blocked");
                adapters.chain_result = *verdict;
                log(LogLevel::Error, *verdict);
                break;
            }
            backends::FtdiConnection connection = std::move(*adapters.ftdi_connection);
            adapters.ftdi_connection.reset();
            // Read before the connection moves into the session; both the status text and the
            // session's tck_hz need it.
            const std::uint32_t tck = connection.tck_hz();
            mhz = backends::ftdi_mpsse::format_mhz(tck);
            session.emplace(capture.scan_backends.ftdi(std::move(connection), setup));
            session->tck_hz = tck;
            source = "ftdi-mpsse-host-estimated";
            templ = "Scanning {count} observable pins at {mhz} MHz";
            break;
        }
    }
    // No capture state has been touched up to here, so a failed start keeps the last waveform and
    // its counters.
    if (!session) return;

    capture.scan_session = std::move(session);
    capture.capture_receive = CaptureReceiveStats{};
    capture.stop_status = CaptureStopStatus{};
    capture.decode_pins.resize(device.pins.size());
    for (std::size_t i = 0; i < capture.decode_pins.size(); ++i) capture.decode_pins[i] = i;
    capture.retention_last_us.reset();
    capture.history->begin_capture(watched);
    // The acquisition is tied to the segment just begun. If none exists it is marked interrupted,
    // and an earlier failure text is kept.
    if (!capture.history->segments.empty()) {
        const model::CaptureSegment& segment = capture.history->segments.back();
        model::bind_acquisition_model(capture.acquisition, device, source, segment.start_us, segment.started_unix_ms);
    } else {
        capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!capture.acquisition.failure) capture.acquisition.failure = "No segment created at capture start.";
        capture.acquisition.completed_end_us.reset();
    }
    capture.waveform_validation.reset();
    capture.history->view.follow_tail = capture.follow_tail;
    capture.capture_counters = backends::ScanStats{};
    capture.capture_counters.capacity = capture.scan_buffer_capacity;
    capture.capture_counters.running = true;
    // From now on the next start_scan stops this capture instead of beginning another.
    capture.scan_running = true;
    capture.waveform_source = source;
    window.central_tab = CentralTab::Waveform;
    window.status_text = i18n::translate_fill(chinese(), templ, {{"count", watched.size()}, {"mhz", mhz}});
    log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", watched.size()}, {"mhz", mhz}}));
    // Said last, so the warning appears only for a capture that did start.
    if (hidden > 0) log(LogLevel::Warning, "Hidden " + std::to_string(hidden) + " pin(s) without a compatible observable BSR cell.");
}

}  // namespace qv::app
