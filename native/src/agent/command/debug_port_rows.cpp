// The rows of the MCU and HPS debug-port commands.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;
using mcp::ToolGroup;

RouteOutcome mcu_read_memory(const AgentRouteRequest& r) {
    const Body* address = body_member(r.body, "address");
    std::string text;
    if (const auto number = non_negative_integer(address)) text = std::to_string(*number);
    else if (address != nullptr && address->is_string()) text = address->get<std::string>();
    else
        return bad_request_reply("mcu_address_required",
                                 "address is required: a word-aligned integer or a hex string such as \"0x20000000\".");
    const auto words = non_negative_integer(body_member(r.body, "words")).value_or(16);
    return AgentCommand(command::McuReadMemory{std::move(text), words});
}

std::optional<std::string> memory_read_phrase(const AgentCommand& c) {
    const auto& read = std::get<command::McuReadMemory>(c);
    return "reading " + std::to_string(read.words) + " MCU memory word(s) at " + read.address;
}

}  // namespace

constinit const CommandRow McuStatus::row{
    .name = "McuStatus",
    .method = "GET",
    .path = "/v1/agent/mcu",
    .parse = without_inputs<command::McuStatus>,
    .tool = {
        .name = "quellmar_mcu_status",
        .group = ToolGroup::McuDebug,
        .description =
            "MCU Debug extension: debug probes on USB, the session the operator connected (probe, core type, cores) and core 0 "
            "state (running, halted, sleeping, locked up). Read-only. Agents cannot connect: connecting halts the CPU briefly, "
            "so the operator does it in the MCU tab.",
        .input_schema = empty_input_schema,
    },
    .quiet = true,
};

constinit const CommandRow McuReadMemory::row{
    .name = "McuReadMemory",
    .method = "POST",
    .path = "/v1/agent/mcu/memory/read",
    .parse = mcu_read_memory,
    .tool = {
        .name = "quellmar_mcu_read_memory",
        .group = ToolGroup::McuDebug,
        .description =
            "Read 1-256 32-bit words of MCU memory through the debug port while the program keeps running (values can change "
            "between reads). Needs a session the operator connected in the MCU tab. address is word-aligned: an integer or a "
            "hex string such as \"0x20000000\".",
        .input_schema =
            R"({"type":"object","properties":{"address":{"type":["integer","string"]},)"
            R"("words":{"type":"integer","minimum":1,"maximum":256,"default":16}},"required":["address"],)"
            R"("additionalProperties":false})",
    },
    .make_phrase = memory_read_phrase,
};

constinit const CommandRow CpuDebugStatus::row{
    .name = "CpuDebugStatus",
    .method = "GET",
    .path = "/v1/agent/cpu-debug",
    .parse = without_inputs<command::CpuDebugStatus>,
    .tool = {
        .name = "quellmar_cpu_debug_status",
        .group = ToolGroup::CpuDebug,
        .description =
            "CPU Debug extension: the DE1-SoC HPS (Cortex-A9) debug port as last read through Quartus: IDCODE, debug and system "
            "power, sticky errors and the selected access port; whether a read is running and what blocks one (no DE1 in the "
            "scanned chain, a busy cable). Read-only.",
        .input_schema = empty_input_schema,
    },
    .quiet = true,
};

constinit const CommandRow CpuDebugRead::row{
    .name = "CpuDebugRead",
    .method = "POST",
    .path = "/v1/agent/cpu-debug/read",
    .parse = without_inputs<command::CpuDebugRead>,
    .tool = {
        .name = "quellmar_cpu_debug_read",
        .group = ToolGroup::CpuDebug,
        .description =
            "Read the DE1-SoC HPS debug port again (IDCODE, CTRL/STAT, SELECT) through Quartus. Writes nothing and does not stop "
            "the CPU. Returns 202 Accepted: wait with quellmar_wait until cpu_debug_read_done, then call "
            "quellmar_cpu_debug_status. Needs a scanned chain that shows the DE1-SoC and an idle cable.",
        .input_schema = empty_input_schema,
    },
    .phrase = "reading the DE1 HPS debug port",
};

}  // namespace qv::agent::command
