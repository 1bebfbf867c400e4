// What answers agent commands until the full executor lands: the status document from the state
// that exists today, and a refusal naming the command for everything else.
// MainApp::execute_agent_command is the one seam the executor replaces.
#include "app/main_app.h"

namespace qv::app {

agent::http::AgentReply MainApp::execute_agent_command(agent::AgentCommand command, platform::MonotonicInstant) {
    if (std::holds_alternative<agent::command::Status>(command)) return {200, agent_status_json()};
    return agent::http::conflict_reply(
        "agent_command_unavailable",
        std::string(agent::command_name(command)) + " is not available in this Quellmar session (not part of this build).");
}

nlohmann::json MainApp::agent_status_json() const {
    const bool chain_scan_running = adapters.idcode_check_job.has_value();
    return {{"ok", true},
            {"status", window.status_text},
            {"last_jtag_error", adapters.chain_result ? nlohmann::json(*adapters.chain_result) : nlohmann::json(nullptr)},
            {"operations",
             {{"chain_scan_running", chain_scan_running},
              {"capture_running", capture.scan_running},
              {"cpu_operation_running", false},
              {"cpu_debug_read_running", false},
              {"terminal_macro_running", false}}},
            {"waveform", {{"source", capture.waveform_source}}},
            {"waveform_load", recording_files.recording_load->pending() ? nlohmann::json{{"running", true}} : nlohmann::json(nullptr)},
            {"waveform_save", recording_files.recording_save->pending() ? nlohmann::json{{"running", true}} : nlohmann::json(nullptr)},
            {"waveform_report", nullptr},
            {"terminal", nullptr}};
}

}  // namespace qv::app
