/*
 * Drives one capture as a small state machine that is stepped after each frame and gathers results
 * in a JSON report. Setup loads the device, connects and starts the scan; the next two stages only
 * poll, so a frame that finds work still running changes nothing and the check repeats after the
 * next one. Failures and normal endings both go through finish, which moves to Done and adds the
 * closing state to what earlier stages already reported.
 */
#include "testing/bench_session.h"

#include "formats/bsdl/bsdl_reader.h"
#include "testing/environment_number.h"

#include <cstdlib>

namespace qv::testing {

BenchSession BenchSession::from_environment() {
    BenchSession script;
    if (const char* path = std::getenv("QV_TEST_CAPTURE_BSDL"); path && *path) script.bsdl_ = path;
    // Zero keeps the default of 200, since a target of 0 would already be met on the first
    // Capturing frame.
    if (auto n = environment_number("QV_TEST_CAPTURE_SAMPLES"); n && *n > 0) script.samples_wanted_ = *n;
    if (const char* path = std::getenv("QV_TEST_CAPTURE_SAVE"); path && *path) script.save_to_ = path;
    return script;
}

bool BenchSession::after_frame(app::MainApp& app) {
    // A pending agreement holds the session at its current stage, and it carries on once the
    // agreement is settled.
    if (!active() || app.onboarding.agreement_pending) return stage_ == Stage::Done;
    switch (stage_) {
        case Stage::Setup: {
            auto device = formats::bsdl::parse_bsdl_file(*bsdl_);
            if (!device.ok()) {
                finish(app, device.error().message());
                break;
            }
            // The list is replaced, not extended, so index 0 is sure to be the device just parsed.
            app.model.devices = {std::move(device).value()};
            app.model.selected_device_index = 0;
            report_["adapters"] = app.adapters.adapters.size();  // listed when the window opened
            auto connected = app.connect_adapter();
            if (!connected.ok()) {
                finish(app, connected.error().message());
                break;
            }
            report_["connected"] = connected.value();
            app.start_scan();
            stage_ = Stage::Capturing;
            break;
        }
        case Stage::Capturing:
            if (app.capture.history->samples_appended >= samples_wanted_) {
                app.start_scan();  // the same button stops a running capture
                report_["stopped_status"] = app.window.status_text;
                if (save_to_) {
                    // A returned text means the save was refused and there is nothing to wait for;
                    // otherwise Saving polls it.
                    if (auto refused = app.start_recording_save(*save_to_)) {
                        finish(app, *refused);
                        break;
                    }
                    stage_ = Stage::Saving;
                    break;
                }
                finish(app);
            } else if (!app.adapters.idcode_check_job && !app.capture.scan_session) {
                // The scan counts as ended only when neither an ID code check nor a scan session
                // exists.
                finish(app, "the capture ended by itself: " + app.window.status_text);
            }
            break;
        case Stage::Saving:
            if (!app.recording_files.recording_save->pending()) {
                // A failed save gets its own key and leaves "error" empty, so a reader has to look
                // at both.
                if (app.recording_files.last_waveform_save && !app.recording_files.last_waveform_save->outcome.ok())
                    report_["save_error"] = app.recording_files.last_waveform_save->outcome.error().message();
                finish(app);
            }
            break;
        case Stage::Done: break;
    }
    return stage_ == Stage::Done;
}

void BenchSession::finish(app::MainApp& app, std::string error) {
    stage_ = Stage::Done;
    report_["error"] = std::move(error);
    report_["status_text"] = app.window.status_text;
    report_["samples"] = app.capture.history->samples_appended;
    report_["segments"] = app.capture.history->segments.size();
    report_["outcome"] = static_cast<int>(app.capture.acquisition.outcome);
    report_["source"] = app.capture.acquisition.source;
    report_["watched_pins"] = app.capture.history->watched_pins.size();
    // Set up front so that an empty activity log still appears as an empty array.
    report_["log"] = nlohmann::ordered_json::array();
    for (const auto& entry : app.activity.activity_log.entries) report_["log"].push_back(entry.message);
}

}  // namespace qv::testing
