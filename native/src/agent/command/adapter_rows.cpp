// The rows of the adapter and chain commands: list, refresh, select, connect, disconnect, scan.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;

// Attached only to the SelectAdapter row: std::get throws if the command holds another
// alternative.
std::optional<std::string> select_adapter_phrase(const AgentCommand& c) {
    return "selecting adapter #" + std::to_string(std::get<command::SelectAdapter>(c).index);
}

}  // namespace

constexpr char select_adapter_input_schema[] =
    R"({"type":"object","properties":{"index":{"type":"integer","minimum":0}},"required":["index"],"additionalProperties":false})";

// This specialization has to be declared before the row below names it; otherwise that use would
// instantiate the general template.
template <>
RouteOutcome parse_route<SelectAdapter>(const AgentRouteRequest& r) {
    // Only the form of the index is checked. The parser sees the request alone, so whether such an
    // adapter is listed must be decided when the command is carried out.
    const auto index = non_negative_integer(body_member(r.body, "index"));
    if (!index) return bad_request_reply("adapter_index_invalid", "index must be a non-negative integer");
    return AgentCommand(command::SelectAdapter{*index});
}

// constinit makes the compiler reject a row that needs run-time initialization, so other static
// objects can use it whatever the initialization order. The empty phrase with a null function
// gives this listing no activity text.
constinit const CommandRow Adapters::row{"Adapters", "", nullptr,
    {"GET", "/v1/agent/adapters", without_inputs<Adapters>},
    {"quellmar_adapters", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "List supported USB adapters and the selected adapter."}};

constinit const CommandRow RefreshAdapters::row{"RefreshAdapters", "refreshing JTAG adapters", nullptr,
    {"POST", "/v1/agent/adapters/refresh", without_inputs<RefreshAdapters>},
    {"quellmar_refresh_adapters", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Refresh the USB adapter list."}};

// The fixed phrase is empty because the function builds one from the command: index 2 gives
// "selecting adapter #2".
constinit const CommandRow SelectAdapter::row{"SelectAdapter", "", select_adapter_phrase,
    {"POST", "/v1/agent/adapters/select", parse_route<SelectAdapter>},
    {"quellmar_select_adapter", ToolGroup::None, ToolQuery::None, select_adapter_input_schema,
     "Select a disconnected JTAG adapter by index."}};

constinit const CommandRow Connect::row{"Connect", "connecting the JTAG adapter", nullptr,
    {"POST", "/v1/agent/connect", without_inputs<Connect>},
    {"quellmar_connect", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Connect the selected adapter."}};

constinit const CommandRow Disconnect::row{"Disconnect", "disconnecting the JTAG adapter", nullptr,
    {"POST", "/v1/agent/disconnect", without_inputs<Disconnect>},
    {"quellmar_disconnect", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Stop capture and disconnect the adapter."}};

// Unlike the other rows here, this route carries a second path, "/scan", next to its full one.
constinit const CommandRow ScanChain::row{"ScanChain", "reading the JTAG chain (IDCODE)", nullptr,
    {"POST", "/v1/agent/chain/scan", without_inputs<ScanChain>, "/scan"},
    {"quellmar_scan_chain", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Start a physical JTAG chain and IDCODE scan."}};

}  // namespace qv::agent::command
