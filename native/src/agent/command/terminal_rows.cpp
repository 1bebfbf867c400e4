// The rows of the serial terminal commands.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"
#include "terminal/workflow_request.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;
using mcp::ToolQuery;

RouteOutcome terminal_status(const AgentRouteRequest& r) { return AgentCommand(command::TerminalStatus{parse_limit(r.query)}); }

RouteOutcome configure_terminal(const AgentRouteRequest& r) {
    command::ConfigureTerminal settings;
    const Body* port = body_member(r.body, "port_index");
    const Body* baud = body_member(r.body, "baud_rate");
    if (port != nullptr) {
        settings.port_index = non_negative_integer(port);
        if (!settings.port_index) return bad_request_reply("terminal_port_index_invalid", "port_index must be a non-negative integer");
    }
    if (baud != nullptr) {
        const auto rate = non_negative_integer(baud);
        if (!rate || *rate < 300 || *rate > 4'000'000)
            return bad_request_reply("terminal_baud_rate_invalid", "baud_rate must be an integer from 300 through 4000000");
        settings.baud_rate = static_cast<std::uint32_t>(*rate);
    }
    if (port == nullptr && baud == nullptr)
        return bad_request_reply("terminal_configuration_empty", "Provide port_index, baud_rate, or both");
    return AgentCommand(settings);
}

RouteOutcome run_macro(const AgentRouteRequest& r) {
    const Body* source = body_member(r.body, "source");
    if (source == nullptr || !source->is_string() || source->get_ref<const std::string&>().empty())
        return bad_request_reply("terminal_macro_invalid", "source must be a non-empty string");
    return AgentCommand(command::RunTerminalMacro{source->get<std::string>()});
}

// The workflow is decoded here; its limits are checked by the terminal command itself.
RouteOutcome terminal_workflow(const AgentRouteRequest& r) {
    // The reader walks object members in name order, as the sorted form holds them.
    auto request = terminal::decode_terminal_workflow(nlohmann::json::parse(r.body.dump()));
    if (!request.ok()) return bad_request_reply("terminal_workflow_invalid", request.error());
    return AgentCommand(command::RunTerminalWorkflow{std::move(request.value())});
}

}  // namespace

constinit const CommandRow TerminalStatus::row{
    .name = "TerminalStatus",
    .method = "GET",
    .path = "/v1/agent/terminal",
    .parse = terminal_status,
    .tool = {
        .name = "quellmar_terminal_status",
        .query = ToolQuery::Limit,
        .description = "Read Terminal connection, macro state, and receive text.",
        .input_schema =
            R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000,"default":200}},"additionalProperties":false})",
    },
    .quiet = true,
};

constinit const CommandRow RefreshTerminalPorts::row{
    .name = "RefreshTerminalPorts",
    .method = "POST",
    .path = "/v1/agent/terminal/ports/refresh",
    .parse = without_inputs<command::RefreshTerminalPorts>,
    .tool = {
        .name = "quellmar_refresh_terminal_ports",
        .description = "Refresh available serial Terminal ports.",
        .input_schema = empty_input_schema,
    },
    .phrase = "refreshing serial ports",
};

constinit const CommandRow ConfigureTerminal::row{
    .name = "ConfigureTerminal",
    .method = "POST",
    .path = "/v1/agent/terminal/configure",
    .parse = configure_terminal,
    .tool = {
        .name = "quellmar_configure_terminal",
        .description = "Select a serial port index and/or baud rate.",
        .input_schema =
            R"({"type":"object","properties":{"port_index":{"type":"integer","minimum":0},)"
            R"("baud_rate":{"type":"integer","minimum":300,"maximum":4000000}},)"
            R"("anyOf":[{"required":["port_index"]},{"required":["baud_rate"]}],"additionalProperties":false})",
    },
    .phrase = "configuring the terminal",
};

constinit const CommandRow ConnectTerminal::row{
    .name = "ConnectTerminal",
    .method = "POST",
    .path = "/v1/agent/terminal/connect",
    .parse = without_inputs<command::ConnectTerminal>,
    .tool = {
        .name = "quellmar_connect_terminal",
        .description = "Connect the selected Terminal serial port.",
        .input_schema = empty_input_schema,
    },
    .phrase = "connecting the terminal",
};

constinit const CommandRow DisconnectTerminal::row{
    .name = "DisconnectTerminal",
    .method = "POST",
    .path = "/v1/agent/terminal/disconnect",
    .parse = without_inputs<command::DisconnectTerminal>,
    .tool = {
        .name = "quellmar_disconnect_terminal",
        .description = "Disconnect the Terminal serial port.",
        .input_schema = empty_input_schema,
    },
    .phrase = "disconnecting the terminal",
};

constinit const CommandRow RunTerminalWorkflow::row{
    .name = "RunTerminalWorkflow",
    .method = "POST",
    .path = "/v1/agent/terminal/workflow",
    .parse = terminal_workflow,
    .tool = {
        .name = "quellmar_run_terminal_workflow",
        .description =
            "Run Agent-defined send, delay and expect steps on the connected Terminal (Macro Enable must be on). expect waits "
            "for a plain substring in received text. Returns 202 Accepted; call quellmar_wait with until=terminal_idle, then "
            "quellmar_terminal_status for the received text.",
        .input_schema =
            R"({"type":"object","properties":{"steps":{"type":"array","minItems":1,"maxItems":64,"items":{"oneOf":[)"
            R"({"type":"object","properties":{"type":{"const":"send"},"text":{"type":"string","minLength":1,"maxLength":4096},)"
            R"("newline":{"type":"boolean","default":true}},"required":["type","text"],"additionalProperties":false},)"
            R"({"type":"object","properties":{"type":{"const":"delay"},)"
            R"("milliseconds":{"type":"integer","minimum":1,"maximum":300000}},"required":["type","milliseconds"],)"
            R"("additionalProperties":false},)"
            R"({"type":"object","properties":{"type":{"const":"expect"},"text":{"type":"string","minLength":1,"maxLength":4096},)"
            R"("timeout_ms":{"type":"integer","minimum":1,"maximum":300000,"default":30000}},"required":["type","text"],)"
            R"("additionalProperties":false}]}},)"
            R"("timeout_ms":{"type":"integer","minimum":1,"maximum":300000,"default":60000,)"
            R"("description":"Whole-workflow limit; must cover the sum of delay and expect timeouts"}},)"
            R"("required":["steps"],"additionalProperties":false})",
    },
    .phrase = "running a terminal workflow",
};

constinit const CommandRow RunTerminalMacro::row{
    .name = "RunTerminalMacro",
    .method = "POST",
    .path = "/v1/agent/terminal/macro/run",
    .parse = run_macro,
    .tool = {
        .name = "quellmar_run_terminal_macro",
        .description = "Run a bounded register-oriented Terminal macro.",
        .input_schema =
            R"({"type":"object","properties":{"source":{"type":"string","minLength":1,"maxLength":65536}},)"
            R"("required":["source"],"additionalProperties":false})",
    },
    .phrase = "running a terminal macro",
};

constinit const CommandRow StopTerminalMacro::row{
    .name = "StopTerminalMacro",
    .method = "POST",
    .path = "/v1/agent/terminal/macro/stop",
    .parse = without_inputs<command::StopTerminalMacro>,
    .tool = {
        .name = "quellmar_stop_terminal_macro",
        .description = "Stop the active Terminal macro.",
        .input_schema = empty_input_schema,
    },
    .phrase = "stopping the terminal macro",
};

}  // namespace qv::agent::command
