// The rows of the status, report and log queries.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using mcp::empty_input_schema;
using mcp::ToolQuery;

RouteOutcome logs(const AgentRouteRequest& r) { return AgentCommand(command::Logs{parse_limit(r.query)}); }

}  // namespace

constinit const CommandRow Status::row{
    .name = "Status",
    .method = "GET",
    .path = "/v1/agent/status",
    .short_path = "/status",
    .parse = without_inputs<command::Status>,
    .tool = {
        .name = "quellmar_status",
        .description = "Read adapter, JTAG, capture, model, waveform, and Log state.",
        .input_schema = empty_input_schema,
    },
    .quiet = true,
};

constinit const CommandRow Report::row{
    .name = "Report",
    .method = "GET",
    .path = "/v1/agent/report",
    .parse = without_inputs<command::Report>,
    .tool = {
        .name = "quellmar_report",
        .description = "Read a machine-readable Quellmar interface and state report.",
        .input_schema = empty_input_schema,
    },
    .quiet = true,
};

constinit const CommandRow Logs::row{
    .name = "Logs",
    .method = "GET",
    .path = "/v1/agent/logs",
    .parse = logs,
    .tool = {
        .name = "quellmar_logs",
        .query = ToolQuery::Limit,
        .description = "Read recent System Log rows.",
        .input_schema =
            R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000,"default":200}},"additionalProperties":false})",
    },
    .quiet = true,
};

}  // namespace qv::agent::command
