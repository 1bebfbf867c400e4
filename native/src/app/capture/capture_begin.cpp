// The start of a capture once the chain check passed: the last refusals, the session started
// through the connected link, and a fresh capture segment.
#include "app/adapters/busy_operations.h"
#include "app/main_app.h"

#include "app/capture/capture_operations.h"
#include "app/capture/start_refusals.h"
#include "backends/scan_session.h"
#include "capture/scan_start_rules.h"
#include "i18n/translate.h"
#include "model/acquisition_model.h"

namespace qv::app {

void start_capture_after_chain_check(MainApp& app) {
    using Kind = backends::CaptureStartErrorKind;
    const auto refuse = [&](const backends::CaptureStartError& error) { app.services().log(LogLevel::Error, error.message()); };
    // The lease is taken before anything is checked and goes back by itself on every refusal.
    auto lease = app.adapters.cable_lease.take(backends::CableHolder::Capture);
    if (!lease || busy_operations_mask(app).waveform_file_running) {
        app.services().log(LogLevel::Warning, backends::CaptureStartError(Kind::CaptureBlocked).message());
        return;
    }
    model::JtagDevice& device = selected_device(app);
    if (auto refused = sample_refusal(device)) {
        app.services().set_status_text(app.tr(refused->message()));
        return refuse(*refused);
    }
    if (auto refused = register_refusal(device)) {
        app.adapters.chain_result = refused->message();
        return refuse(*refused);
    }
    // Never shift an opcode that does not fill the instruction register exactly: the
    // remaining bits would select another instruction, possibly EXTEST.
    if (auto shiftable = model::check_sample_instruction_shiftable(device); !shiftable.ok()) {
        const backends::CaptureStartError refused(Kind::SampleNotShiftable, shiftable.error());
        app.services().set_status_text(refused.message());
        return refuse(refused);
    }
    const std::size_t hidden = capture::hide_unobservable_pins(device);
    const std::vector<std::size_t> watched = capture::observable_pins(device);
    if (watched.empty()) return refuse(Kind::NoObservablePins);
    const backends::ScanSetup setup = capture::build_scan_setup(device, app.capture.scan_batch_size, app.capture.scan_buffer_capacity);

    if (!app.adapters.link) return refuse(Kind::NoScanBackend);
    const backends::ChainScanReport* chain = app.adapters.chain_report ? &*app.adapters.chain_report : nullptr;
    if (auto refused = app.adapters.link->capture_refusal(chain)) {
        app.services().set_status_text(app.tr(refused->message()));
        app.adapters.chain_result = refused->detail;
        app.services().log(LogLevel::Error, refused->detail);
        return;
    }
    backends::CaptureStart started = backends::start_capture(std::move(app.adapters.link), setup, chain);
    if (!started.ok()) {
        app.adapters.take_back(std::move(started.error().link));
        return refuse(started.error().error);
    }
    app.capture.scan_session.emplace(std::move(started).value());
    app.capture.cable_lease = std::move(lease).value();
    const backends::CaptureDescription& described = app.capture.scan_session->description;
    const std::string& source = described.timestamp_source;

    app.capture.capture_receive = CaptureReceiveStats{};
    app.capture.stop_status = CaptureStopStatus{};
    app.capture.decode_pins.resize(device.pins.size());
    for (std::size_t i = 0; i < app.capture.decode_pins.size(); ++i) app.capture.decode_pins[i] = i;
    app.capture.retention_last_us.reset();
    app.capture.waveform.begin_capture(watched);
    if (!app.capture.waveform.history().segments().empty()) {
        const model::CaptureSegment& segment = app.capture.waveform.history().segments().back();
        model::bind_acquisition_model(app.capture.acquisition, device, source, segment.start_us, segment.started_unix_ms);
    } else {
        app.capture.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!app.capture.acquisition.failure)
            app.capture.acquisition.failure = backends::CaptureStopError(backends::CaptureStopErrorKind::NoSegment).message();
        app.capture.acquisition.completed_end_us.reset();
    }
    app.capture.waveform_validation.reset();
    app.capture.waveform.view().follow_tail = app.capture.follow_tail;
    app.capture.capture_counters = backends::ScanStats{};
    app.capture.capture_counters.capacity = app.capture.scan_buffer_capacity;
    app.capture.capture_counters.running = true;
    app.capture.scan_running = true;
    app.capture.waveform.set_source(source);
    app.window.central_tab = CentralTab::Waveform;
    const std::string& templ = described.status_template;
    app.services().set_status_text(i18n::translate_fill(app.chinese(), templ, {{"count", watched.size()}, {"mhz", described.tck_mhz}}));
    app.services().log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", watched.size()}, {"mhz", described.tck_mhz}}));
    if (hidden > 0) app.services().log(LogLevel::Warning, "Hidden " + std::to_string(hidden) + " pin(s) without a compatible observable BSR cell.");
}

}  // namespace qv::app
