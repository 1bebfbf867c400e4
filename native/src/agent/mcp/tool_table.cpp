#include "agent/mcp/tool_table.h"

#include "agent/route_table.h"

#include <array>

namespace qv::agent::mcp {
namespace {

constexpr std::string_view NO_ARGUMENTS = R"({"type":"object","properties":{},"additionalProperties":false})";
constexpr std::string_view ANY_OBJECT = R"({"type":"object"})";

constexpr std::array<ToolEntry, 42> TOOLS = {{
    {"quellmar_de1_control", ToolGroup::BoardControl, "POST", "/v1/agent/de1/control", ToolQuery::None,
     "Drive the DE1-SoC board-control session: initialize, reinitialize, recover, read_status, write_control with a byte control, or clear_errors.",
     R"({"type":"object","properties":{"action":{"type":"string","enum":["initialize","reinitialize","recover","read_status","write_control","clear_errors"]},"control":{"type":"integer","minimum":0,"maximum":255}},"required":["action"],"additionalProperties":false})"},
    {"quellmar_status", ToolGroup::None, "GET", "/v1/agent/status", ToolQuery::None,
     "Read the application status: connection, running operations, waveform, terminal and the last JTAG error.", NO_ARGUMENTS},
    {"quellmar_report", ToolGroup::None, "GET", "/v1/agent/report", ToolQuery::None,
     "Read the full report of the current session.", NO_ARGUMENTS},
    {"quellmar_logs", ToolGroup::None, "GET", "/v1/agent/logs", ToolQuery::Limit,
     "Read the newest activity-log entries.",
     R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000}}})"},
    {"quellmar_ai_debug_messages", ToolGroup::None, "GET", "/v1/agent/ai-debug/messages", ToolQuery::AfterIdLimit,
     "Read the questions typed in the in-app AI Debug window.",
     R"({"type":"object","properties":{"after_id":{"type":"integer","minimum":0},"limit":{"type":"integer","minimum":1,"maximum":128}}})"},
    {"quellmar_ai_debug_reply", ToolGroup::None, "POST", "/v1/agent/ai-debug/reply", ToolQuery::None,
     "Answer in the in-app AI Debug window.",
     R"({"type":"object","properties":{"text":{"type":"string"},"reply_to":{"type":"integer","minimum":1}},"required":["text"]})"},
    {"quellmar_adapters", ToolGroup::None, "GET", "/v1/agent/adapters", ToolQuery::None, "List the JTAG adapters found.", NO_ARGUMENTS},
    {"quellmar_refresh_adapters", ToolGroup::None, "POST", "/v1/agent/adapters/refresh", ToolQuery::None,
     "Look for JTAG adapters again.", NO_ARGUMENTS},
    {"quellmar_select_adapter", ToolGroup::None, "POST", "/v1/agent/adapters/select", ToolQuery::None,
     "Select a JTAG adapter by its index in the adapter list.",
     R"({"type":"object","properties":{"index":{"type":"integer","minimum":0}},"required":["index"]})"},
    {"quellmar_connect", ToolGroup::None, "POST", "/v1/agent/connect", ToolQuery::None, "Connect the selected adapter.", NO_ARGUMENTS},
    {"quellmar_disconnect", ToolGroup::None, "POST", "/v1/agent/disconnect", ToolQuery::None, "Disconnect the adapter.", NO_ARGUMENTS},
    {"quellmar_scan_chain", ToolGroup::None, "POST", "/v1/agent/chain/scan", ToolQuery::None,
     "Identify the devices of the JTAG chain (202: call quellmar_wait with chain_scan_done).", NO_ARGUMENTS},
    {"quellmar_cpu_read_id", ToolGroup::CpuBoundaryIo, "POST", "/v1/agent/cpu/id/read", ToolQuery::None,
     "Read the CPU package's IDCODE.", NO_ARGUMENTS},
    {"quellmar_cpu_start_waveform", ToolGroup::CpuBoundaryIo, "POST", "/v1/agent/cpu/waveform/start", ToolQuery::None,
     "Start the CPU package waveform.", NO_ARGUMENTS},
    {"quellmar_cpu_stop_waveform", ToolGroup::CpuBoundaryIo, "POST", "/v1/agent/cpu/waveform/stop", ToolQuery::None,
     "Stop the CPU package waveform.", NO_ARGUMENTS},
    {"quellmar_start_capture", ToolGroup::None, "POST", "/v1/agent/capture/start", ToolQuery::None,
     "Start sampling the pins (SAMPLE, read-only).", NO_ARGUMENTS},
    {"quellmar_stop_capture", ToolGroup::None, "POST", "/v1/agent/capture/stop", ToolQuery::None, "Stop sampling.", NO_ARGUMENTS},
    {"quellmar_configure_capture", ToolGroup::None, "POST", "/v1/agent/capture/configure", ToolQuery::None,
     "Set the sample interval in microseconds.",
     R"({"type":"object","properties":{"sample_interval_us":{"type":"integer","minimum":10,"maximum":60000000}},"required":["sample_interval_us"]})"},
    {"quellmar_waveform_view", ToolGroup::None, "POST", "/v1/agent/waveform/view", ToolQuery::None,
     "Show or hide input and output traces.",
     R"({"type":"object","properties":{"show_input_traces":{"type":"boolean"},"show_output_traces":{"type":"boolean"}}})"},
    {"quellmar_load_device_files", ToolGroup::None, "POST", "/v1/agent/device/load", ToolQuery::None,
     "Load a BSDL file and/or a pin assignment (absolute local paths).",
     R"({"type":"object","properties":{"bsdl_path":{"type":"string"},"pin_assignment_path":{"type":"string"}}})"},
    {"quellmar_import_topjtag_project", ToolGroup::TopjtagImport, "POST", "/v1/agent/topjtag/import", ToolQuery::None,
     "Import a TopJTAG Probe project (.topprobe).",
     R"({"type":"object","properties":{"path":{"type":"string"}},"required":["path"]})"},
    {"quellmar_load_waveform", ToolGroup::None, "POST", "/v1/agent/waveform/load", ToolQuery::None,
     "Replay a recorded waveform file (label it a replay).",
     R"({"type":"object","properties":{"target":{"type":"string","enum":["main_waveform","cpu_package"]},"path":{"type":"string"}},"required":["target","path"]})"},
    {"quellmar_capture_waveform_report", ToolGroup::None, "POST", "/v1/agent/waveform/report/capture", ToolQuery::None,
     "Write a PNG screenshot of the waveform with a JSON sidecar.",
     R"({"type":"object","properties":{"target":{"type":"string","enum":["main_waveform","cpu_package"]},"output_path":{"type":"string"}},"required":["target","output_path"]})"},
    {"quellmar_save_waveform", ToolGroup::None, "POST", "/v1/agent/waveform/save", ToolQuery::None,
     "Save the samples as a .qm file.", R"({"type":"object","properties":{"path":{"type":"string"}},"required":["path"]})"},
    {"quellmar_export_waveform", ToolGroup::WaveformConverter, "POST", "/v1/agent/waveform/export", ToolQuery::None,
     "Export the waveform as CSV or VCD.",
     R"({"type":"object","properties":{"format":{"type":"string","enum":["csv","vcd"]},"path":{"type":"string"}},"required":["format","path"]})"},
    {"quellmar_waveform_signals", ToolGroup::None, "GET", "/v1/agent/waveform/signals", ToolQuery::OffsetLimitVisible,
     "List the waveform's signals.",
     R"({"type":"object","properties":{"offset":{"type":"integer","minimum":0},"limit":{"type":"integer","minimum":1,"maximum":1000},"visible_only":{"type":"boolean"}}})"},
    {"quellmar_reorder_waveform_signals", ToolGroup::None, "POST", "/v1/agent/waveform/signals/reorder", ToolQuery::None,
     "Move signals before or after another signal.",
     R"({"type":"object","properties":{"source_indices":{"type":"array","items":{"type":"integer","minimum":0}},"target_index":{"type":"integer","minimum":0},"placement":{"type":"string","enum":["before","after"]}},"required":["source_indices","target_index","placement"]})"},
    {"quellmar_waveform_edges", ToolGroup::None, "POST", "/v1/agent/waveform/edges", ToolQuery::None,
     "List the edges of up to 64 signals in a time window.", ANY_OBJECT},
    {"quellmar_check_timing", ToolGroup::None, "POST", "/v1/agent/waveform/timing/check", ToolQuery::None,
     "Check timing limits against the captured edges.", ANY_OBJECT},
    {"quellmar_wait", ToolGroup::None, {}, {}, ToolQuery::None,
     "Wait until a background operation has finished, or the time-out passes.",
     R"({"type":"object","properties":{"until":{"type":"string","enum":["chain_scan_done","capture_stopped","terminal_idle","cpu_operation_done","waveform_load_done","waveform_save_done","waveform_report_done","cpu_debug_read_done"]},"timeout_ms":{"type":"integer","minimum":100,"maximum":9000}},"required":["until"],"additionalProperties":false})"},
    {"quellmar_mcu_status", ToolGroup::McuDebug, "GET", "/v1/agent/mcu", ToolQuery::None, "Read the MCU debug state.", NO_ARGUMENTS},
    {"quellmar_mcu_read_memory", ToolGroup::McuDebug, "POST", "/v1/agent/mcu/memory/read", ToolQuery::None,
     "Read words of MCU memory.",
     R"({"type":"object","properties":{"address":{"type":["integer","string"]},"words":{"type":"integer","minimum":1}},"required":["address"]})"},
    {"quellmar_cpu_debug_status", ToolGroup::CpuDebug, "GET", "/v1/agent/cpu-debug", ToolQuery::None, "Read the CPU debug state.", NO_ARGUMENTS},
    {"quellmar_cpu_debug_read", ToolGroup::CpuDebug, "POST", "/v1/agent/cpu-debug/read", ToolQuery::None,
     "Read the CPU debug port.", NO_ARGUMENTS},
    {"quellmar_terminal_status", ToolGroup::None, "GET", "/v1/agent/terminal", ToolQuery::Limit,
     "Read the serial terminal's state and newest lines.",
     R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000}}})"},
    {"quellmar_refresh_terminal_ports", ToolGroup::None, "POST", "/v1/agent/terminal/ports/refresh", ToolQuery::None,
     "List the serial ports again.", NO_ARGUMENTS},
    {"quellmar_configure_terminal", ToolGroup::None, "POST", "/v1/agent/terminal/configure", ToolQuery::None,
     "Choose the serial port and baud rate.",
     R"({"type":"object","properties":{"port_index":{"type":"integer","minimum":0},"baud_rate":{"type":"integer","minimum":300,"maximum":4000000}}})"},
    {"quellmar_connect_terminal", ToolGroup::None, "POST", "/v1/agent/terminal/connect", ToolQuery::None, "Open the serial port.", NO_ARGUMENTS},
    {"quellmar_disconnect_terminal", ToolGroup::None, "POST", "/v1/agent/terminal/disconnect", ToolQuery::None,
     "Close the serial port.", NO_ARGUMENTS},
    {"quellmar_run_terminal_workflow", ToolGroup::None, "POST", "/v1/agent/terminal/workflow", ToolQuery::None,
     "Run send / delay / expect steps on the serial terminal.", ANY_OBJECT},
    {"quellmar_run_terminal_macro", ToolGroup::None, "POST", "/v1/agent/terminal/macro/run", ToolQuery::None,
     "Run a terminal macro.", R"({"type":"object","properties":{"source":{"type":"string"}},"required":["source"]})"},
    {"quellmar_stop_terminal_macro", ToolGroup::None, "POST", "/v1/agent/terminal/macro/stop", ToolQuery::None,
     "Stop the running terminal macro.", NO_ARGUMENTS},
}};

std::uint64_t unsigned_argument(const nlohmann::ordered_json& arguments, const char* key, std::uint64_t fallback) {
    if (!arguments.is_object()) return fallback;
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_number_unsigned()) return fallback;
    return it->get<std::uint64_t>();
}

}  // namespace

std::span<const ToolEntry> tool_table() { return TOOLS; }

const ToolEntry* find_tool(std::string_view name) {
    for (const ToolEntry& tool : TOOLS)
        if (tool.name == name) return &tool;
    return nullptr;
}

bool tool_available(std::string_view name, std::uint8_t tool_flags) {
    const ToolEntry* tool = find_tool(name);
    if (tool == nullptr || tool->group == ToolGroup::None) return true;
    return (tool_flags & static_cast<std::uint8_t>(tool->group)) != 0;
}

nlohmann::json tool_descriptor(std::string_view name, std::string_view description, nlohmann::json input_schema) {
    return {{"name", std::string(name)}, {"description", std::string(description)}, {"inputSchema", std::move(input_schema)}};
}

nlohmann::json build_tool_catalogue() {
    nlohmann::json catalogue = nlohmann::json::array();
    for (const ToolEntry& tool : TOOLS)
        catalogue.push_back(tool_descriptor(tool.name, tool.description, nlohmann::json::parse(tool.input_schema)));
    return catalogue;
}

nlohmann::json tools_list_result(std::uint8_t tool_flags) {
    nlohmann::json kept = nlohmann::json::array();
    for (auto& descriptor : build_tool_catalogue()) {
        if (!descriptor.is_object()) continue;
        const auto name = descriptor.find("name");
        if (name == descriptor.end() || !name->is_string()) continue;
        if (tool_available(name->get<std::string>(), tool_flags)) kept.push_back(std::move(descriptor));
    }
    return kept;
}

std::string tool_query(ToolQuery query, const nlohmann::ordered_json& arguments) {
    switch (query) {
        case ToolQuery::None: return {};
        case ToolQuery::Limit: return "limit=" + std::to_string(unsigned_argument(arguments, "limit", 200));
        case ToolQuery::AfterIdLimit:
            return "after_id=" + std::to_string(unsigned_argument(arguments, "after_id", 0)) +
                   "&limit=" + std::to_string(unsigned_argument(arguments, "limit", 50));
        case ToolQuery::OffsetLimitVisible: {
            bool visible = true;
            if (arguments.is_object())
                if (const auto it = arguments.find("visible_only"); it != arguments.end() && it->is_boolean()) visible = it->get<bool>();
            return "offset=" + std::to_string(unsigned_argument(arguments, "offset", 0)) +
                   "&limit=" + std::to_string(unsigned_argument(arguments, "limit", 200)) +
                   "&visible_only=" + (visible ? "true" : "false");
        }
    }
    return {};
}

ToolCallOutcome tool_call_to_route(std::string_view name, const nlohmann::ordered_json& arguments) {
    const ToolEntry* tool = find_tool(name);
    if (tool == nullptr || tool->method.empty())
        return http::bad_request_reply("mcp_tool_unknown", "Unknown Quellmar MCP tool: " + std::string(name));
    const AgentRouteRequest request{std::string(tool->method), std::string(tool->path), tool_query(tool->query, arguments), arguments};
    RouteOutcome outcome = parse_agent_route(request);
    if (auto* command = std::get_if<AgentCommand>(&outcome)) return std::move(*command);
    if (auto* reply = std::get_if<http::AgentReply>(&outcome)) return std::move(*reply);
    return http::internal_error_reply("mcp_tool_route_missing", "MCP tool route is missing");
}

}  // namespace qv::agent::mcp
