// The rows of the status, report and log queries.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {

using mcp::empty_input_schema;
using mcp::limit_input_schema;

// The row limit comes from the query string, as this is a GET route. There is no refusal branch
// here.
template <>
RouteOutcome parse_route<Logs>(const AgentRouteRequest& r) { return AgentCommand(command::Logs{parse_limit(r.query)}); }

// The fourth route value is the older short path; "/status" and the full path share one parser and
// so make the same command.
constinit const CommandRow Status::row{"Status", "", nullptr,
    {"GET", "/v1/agent/status", without_inputs<Status>, "/status"},
    {"quellmar_status", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Read adapter, JTAG, capture, model, waveform, and Log state."}};

constinit const CommandRow Report::row{"Report", "", nullptr,
    {"GET", "/v1/agent/report", without_inputs<Report>},
    {"quellmar_report", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Read a machine-readable Quellmar interface and state report."}};

// ToolQuery::Limit pairs with limit_input_schema and with parse_limit above; all three have to
// describe the same single input.
constinit const CommandRow Logs::row{"Logs", "", nullptr,
    {"GET", "/v1/agent/logs", parse_route<Logs>},
    {"quellmar_logs", ToolGroup::None, ToolQuery::Limit, limit_input_schema,
     "Read recent System Log rows."}};

}  // namespace qv::agent::command
