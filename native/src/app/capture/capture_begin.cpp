// The start of a capture once the chain check passed: the last refusals, the session started
// through the connected link, and a fresh capture segment.
#include "app/capture/capture_controller.h"

#include "app/capture/chain_ir_lengths.h"
#include "app/capture/start_refusals.h"
#include "backends/scan_session.h"
#include "capture/scan_start_rules.h"
#include "i18n/translate.h"
#include "model/acquisition_model.h"

namespace qv::app {

// Turns a confirmed chain read into a running capture. Control passes through a fixed ladder:
// cable lease, device checks, pin selection, the link's own verdict, then the session start. The
// capture state is reset for the new segment only after the session exists, so a refusal leaves
// the previous capture's counters and stop status as they were. Each way out calls end_scan_start
// exactly once, with the refusal or with nothing on success, so whoever waits for this attempt
// gets one answer.
void CaptureController::start_capture_after_chain_check(const CaptureRoads& roads) {
    using Kind = backends::CaptureStartErrorKind;
    // Every refusal here ends the Start Scan that waited for the chain read.
    const auto refuse = [&](const backends::CaptureStartError& error) {
        services_.log(LogLevel::Error, error.message());
        end_scan_start(error);
    };
    // What the chain or the link refused is said where the user looks: the status line and the
    // JTAG details, beside the log line that names the cause.
    const auto refuse_shown = [&](const backends::CaptureStartError& error) {
        const std::string message = error.message();
        services_.set_status_text(tr(message));
        adapters_.set_chain_result(error.detail.empty() ? message : error.detail);
        // A message "A" with detail "B" is logged as "A: B"; an empty detail, or one equal to the
        // message, logs "A" alone so the text is not doubled.
        services_.log(LogLevel::Error, error.detail.empty() || message == error.detail ? message : message + ": " + error.detail);
        end_scan_start(error);
    };
    // The lease is taken before anything is checked and goes back by itself on every refusal.
    auto lease = adapters_.take_cable(backends::CableHolder::Capture);
    // A busy cable or a running waveform file job is logged as a warning, so this exit does not go
    // through refuse, which logs an error.
    if (!lease || roads.waveform_file_running()) {
        services_.log(LogLevel::Warning, backends::CaptureStartError(Kind::CaptureBlocked).message());
        end_scan_start(backends::CaptureStartError(Kind::CaptureBlocked));
        return;
    }
    model::JtagDevice& device = roads.selected_device();
    if (auto refused = sample_refusal(device)) {
        services_.set_status_text(tr(refused->message()));
        return refuse(*refused);
    }
    if (auto refused = register_refusal(device)) {
        adapters_.set_chain_result(refused->message());
        return refuse(*refused);
    }
    // Never shift an opcode that does not fill the instruction register exactly: the
    // remaining bits would select another instruction, possibly EXTEST.
    if (auto shiftable = model::check_sample_instruction_shiftable(device); !shiftable.ok()) {
        const backends::CaptureStartError refused(Kind::SampleNotShiftable, shiftable.error());
        services_.set_status_text(refused.message());
        return refuse(refused);
    }
    // Hiding comes before the observable pins are listed. The count is kept for the warning at the
    // end, which appears only if the capture really starts.
    const std::size_t hidden = capture::hide_unobservable_pins(device);
    const std::vector<std::size_t> watched = capture::observable_pins(device);
    if (watched.empty()) return refuse(Kind::NoObservablePins);
    // The chain lengths and target are still unset here; they are filled in below only for a link
    // that asks for them.
    backends::ScanSetup setup = capture::build_scan_setup(device, state_.settings.scan_batch_size, state_.settings.scan_buffer_capacity);

    if (!adapters_.link()) return refuse(Kind::NoScanBackend);
    const std::optional<backends::ChainScanReport>& chain_report = adapters_.state().chain_report;
    const backends::ChainScanReport* chain = chain_report ? &*chain_report : nullptr;
    if (auto refused = adapters_.link()->capture_refusal(chain)) return refuse_shown(*refused);
    if (adapters_.link()->needs_chain_ir_lengths() && chain) {
        // Lengths set for this one start replace the ones in Settings as a whole and are not
        // merged: with {4, nothing} for this start, a second length given in Settings is not
        // consulted.
        const IrLengthSources sources{roads.loaded_devices(),
                                      state_.settings.bsdl_folder.empty() ? std::nullopt
                                                                         : std::optional<std::filesystem::path>(state_.settings.bsdl_folder),
                                      state_.start_ir_lengths ? *state_.start_ir_lengths : state_.settings.given_ir_lengths};
        auto lengths = chain_ir_lengths(*chain, sources);
        if (!lengths) return refuse_shown(lengths.error());
        setup.chain_ir_lengths = std::move(lengths->lengths);
        setup.chain_target = lengths->target;
    }
    // The link leaves the adapters here. A failed start carries it back in its error, and it must
    // be returned before the refusal, or the adapters would be left without a link.
    backends::CaptureStart started = backends::start_capture(adapters_.take_link(), setup, chain);
    if (!started.ok()) {
        adapters_.take_back(std::move(started.error().link));
        return refuse_shown(started.error().error);
    }
    state_.scan_session.emplace(std::move(started).value());
    // Until this move the lease is a local that ends with the function; from here it lives in the
    // capture state beside the session.
    state_.cable_lease = std::move(lease).value();
    end_scan_start(std::nullopt);
    // Read from the stored session, because started has been moved from. The references stay valid
    // while that session stays in state_.
    const backends::CaptureDescription& described = state_.scan_session->description;
    const std::string& source = described.timestamp_source;

    state_.capture_receive = CaptureReceiveStats{};
    state_.stop_status = CaptureStopStatus{};
    // Starts as the identity map: three pins give {0, 1, 2}.
    state_.decode_pins.resize(device.pins.size());
    for (std::size_t i = 0; i < state_.decode_pins.size(); ++i) state_.decode_pins[i] = i;
    state_.retention_last_us.reset();
    state_.waveform.begin_capture(watched);
    // The model is bound to the newest segment, and poll_scan_session later interrupts the capture
    // if the device no longer matches it. Without a segment the acquisition is marked interrupted,
    // keeping a failure text that is already there.
    if (!state_.waveform.history().segments().empty()) {
        const model::CaptureSegment& segment = state_.waveform.history().segments().back();
        model::bind_acquisition_model(state_.acquisition, device, source, segment.start_us, segment.started_unix_ms);
    } else {
        state_.acquisition.outcome = model::AcquisitionOutcome::Interrupted;
        if (!state_.acquisition.failure)
            state_.acquisition.failure = backends::CaptureStopError(backends::CaptureStopErrorKind::NoSegment).message();
        state_.acquisition.completed_end_us.reset();
    }
    state_.waveform_validation.reset();
    state_.waveform.view().follow_tail = state_.settings.follow_tail;
    // Seeded so that capacity and the running flag show at once; the first poll_scan_session
    // replaces them with the session's own stats.
    state_.capture_counters = backends::ScanStats{};
    state_.capture_counters.capacity = state_.settings.scan_buffer_capacity;
    state_.capture_counters.running = true;
    state_.scan_running = true;
    state_.waveform.set_source(source);
    roads.show_waveform_tab();
    const std::string& templ = described.status_template;
    services_.set_status_text(i18n::translate_fill(services_.chinese(), templ, {{"count", watched.size()}, {"mhz", described.tck_mhz}}));
    services_.log(LogLevel::Success, i18n::translate_fill(false, templ, {{"count", watched.size()}, {"mhz", described.tck_mhz}}));
    if (hidden > 0) services_.log(LogLevel::Warning, "Hidden " + std::to_string(hidden) + " pin(s) without a compatible observable BSR cell.");
}

}  // namespace qv::app
