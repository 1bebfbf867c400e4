// The rows of the MCU and HPS debug-port commands.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;

// Writes the activity phrase from the parsed command, so the default word count is already filled
// in. With words = 16 and address "0x20000000" it gives "reading 16 MCU memory word(s) at
// 0x20000000".
std::optional<std::string> memory_read_phrase(const AgentCommand& c) {
    // std::get throws if the variant holds another command, so this maker may be named only in the
    // McuReadMemory row.
    const auto& read = std::get<command::McuReadMemory>(c);
    return "reading " + std::to_string(read.words) + " MCU memory word(s) at " + read.address;
}

}  // namespace

// The range 1 to 256 and the default of 16 are written again in the parser below; change both
// places together, or clients are told limits that the route does not apply.
constexpr char mcu_read_memory_input_schema[] =
    R"({"type":"object","properties":{"address":{"type":["integer","string"]},)"
    R"("words":{"type":"integer","minimum":1,"maximum":256,"default":16}},"required":["address"],)"
    R"("additionalProperties":false})";

// Checks address first, then unknown fields, then words. A body with no address and a misspelt
// field is therefore answered with mcu_address_required.
template <>
RouteOutcome parse_route<McuReadMemory>(const AgentRouteRequest& r) {
    const Body* address = body_member(r.body, "address");
    std::string text;
    // Both accepted forms end up as text, because the command carries the address as a string. The
    // integer 536870912 becomes "536870912" in decimal, while the string "0x20000000" is kept as
    // given.
    if (const auto number = non_negative_integer(address)) text = std::to_string(*number);
    else if (address != nullptr && address->is_string()) text = address->get<std::string>();
    else
        return bad_request_reply("mcu_address_required",
                                 "address is required: a word-aligned integer or a hex string such as \"0x20000000\".");
    if (r.body.is_object())
        for (const auto& member : r.body.items())
            if (member.key() != "address" && member.key() != "words")
                return bad_request_reply("mcu_read_invalid",
                                         "unknown field `" + member.key() + "`, expected `address` or `words`");
    // An agent that asked for something else must not get 16 words it did not ask for.
    std::uint64_t words = 16;
    // An explicit null counts as not given and keeps the 16. A value that is present but not an
    // integer in range is refused, not clamped: 0, 257 and "8" each get a 400.
    if (const Body* given = body_member(r.body, "words"); given != nullptr && !given->is_null()) {
        const auto number = non_negative_integer(given);
        if (!number || *number < 1 || *number > 256)
            return bad_request_reply("mcu_read_invalid", "words must be an integer from 1 through 256");
        words = *number;
    }
    return AgentCommand(command::McuReadMemory{std::move(text), words});
}

// With an empty phrase and no maker, quiet() is true, so polling this status shows no activity.
constinit const CommandRow McuStatus::row{"McuStatus", "", nullptr,
    {"GET", "/v1/agent/mcu", without_inputs<McuStatus>},
    {"quellmar_mcu_status", ToolGroup::McuDebug, ToolQuery::None, empty_input_schema,
     "MCU Debug extension: debug probes on USB, the session the operator connected (probe, core type, cores) and core 0 state (running, halted, sleeping, locked up). Read-only. Agents cannot connect: connecting halts the CPU briefly, so the operator does it in the MCU tab."}};

// The fixed phrase is empty because the text depends on the request; the non-null maker keeps
// quiet() false.
constinit const CommandRow McuReadMemory::row{"McuReadMemory", "", memory_read_phrase,
    {"POST", "/v1/agent/mcu/memory/read", parse_route<McuReadMemory>},
    {"quellmar_mcu_read_memory", ToolGroup::McuDebug, ToolQuery::None, mcu_read_memory_input_schema,
     "Read 1-256 32-bit words of MCU memory through the debug port while the program keeps running (values can change between reads). Needs a session the operator connected in the MCU tab. address is word-aligned: an integer or a hex string such as \"0x20000000\"."}};

constinit const CommandRow CpuDebugStatus::row{"CpuDebugStatus", "", nullptr,
    {"GET", "/v1/agent/cpu-debug", without_inputs<CpuDebugStatus>},
    {"quellmar_cpu_debug_status", ToolGroup::CpuDebug, ToolQuery::None, empty_input_schema,
     "CPU Debug extension: the DE1-SoC HPS (Cortex-A9) debug port as last read through Quartus: IDCODE, debug and system power, sticky errors and the selected access port; whether a read is running and what blocks one (no DE1 in the scanned chain, a busy cable). Read-only."}};

// Unlike the status row above, this command starts work, so it uses POST and carries a phrase.
constinit const CommandRow CpuDebugRead::row{"CpuDebugRead", "reading the DE1 HPS debug port", nullptr,
    {"POST", "/v1/agent/cpu-debug/read", without_inputs<CpuDebugRead>},
    {"quellmar_cpu_debug_read", ToolGroup::CpuDebug, ToolQuery::None, empty_input_schema,
     "Read the DE1-SoC HPS debug port again (IDCODE, CTRL/STAT, SELECT) through Quartus. Writes nothing and does not stop the CPU. Returns 202 Accepted: wait with quellmar_wait until cpu_debug_read_done, then call quellmar_cpu_debug_status. Needs a scanned chain that shows the DE1-SoC and an idle cable."}};

}  // namespace qv::agent::command
