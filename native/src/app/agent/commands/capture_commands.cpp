// The capture commands. Start runs the window's Start Scan once the agent-facing checks have
// passed: its refusals are the agent's, and the capture itself still waits for the chain's
// IDCODE to match (the frame's executor holds the 202 until it has).
#include "app/agent/commands/command_handlers.h"
#include "app/agent/agent_controller.h"
#include "app/model/model_controller.h"
#include "app/shared_services.h"

#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_controller.h"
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
capture::SampleInstructionState selected_sample_state(const CommandTargets& to) {
    if (to.model.devices().empty()) return capture::SampleInstructionState::Missing;
    return capture::sample_instruction_state(to.model.selected_device());
}

}  // namespace

AgentReply run(const CommandTargets& to, const command::StartCapture& start, const CommandCall&) {
    if (!to.adapters.state().connected_adapter) return conflict_reply("not_connected", "Connect a JTAG adapter before starting capture.");
    const BusyOperations busy = busy_operations(to);
    if (busy.capture_running) return conflict_reply("capture_running", "Boundary-scan capture is already running.");
    if (busy.any())
        return conflict_reply("jtag_busy", "A JTAG or waveform file operation is already running.");
    if (auto refused = sample_instruction_refusal(selected_sample_state(to))) return *refused;
    // The button's own checks, refused before the 202 so the agent hears the true reason.
    if (!start.ir_lengths.empty()) to.capture.set_start_ir_lengths(start.ir_lengths);
    auto begun = to.capture.begin_scan_start(to.roads.capture_roads());
    if (!begun) {
        to.capture.set_start_ir_lengths(std::nullopt);
        return capture_start_reply(begun.error());
    }
    return capture_start_reply(std::nullopt);
}

AgentReply capture_start_reply(const std::optional<ScanStartRefusal>& refusal) {
    if (refusal) return conflict_reply(refusal_code(*refusal), refusal_message(*refusal));
    return accepted_reply("start_capture", "IDCODE verification and boundary-scan capture started.");
}

AgentReply run(const CommandTargets& to, const command::StopCapture&, const CommandCall& call) {
    constexpr std::string_view kReason = "Boundary scan stopped by Agent Bridge.";
    const auto stopped = [&call] {
        return AgentReply{200, {{"ok", true}, {"message", "Boundary-scan capture stopped."}, {"status", call.agent.status_json()}}};
    };
    // A capture still waiting for its chain's IDCODE check is stopped by never starting.
    if (to.capture.cancel_scan_start(kReason)) return stopped();
    if (!busy_operations(to).capture_running) return conflict_reply("capture_not_running", "Boundary-scan capture is not running.");
    to.capture.stop_scan(to.model.selected_device(), kReason, kReason);
    return stopped();
}

AgentReply run(const CommandTargets& to, const command::ConfigureCapture& configure, const CommandCall&) {
    if (busy_operations(to).scan_backend_active)
        return conflict_reply("capture_running", "Stop the capture before changing the sample interval.");
    const std::uint64_t previous = to.capture.settings().sample_interval_us;
    to.capture.settings().sample_interval_us = configure.sample_interval_us;
    activity::push_activity_log(to.services.activity().activity_log, activity::LogLevel::Info,
                                "Agent set the sample interval to " + std::to_string(configure.sample_interval_us) + " us (was " +
                                    std::to_string(previous) + " us).");
    const double rate = to.capture.state().capture_counters.scans_per_second;
    return {200,
            {{"ok", true},
             {"sample_interval_us", configure.sample_interval_us},
             {"previous_sample_interval_us", previous},
             {"last_scans_per_second", std::isfinite(rate) ? nlohmann::json(rate) : nlohmann::json(nullptr)}}};
}

AgentReply run(const CommandTargets& to, const command::WaveformView& view, const CommandCall&) {
    capture::WaveformViewState& shown = to.capture.waveform().view();
    if (view.show_input_traces) shown.show_input_trace = *view.show_input_traces;
    if (view.show_output_traces) shown.show_output_trace = *view.show_output_traces;
    return {200, {{"ok", true}, {"show_input_traces", shown.show_input_trace}, {"show_output_traces", shown.show_output_trace}}};
}

}  // namespace qv::app::agent_commands
