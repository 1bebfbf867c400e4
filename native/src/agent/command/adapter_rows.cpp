// The rows of the adapter and chain commands: list, refresh, select, connect, disconnect, scan.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;

RouteOutcome select_adapter(const AgentRouteRequest& r) {
    const auto index = non_negative_integer(body_member(r.body, "index"));
    if (!index) return bad_request_reply("adapter_index_invalid", "index must be a non-negative integer");
    return AgentCommand(command::SelectAdapter{*index});
}

std::optional<std::string> select_adapter_phrase(const AgentCommand& c) {
    return "selecting adapter #" + std::to_string(std::get<command::SelectAdapter>(c).index);
}

}  // namespace

constinit const CommandRow Adapters::row{
    .name = "Adapters",
    .method = "GET",
    .path = "/v1/agent/adapters",
    .parse = without_inputs<command::Adapters>,
    .tool = {
        .name = "quellmar_adapters",
        .description = "List supported USB adapters and the selected adapter.",
        .input_schema = empty_input_schema,
    },
    .quiet = true,
};

constinit const CommandRow RefreshAdapters::row{
    .name = "RefreshAdapters",
    .method = "POST",
    .path = "/v1/agent/adapters/refresh",
    .parse = without_inputs<command::RefreshAdapters>,
    .tool = {
        .name = "quellmar_refresh_adapters",
        .description = "Refresh the USB adapter list.",
        .input_schema = empty_input_schema,
    },
    .phrase = "refreshing JTAG adapters",
};

constinit const CommandRow SelectAdapter::row{
    .name = "SelectAdapter",
    .method = "POST",
    .path = "/v1/agent/adapters/select",
    .parse = select_adapter,
    .tool = {
        .name = "quellmar_select_adapter",
        .description = "Select a disconnected JTAG adapter by index.",
        .input_schema =
            R"({"type":"object","properties":{"index":{"type":"integer","minimum":0}},"required":["index"],"additionalProperties":false})",
    },
    .make_phrase = select_adapter_phrase,
};

constinit const CommandRow Connect::row{
    .name = "Connect",
    .method = "POST",
    .path = "/v1/agent/connect",
    .parse = without_inputs<command::Connect>,
    .tool = {
        .name = "quellmar_connect",
        .description = "Connect the selected adapter.",
        .input_schema = empty_input_schema,
    },
    .phrase = "connecting the JTAG adapter",
};

constinit const CommandRow Disconnect::row{
    .name = "Disconnect",
    .method = "POST",
    .path = "/v1/agent/disconnect",
    .parse = without_inputs<command::Disconnect>,
    .tool = {
        .name = "quellmar_disconnect",
        .description = "Stop capture and disconnect the adapter.",
        .input_schema = empty_input_schema,
    },
    .phrase = "disconnecting the JTAG adapter",
};

constinit const CommandRow ScanChain::row{
    .name = "ScanChain",
    .method = "POST",
    .path = "/v1/agent/chain/scan",
    .short_path = "/scan",
    .parse = without_inputs<command::ScanChain>,
    .tool = {
        .name = "quellmar_scan_chain",
        .description = "Start a physical JTAG chain and IDCODE scan.",
        .input_schema = empty_input_schema,
    },
    .phrase = "reading the JTAG chain (IDCODE)",
};

}  // namespace qv::agent::command
