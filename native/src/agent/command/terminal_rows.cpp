// The rows of the serial terminal commands.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"
#include "terminal/workflow_request.h"

namespace qv::agent::command {

using http::bad_request_reply;
using mcp::empty_input_schema;
using mcp::limit_input_schema;

// Takes its limit from the query string and has no refusal branch, like the log query.
template <>
RouteOutcome parse_route<TerminalStatus>(const AgentRouteRequest& r) { return AgentCommand(command::TerminalStatus{parse_limit(r.query)}); }

// The anyOf asks for at least one of the two settings and also allows both. The parser repeats
// this rule and the baud range, so a change to either belongs in both places.
constexpr char configure_terminal_input_schema[] =
    R"({"type":"object","properties":{"port_index":{"type":"integer","minimum":0},)"
    R"("baud_rate":{"type":"integer","minimum":300,"maximum":4000000}},)"
    R"("anyOf":[{"required":["port_index"]},{"required":["baud_rate"]}],"additionalProperties":false})";

// Each setting is handled separately and stays empty when it is absent. {"baud_rate":115200} makes
// a command with that rate and no port_index, which tells "leave it alone" apart from "set it to
// 0".
template <>
RouteOutcome parse_route<ConfigureTerminal>(const AgentRouteRequest& r) {
    command::ConfigureTerminal settings;
    const Body* port = body_member(r.body, "port_index");
    const Body* baud = body_member(r.body, "baud_rate");
    if (port != nullptr) {
        // The result goes straight into the command's optional field. An empty result can then
        // only mean a bad value, because the member is known to be present at this point.
        settings.port_index = non_negative_integer(port);
        if (!settings.port_index) return bad_request_reply("terminal_port_index_invalid", "port_index must be a non-negative integer");
    }
    if (baud != nullptr) {
        const auto rate = non_negative_integer(baud);
        // The empty test comes first so that the rate is not read when there is none. Both ends
        // are accepted: 300 and 4000000 pass, 299 and 4000001 do not.
        if (!rate || *rate < 300 || *rate > 4'000'000)
            return bad_request_reply("terminal_baud_rate_invalid", "baud_rate must be an integer from 300 through 4000000");
        // The narrowing loses nothing, as the check above caps the rate at 4000000, well inside 32
        // bits.
        settings.baud_rate = static_cast<std::uint32_t>(*rate);
    }
    // Tests the members and not the parsed fields, so a setting that was given but invalid has
    // already been answered with its own more exact code.
    if (port == nullptr && baud == nullptr)
        return bad_request_reply("terminal_configuration_empty", "Provide port_index, baud_rate, or both");
    return AgentCommand(settings);
}

constexpr char run_macro_input_schema[] =
    R"({"type":"object","properties":{"source":{"type":"string","minLength":1,"maxLength":65536}},)"
    R"("required":["source"],"additionalProperties":false})";

// Passes the macro text on unparsed; only its presence, type and non-emptiness are settled here.
// Text made of spaces alone counts as non-empty.
template <>
RouteOutcome parse_route<RunTerminalMacro>(const AgentRouteRequest& r) {
    const Body* source = body_member(r.body, "source");
    // The order of these tests matters: the pointer must be checked before use, and get_ref throws
    // when the value is not a string.
    if (source == nullptr || !source->is_string() || source->get_ref<const std::string&>().empty())
        return bad_request_reply("terminal_macro_invalid", "source must be a non-empty string");
    return AgentCommand(command::RunTerminalMacro{source->get<std::string>()});
}

// The outer timeout has to cover the steps' own times. Two expect steps at the default 30000 ms
// add up to 60000, which just equals the default limit; a third makes 90000, so timeout_ms must
// then be raised. The oneOf selects the step's shape by its constant type value.
constexpr char terminal_workflow_input_schema[] =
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
    R"("required":["steps"],"additionalProperties":false})";

// The workflow is decoded here; its limits are checked by the terminal command itself.
template <>
RouteOutcome parse_route<RunTerminalWorkflow>(const AgentRouteRequest& r) {
    // The reader walks object members in name order, as the sorted form holds them.
    auto request = terminal::decode_terminal_workflow(nlohmann::json::parse(r.body.dump()));
    // The decoder's own message is passed on, so the client learns what was wrong in the workflow
    // and not just that it failed.
    if (!request.ok()) return bad_request_reply("terminal_workflow_invalid", request.error());
    return AgentCommand(command::RunTerminalWorkflow{std::move(request.value())});
}

// The limit from the query string goes with ToolQuery::Limit; the empty phrase and null maker make
// this query quiet.
constinit const CommandRow TerminalStatus::row{"TerminalStatus", "", nullptr,
    {"GET", "/v1/agent/terminal", parse_route<TerminalStatus>},
    {"quellmar_terminal_status", ToolGroup::None, ToolQuery::Limit, limit_input_schema,
     "Read Terminal connection, macro state, and receive text."}};

// Although it returns to the same port list a status query may show, this is a POST with a phrase,
// because it asks for a fresh look at the ports.
constinit const CommandRow RefreshTerminalPorts::row{"RefreshTerminalPorts", "refreshing serial ports", nullptr,
    {"POST", "/v1/agent/terminal/ports/refresh", without_inputs<RefreshTerminalPorts>},
    {"quellmar_refresh_terminal_ports", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Refresh available serial Terminal ports."}};

constinit const CommandRow ConfigureTerminal::row{"ConfigureTerminal", "configuring the terminal", nullptr,
    {"POST", "/v1/agent/terminal/configure", parse_route<ConfigureTerminal>},
    {"quellmar_configure_terminal", ToolGroup::None, ToolQuery::None, configure_terminal_input_schema,
     "Select a serial port index and/or baud rate."}};

// Takes no port or rate: it connects the port already selected, so a client that wants another one
// sends ConfigureTerminal first.
constinit const CommandRow ConnectTerminal::row{"ConnectTerminal", "connecting the terminal", nullptr,
    {"POST", "/v1/agent/terminal/connect", without_inputs<ConnectTerminal>},
    {"quellmar_connect_terminal", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Connect the selected Terminal serial port."}};

constinit const CommandRow DisconnectTerminal::row{"DisconnectTerminal", "disconnecting the terminal", nullptr,
    {"POST", "/v1/agent/terminal/disconnect", without_inputs<DisconnectTerminal>},
    {"quellmar_disconnect_terminal", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Disconnect the Terminal serial port."}};

// The phrase is fixed, so neither the steps nor the text they send appear in the activity display.
constinit const CommandRow RunTerminalWorkflow::row{"RunTerminalWorkflow", "running a terminal workflow", nullptr,
    {"POST", "/v1/agent/terminal/workflow", parse_route<RunTerminalWorkflow>},
    {"quellmar_run_terminal_workflow", ToolGroup::None, ToolQuery::None, terminal_workflow_input_schema,
     "Run Agent-defined send, delay and expect steps on the connected Terminal (Macro Enable must be on). expect waits for a plain substring in received text. Returns 202 Accepted; call quellmar_wait with until=terminal_idle, then quellmar_terminal_status for the received text."}};

// As with the workflow, the macro source is kept out of the phrase.
constinit const CommandRow RunTerminalMacro::row{"RunTerminalMacro", "running a terminal macro", nullptr,
    {"POST", "/v1/agent/terminal/macro/run", parse_route<RunTerminalMacro>},
    {"quellmar_run_terminal_macro", ToolGroup::None, ToolQuery::None, run_macro_input_schema,
     "Run a bounded register-oriented Terminal macro."}};

// Takes no inputs, so a request cannot say which macro to stop; it addresses the active one.
constinit const CommandRow StopTerminalMacro::row{"StopTerminalMacro", "stopping the terminal macro", nullptr,
    {"POST", "/v1/agent/terminal/macro/stop", without_inputs<StopTerminalMacro>},
    {"quellmar_stop_terminal_macro", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Stop the active Terminal macro."}};

}  // namespace qv::agent::command
