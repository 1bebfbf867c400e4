#include "app/agent/commands/status_commands.h"

#include "app/main_app.h"

namespace qv::app {

namespace agent_commands {

AgentReply run(MainApp& app, const command::Status&, const CommandCall&) { return {200, app.agent_status_json()}; }

}  // namespace agent_commands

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
