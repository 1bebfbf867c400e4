// The row of the DE1-SoC board-control command.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

#include <cstdio>

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::de1_control_input_schema;

// Spells out the value only for a register write, the one action whose operand appears in the
// phrase.
std::optional<std::string> board_control_phrase(const AgentCommand& c) {
    const WireRequest& request = std::get<command::De1Control>(c).request;
    // There is no default case, so compilers that check enum switches can point out an action
    // added without a phrase.
    switch (request.action) {
        case WireAction::Initialize: return "DE1 control: initialize session";
        case WireAction::Reinitialize: return "DE1 control: reinitialize session";
        case WireAction::Recover: return "DE1 control: recover";
        case WireAction::ReadStatus: return "DE1 control: read status";
        case WireAction::WriteControl: {
            // Two hex digits and the terminating zero. A control value of 10 gives "0A", so the
            // phrase ends in 0x0A.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(request.control));
            return std::string("DE1 control: write control register 0x") + hex;
        }
        case WireAction::ClearErrors: return "DE1 control: clear errors";
    }
    // Reached only if the action holds a value outside the listed ones; the command then has no
    // phrase.
    return std::nullopt;
}

}  // namespace

template <>
RouteOutcome parse_route<De1Control>(const AgentRouteRequest& r) {
    // Refused before the body is read, so a stray query parameter fails the request instead of
    // being silently ignored.
    if (!r.query.empty())
        return bad_request_reply("de1_request_invalid", "DE1 control does not accept query or raw transport parameters.");
    // Body errors share one code and one message, which states the whole accepted form, so a
    // caller cannot tell from the reply which field was wrong.
    auto request = read_wire_request(r.body);
    if (!request)
        return bad_request_reply("de1_request_invalid",
                                 "Use only action=initialize, reinitialize, read_status, write_control with a byte control, "
                                 "clear_errors, or recover; no other fields.");
    return AgentCommand(command::De1Control{request.value()});
}

// Belongs to the BoardControl tool group and not to None. The fixed phrase is empty because
// board_control_phrase chooses the text by action.
constinit const CommandRow De1Control::row{"De1Control", "", board_control_phrase,
    {"POST", "/v1/agent/de1/control", parse_route<De1Control>},
    {"quellmar_de1_control", ToolGroup::BoardControl, ToolQuery::None, de1_control_input_schema,
     "FPGA session-v2 fixed CSR control (256-bit) over the JTAG cable. Initialize on a freshly configured unbound target. Explicit reinitialize requires a previously confirmed host session, no pending outcome and fresh unbound-target evidence; it does not reset FPGA configuration. Requires the exact validated cable and idle JTAG. After uncertainty use recover only; it queries, never rebinds or repeats a write. The meaning of the 8-bit control byte and of read_status is defined by the loaded FPGA design. Acknowledgement is not hardware acceptance."}};

}  // namespace qv::agent::command
