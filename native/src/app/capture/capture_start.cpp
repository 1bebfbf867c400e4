// Start Scan, the physical IDCODE check, the chain-scan result and the start of a capture.
#include "app/main_app.h"

#include "model/acquisition_model.h"
#include "i18n/translate.h"
#include "backends/adapter_rules.h"
#include "backends/device_identity.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "capture/scan_start_rules.h"

#include <thread>
#include <variant>

namespace qv::app {
namespace {

constexpr const char* kNoSample = "This device has no SAMPLE instruction. Import its BSDL before capturing.";
constexpr const char* kSampleDisagrees =
    "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing.";
constexpr const char* kSampleUnreviewed =
    "This device's SAMPLE instruction came from a workspace file. Review it in the application or import the BSDL.";

bool is_de1_soc_chain(const backends::ChainScanReport& report) {
    return report.devices.size() == 2 && report.devices[0].idcode == "4BA00477" &&
           report.devices[1].idcode == "02D120DD";
}

}  // namespace

model::JtagDevice& MainApp::selected_device() {
    if (devices.empty()) devices.emplace_back();
    return devices[std::min(selected_device_index, devices.size() - 1)];
}

const model::JtagDevice& MainApp::selected_device() const {
    return devices[std::min(selected_device_index, devices.size() - 1)];
}

void MainApp::log(std::uint8_t level, std::string message) { activity::push_activity_log(activity_log, level, std::move(message)); }

void MainApp::start_scan() {
    if (cpu_task_running || cpu_waveform_running) {
        status_text = tr("CPU validation is using the JTAG adapter.");
        return;
    }
    if (scan_running) {
        stop_scan("Boundary scan stopped.", "Boundary scan stopped.");
        return;
    }
    if (file_job_pending() || scan_session || idcode_check_job) {
        status_text = tr("Wait for the current JTAG or waveform file operation to finish.");
        return;
    }
    const model::JtagDevice& device = selected_device();
    if (!device.sample_instruction) {
        status_text = tr(kNoSample);
        log(2, kNoSample);
        return;
    }
    if (!capture::sample_opcode_agrees(*device.sample_instruction)) {
        status_text = tr(kSampleDisagrees);
        log(2, kSampleDisagrees);
        return;
    }
    if (device.sample_needs_review) {
        workspace_trust_prompt = true;
        return;
    }
    if (device.idcode) {
        scan_after_idcode_check = true;
        check_physical_idcode();
        return;
    }
    check_bsdl_idcode(err("BSDL " + device.name + " does not define a usable IDCODE_REGISTER; hardware scan is blocked."));
}

void MainApp::check_physical_idcode() {
    if (cpu_task_running || idcode_check_job || scan_session || scan_running || cpu_waveform_running ||
        file_job_pending())
        return;
    if (!adapters.connected_adapter) {
        log(3, "Connect a supported JTAG adapter before checking the physical IDCODE.");
        scan_after_idcode_check = false;
        return;
    }
    const backends::AdapterDescriptor adapter = *adapters.connected_adapter;
    adapters.chain_report.reset();
    chain_result.reset();
    auto [tx, rx] = platform::make_bounded_channel<backends::ChainScanMessage>(1);
    switch (adapter.kind) {
        case backends::AdapterKind::XilinxVivado:
            std::thread(backends::vivado_chain_job, adapter.serial_number, std::move(tx)).detach();
            break;
        case backends::AdapterKind::UsbBlaster:
            std::thread(backends::quartus_chain_job, adapter, std::move(tx)).detach();
            break;
        case backends::AdapterKind::FtdiMpsse:
        case backends::AdapterKind::Lattice: {
            if (!adapters.ftdi_connection) {
                log(3, "The connected FTDI adapter has no active MPSSE clock.");
                scan_after_idcode_check = false;
                return;
            }
            backends::FtdiConnection connection = std::move(*adapters.ftdi_connection);
            adapters.ftdi_connection.reset();
            std::thread(backends::ftdi_idcode_job, std::move(connection), std::move(tx)).detach();
            break;
        }
    }
    idcode_check_job = std::move(rx);
    status_text = tr("Checking physical JTAG IDCODE...");
    log(0, status_text);
}

bool MainApp::check_bsdl_idcode(const Result<backends::IdcodeComparison, std::string>& comparison) {
    const auto shown = backends::present_idcode_check(comparison);
    std::string status(tr(shown.status_template));
    for (const auto& [name, value] : shown.fill) {
        const std::string key = "{" + name + "}";
        for (auto at = status.find(key); at != std::string::npos; at = status.find(key, at + value.size()))
            status.replace(at, key.size(), value);
    }
    status_text = std::move(status);
    chain_result = shown.jtag_detail;
    log(static_cast<std::uint8_t>(shown.log_level), shown.log_message);
    return shown.matches;
}

void MainApp::handle_chain_scan_result() {
    if (!idcode_check_job) return;
    auto received = idcode_check_job->try_recv();
    if (received.empty()) return;
    idcode_check_job.reset();

    Result<backends::ChainScanReport, std::string> result = err(std::string("JTAG chain scan worker stopped unexpectedly."));
    if (received.has_value()) {
        std::visit(
            [&](auto& message) {
                using T = std::decay_t<decltype(message)>;
                if constexpr (std::is_same_v<T, backends::FtdiChainScan>) {
                    adapters.ftdi_connection = std::move(message.connection);
                    if (message.recovery_note) log(2, *message.recovery_note);
                }
                result = std::move(message.result);
            },
            *received);
    }
    const bool capture = scan_after_idcode_check;
    scan_after_idcode_check = false;

    if (!result.ok()) {
        const std::string& error = result.error();
        status_text = i18n::translate_fill(chinese(), "JTAG failed: {error}", {{"error", backends::collapse_whitespace(error)}});
        chain_result = error;
        log(3, error);
        return;
    }
    backends::ChainScanReport report = std::move(result.value());
    chain_result.reset();
    std::string target = "none";
    if (report.capture_target && *report.capture_target < report.devices.size()) {
        const auto& d = report.devices[*report.capture_target];
        target = d.name + " (" + d.idcode + ")";
    }
    if (report.cable) log(0, "JTAG cable: " + *report.cable);
    for (std::size_t i = 0; i < report.devices.size(); ++i) {
        const auto& d = report.devices[i];
        const char* role = d.is_hps ? "ARM HPS ID/BYPASS-only TAP"
                           : (report.capture_target == i ? "boundary-scan capture target" : "JTAG TAP");
        log(0, "JTAG TAP " + std::to_string(d.position) + " RX IDCODE=0x" + d.idcode +
                   " device=" + (d.name.empty() ? std::string("Unknown") : d.name) + " role=" + role);
    }
    const model::JtagDevice& device = selected_device();
    std::optional<Result<backends::IdcodeComparison, std::string>> comparison;
    if (capture || device.idcode || !device.idcode_patterns.empty())
        comparison = backends::check_capture_target_in_chain(device, report);
    const std::size_t count = report.devices.size();
    const bool de1 = is_de1_soc_chain(report);
    adapters.chain_report = std::move(report);
    const char* templ = de1 ? "DE1-SoC ARM base validation: {count} TAPs, FPGA capture target {target}"
                            : "JTAG chain: {count} device(s), capture target {target}";
    status_text = i18n::translate_fill(chinese(), templ, {{"count", count}, {"target", target}});
    log(1, i18n::translate_fill(false, templ, {{"count", count}, {"target", target}}));
    if (de1)
        log(1,
            "ARM HPS engineering target confirmed: dual-TAP IDs and roles match; official BSDL IR metadata is HPS 4 + "
            "FPGA 10. HPS SAMPLE/EXTEST remains blocked.");
    bool start = capture;
    if (comparison) start = check_bsdl_idcode(*comparison) && capture;
    if (start) start_capture_after_chain_check();
}

void MainApp::start_capture_after_chain_check() {
    if (scan_running || scan_session || idcode_check_job || cpu_task_running || cpu_waveform_running ||
        file_job_pending()) {
        log(2, "Capture blocked by an active JTAG or waveform file operation.");
        return;
    }
    model::JtagDevice& device = selected_device();
    const char* refusal = nullptr;
    if (!device.sample_instruction)
        refusal = kNoSample;
    else if (!capture::sample_opcode_agrees(*device.sample_instruction))
        refusal = kSampleDisagrees;
    else if (device.sample_needs_review)
        refusal = kSampleUnreviewed;
    if (refusal) {
        status_text = tr(refusal);
        log(3, refusal);
        return;
    }
    if (!device.bsr_length) {
        log(3, "The selected BSDL does not define BOUNDARY_LENGTH.");
        return;
    }
    if (device.ir_length == 0 || *device.bsr_length == 0) {
        log(3, "IR and boundary register lengths must be non-zero.");
        return;
    }
    // Never shift an opcode that does not fill the instruction register exactly: the
    // remaining bits would select another instruction, possibly EXTEST.
    if (auto shiftable = model::check_sample_instruction_shiftable(device); !shiftable.ok()) {
        status_text = shiftable.error();
        log(3, shiftable.error());
        return;
    }
    const std::size_t hidden = capture::hide_unobservable_pins(device);
    const std::vector<std::size_t> watched = capture::observable_pins(device);
    if (watched.empty()) {
        log(3, "No visible waveform pin has an observable boundary-scan cell.");
        return;
    }
    const backends::ScanSetup setup = capture::build_scan_setup(device, scan_batch_size, scan_buffer_capacity);

    const auto kind = adapters.connected_adapter ? adapters.connected_adapter->kind : backends::AdapterKind::FtdiMpsse;
    std::optional<backends::ScanSession> session;
    std::string source;
    std::string templ;
    std::string mhz;
    const auto start_streaming = [&](auto& starter, std::optional<std::string> arg, const char* label,
                                     const char* message) {
        if (!starter) {
            log(3, "The connected adapter has no native scan backend.");
            return;
        }
        auto started = starter(setup, std::move(arg));
        if (!started.ok()) {
            log(3, started.error());
            return;
        }
        session.emplace(std::move(started.value()));
        source = label;
        templ = message;
    };
    switch (kind) {
        case backends::AdapterKind::XilinxVivado:
            start_streaming(scan_backends.vivado, adapters.connected_adapter->serial_number,
                            "amd-xilinx-vivado-microseconds", "Scanning {count} observable pins through Vivado hw_server");
            break;
        case backends::AdapterKind::UsbBlaster:
            start_streaming(scan_backends.quartus,
                            adapters.chain_report ? adapters.chain_report->cable : std::optional<std::string>(),
                            "usb-blaster-quartus-microseconds",
                            "Scanning {count} observable pins through persistent Quartus JTAG");
            break;
        case backends::AdapterKind::FtdiMpsse:
        case backends::AdapterKind::Lattice: {
            if (!adapters.ftdi_connection || !scan_backends.ftdi) {
                log(3, "The connected adapter has no native scan backend.");
                break;
            }
            if (auto verdict = backends::ftdi_mpsse::ftdi_single_tap_verdict(adapters.chain_report ? &*adapters.chain_report : nullptr)) {
                status_text = tr("FTDI capture supports a one-TAP chain only; Start Scan blocked");
                chain_result = *verdict;
                log(3, *verdict);
                break;
            }
            backends::FtdiConnection connection = std::move(*adapters.ftdi_connection);
            adapters.ftdi_connection.reset();
            const std::uint32_t tck = connection.tck_hz();
            mhz = backends::ftdi_mpsse::format_mhz(tck);
            session.emplace(scan_backends.ftdi(std::move(connection), setup));
            session->tck_hz = tck;
            source = "ftdi-mpsse-host-estimated";
            templ = "Scanning {count} observable pins at {mhz} MHz";
            break;
        }
    }
    if (!session) return;

    scan_session = std::move(session);
    capture_receive = CaptureReceiveStats{};
    stop_status = CaptureStopStatus{};
    decode_pins.resize(device.pins.size());
    for (std::size_t i = 0; i < decode_pins.size(); ++i) decode_pins[i] = i;
    retention_last_us.reset();
    history->begin_capture(watched);
    if (!history->segments.empty()) {
        const model::CaptureSegment& segment = history->segments.back();
        model::bind_acquisition_model(acquisition, device, source, segment.start_us, segment.started_unix_ms);
    } else {
        acquisition.outcome = static_cast<std::uint8_t>(model::AcquisitionOutcome::Interrupted);
        if (!acquisition.failure) acquisition.failure = "No segment created at capture start.";
        acquisition.completed_end_us.reset();
    }
    waveform_validation.reset();
    history->view.follow_tail = follow_tail;
    capture_counters = backends::ScanStats{};
    capture_counters.capacity = scan_buffer_capacity;
    capture_counters.running = true;
    scan_running = true;
    waveform_source = source;
    central_tab = CentralTab::Waveform;
    status_text = i18n::translate_fill(chinese(), templ, {{"count", watched.size()}, {"mhz", mhz}});
    log(1, i18n::translate_fill(false, templ, {{"count", watched.size()}, {"mhz", mhz}}));
    if (hidden > 0) log(2, "Hidden " + std::to_string(hidden) + " pin(s) without a compatible observable BSR cell.");
}

}  // namespace qv::app