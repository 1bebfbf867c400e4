// The capture commands. Start goes through the window's Start Scan once the agent-facing checks
// have passed, so the capture itself still waits for the chain's IDCODE to match.
#include "app/agent/commands/command_handlers.h"

#include "app/adapters/busy_operations.h"
#include "app/agent/agent_operations.h"
#include "app/capture/capture_operations.h"
#include "app/main_app.h"
#include "capture/scan_start_rules.h"

#include <cmath>
#include <string>

namespace qv::app::agent_commands {
namespace {

// The refusal for a SAMPLE instruction that cannot be trusted; nothing when it is ready.
std::optional<AgentReply> sample_instruction_refusal(capture::SampleInstructionState state) {
    using State = capture::SampleInstructionState;
    switch (state) {
        case State::Missing:
            return conflict_reply("sample_instruction_missing", "This device has no SAMPLE instruction. Import its BSDL before capturing.");
        case State::Inconsistent:
            return conflict_reply("sample_instruction_inconsistent",
                                  "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing.");
        case State::Unreviewed:
            return conflict_reply("sample_instruction_unreviewed",
                                  "This device's SAMPLE instruction came from a workspace file. Review it in the application or "
                                  "import the BSDL.");
        case State::Ready: break;
    }
    return std::nullopt;
}

// The verdict on the selected device, read without touching the device list: an empty list has
// no SAMPLE instruction to shift, and a refusal must not add a placeholder device.
capture::SampleInstructionState selected_sample_state(const MainApp& app) {
    if (app.model.devices.empty()) return capture::SampleInstructionState::Missing;
    return capture::sample_instruction_state(selected_device(app));
}

}  // namespace

AgentReply run(MainApp& app, const command::StartCapture&, const CommandCall&) {
    if (!app.adapters().state().connected_adapter) return conflict_reply("not_connected", "Connect a JTAG adapter before starting capture.");
    const BusyOperations busy = app.busy();
    if (busy.capture_running) return conflict_reply("capture_running", "Boundary-scan capture is already running.");
    if (busy.any())
        return conflict_reply("jtag_busy", "A JTAG or waveform file operation is already running.");
    if (auto refused = sample_instruction_refusal(selected_sample_state(app))) return *refused;
    // Refused here, before the 202, so the agent hears the true reason.
    if (auto refused = app.capture().refuse_unshiftable_register(selected_device(app))) return conflict_reply(refused->code(), refused->message());
    app.capture().start_scan(app.roads());
    return accepted_reply("start_capture", "IDCODE verification and boundary-scan capture started.");
}

AgentReply run(MainApp& app, const command::StopCapture&, const CommandCall&) {
    constexpr std::string_view kReason = "Boundary scan stopped by Agent Bridge.";
    const auto stopped = [&app] {
        return AgentReply{200, {{"ok", true}, {"message", "Boundary-scan capture stopped."}, {"status", agent_status_json(app)}}};
    };
    // A capture still waiting for its chain's IDCODE check is stopped by never starting.
    if (app.capture().cancel_scan_start(kReason)) return stopped();
    if (!app.busy().capture_running) return conflict_reply("capture_not_running", "Boundary-scan capture is not running.");
    app.capture().stop_scan(selected_device(app), kReason, kReason);
    return stopped();
}

AgentReply run(MainApp& app, const command::ConfigureCapture& configure, const CommandCall&) {
    if (app.busy().scan_backend_active)
        return conflict_reply("capture_running", "Stop the capture before changing the sample interval.");
    const std::uint64_t previous = app.capture().settings().sample_interval_us;
    app.capture().settings().sample_interval_us = configure.sample_interval_us;
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Info,
                                "Agent set the sample interval to " + std::to_string(configure.sample_interval_us) + " us (was " +
                                    std::to_string(previous) + " us).");
    const double rate = app.capture().state().capture_counters.scans_per_second;
    return {200,
            {{"ok", true},
             {"sample_interval_us", configure.sample_interval_us},
             {"previous_sample_interval_us", previous},
             {"last_scans_per_second", std::isfinite(rate) ? nlohmann::json(rate) : nlohmann::json(nullptr)}}};
}

AgentReply run(MainApp& app, const command::WaveformView& view, const CommandCall&) {
    capture::WaveformViewState& shown = app.capture().waveform().view();
    if (view.show_input_traces) shown.show_input_trace = *view.show_input_traces;
    if (view.show_output_traces) shown.show_output_trace = *view.show_output_traces;
    return {200, {{"ok", true}, {"show_input_traces", shown.show_input_trace}, {"show_output_traces", shown.show_output_trace}}};
}

}  // namespace qv::app::agent_commands
