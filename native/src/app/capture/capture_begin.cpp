// The start of a capture once the chain check passed: the last refusals, the session started
// through the connected link, and a fresh capture segment.
#include "app/main_app.h"

#include "app/capture/start_refusals.h"
#include "backends/scan_session.h"
#include "capture/scan_start_rules.h"
#include "i18n/translate.h"
#include "model/acquisition_model.h"

namespace qv::app {

void MainApp::start_capture_after_chain_check() {
    using Kind = backends::CaptureStartErrorKind;
    const auto refuse = [&](const backends::CaptureStartError& error) { log(LogLevel::Error, error.message()); };
    // The lease is taken before anything is checked and goes back by itself on every refusal.
    auto lease = adapters.cable_lease.take(backends::CableHolder::Capture);
    if (!lease || busy_operations_mask(*this).waveform_file_running) {
        log(LogLevel::Warning, backends::CaptureStartError(Kind::CaptureBlocked).message());
        return;
    }
    model::JtagDevice& device = selected_device();
    if (auto refused = sample_refusal(device)) {
        window.status_text = tr(refused->message());
        return refuse(*refused);
    }
    if (!device.bsr_length) return refuse(Kind::NoBoundaryLength);
    if (device.ir_length == 0 || *device.bsr_length == 0) return refuse(Kind::ZeroRegisterLength);
    // Never shift an opcode that does not fill the instruction register exactly: the
    // remaining bits would select another instruction, possibly EXTEST.
    if (auto shiftable = model::check_sample_instruction_shiftable(device); !shiftable.ok()) {
        const backends::CaptureStartError refused(Kind::SampleNotShiftable, shiftable.error());
        window.status_text = refused.message();
        return refuse(refused);
    }
    const std::size_t hidden = capture::hide_unobservable_pins(device);
    const std::vector<std::size_t> watched = capture::observable_pins(device);
    if (watched.empty()) return refuse(Kind::NoObservablePins);
    const backends::ScanSetup setup = capture::build_scan_setup(device, capture.scan_batch_size, capture.scan_buffer_capacity);

    if (!adapters.link) return refuse(Kind::NoScanBackend);
    const backends::ChainScanReport* chain = adapters.chain_report ? &*adapters.chain_report : nullptr;
    if (auto refused = adapters.link->capture_refusal(chain)) {
        window.status_text = tr(refused->message());
        adapters.chain_result = refused->detail;
        log(LogLevel::Error, refused->detail);
        return;
    }
    backends::CaptureStart started = backends::start_capture(std::move(adapters.link), setup, chain);
    if (!started.ok()) {
        adapters.take_back(std::move(started.error().link));
        return refuse(started.error().error);
    }
    capture.scan_session.emplace(std::move(started).value());
    capture.cable_lease = std::move(lease).value();
    const backends::CaptureDescription& described = capture.scan_session->description;
    const std::string& source = described.timestamp_source;

    capture.capture_receive = CaptureReceiveStats{};
    capture.stop_status = CaptureStopStatus{};
    capture.decode_pins.resize(device.pins.size());
    for (std::size_t i = 0; i < capture.decode_pins.size(); ++i) capture.decode_pins[i] = i;
    capture.retention_last_us.reset();
    capture.waveform.begin_capture(watched);
    if (!capture.waveform.history().segments.empty()) {
        const model::CaptureSegment& segment = capture.waveform.history().segments.back();
        model::bind_acquisition_model(capture.acquisition, device, source, segment.start_us, segment.started_unix_ms);
    } else {
        capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!capture.acquisition.failure)
            capture.acquisition.failure = backends::CaptureStopError(backends::CaptureStopErrorKind::NoSegment).message();
        capture.acquisition.completed_end_us.reset();
    }
    capture.waveform_validation.reset();
    capture.waveform.view().follow_tail = capture.follow_tail;
    capture.capture_counters = backends::ScanStats{};
    capture.capture_counters.capacity = capture.scan_buffer_capacity;
    capture.capture_counters.running = true;
    capture.scan_running = true;
    capture.waveform.set_source(source);
    window.central_tab = CentralTab::Waveform;
    const std::string& templ = described.status_template;
    window.status_text = i18n::translate_fill(chinese(), templ, {{"count", watched.size()}, {"mhz", described.tck_mhz}});
    log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", watched.size()}, {"mhz", described.tck_mhz}}));
    if (hidden > 0) log(LogLevel::Warning, "Hidden " + std::to_string(hidden) + " pin(s) without a compatible observable BSR cell.");
}

}  // namespace qv::app
