// The MCP tool table: every command row's tool with the row's route, in the table's order, and
// quellmar_wait, which the endpoint serves itself.
#include "agent/mcp/tool_table.h"

#include "agent/command/command_table.h"

#include <vector>

namespace qv::agent::mcp {
namespace {

constexpr ToolEntry WAIT_TOOL_ENTRY{
    WAIT_TOOL, ToolGroup::None, {}, {}, ToolQuery::None,
    "Wait up to timeout_ms (max 9000) for an operation that returned 202 Accepted to finish, then return the relevant "
    "state. Call again while reached is false.",
    R"({"type":"object","properties":{"until":{"type":"string","enum":["chain_scan_done","capture_stopped",)"
    R"("terminal_idle","cpu_operation_done","waveform_load_done","waveform_save_done","waveform_report_done",)"
    R"("cpu_debug_read_done"]},"timeout_ms":{"type":"integer","minimum":100,"maximum":9000,"default":5000}},)"
    R"("required":["until"],"additionalProperties":false})"};

// Agents have always found the wait tool right after the waveform analysis tools.
constexpr std::size_t WAIT_TOOL_PLACE = command_index<command::CheckTiming> + 1;

ToolEntry entry_of(const command::CommandRow& row) {
    const McpTool& tool = row.tool;
    return {tool.name, tool.group, row.route.method, row.route.path, tool.query, tool.description, tool.input_schema};
}

}  // namespace

std::span<const ToolEntry> tool_table() {
    static const std::vector<ToolEntry> tools = [] {
        std::vector<ToolEntry> all;
        for (const command::CommandRow* row : command::table()) {
            if (all.size() == WAIT_TOOL_PLACE) all.push_back(WAIT_TOOL_ENTRY);
            all.push_back(entry_of(*row));
        }
        return all;
    }();
    return tools;
}

const ToolEntry* find_tool(std::string_view name) {
    for (const ToolEntry& tool : tool_table())
        if (tool.name == name) return &tool;
    return nullptr;
}

}  // namespace qv::agent::mcp
