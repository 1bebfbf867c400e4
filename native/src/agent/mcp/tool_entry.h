#pragma once
// What an MCP tool adds to its agent route: its name, availability group, the query it builds
// from its arguments, and the input schema and description the catalogue advertises.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace qv::agent::mcp {

// Bits of tool_flags; each opens one group of tools.
enum class ToolGroup : std::uint8_t {
    None = 0,
    BoardControl = 0x01,
    CpuBoundaryIo = 0x02,
    TopjtagImport = 0x04,
    McuDebug = 0x08,
    CpuDebug = 0x10,
    WaveformConverter = 0x20,
};

enum class ToolQuery : std::uint8_t { None, Limit, AfterIdLimit, OffsetLimitVisible };

// A tool's input schema: written out as JSON text, or made by a builder.
struct ToolInputSchema {
    constexpr ToolInputSchema(const char* json_text) : text(json_text) {}
    constexpr ToolInputSchema(nlohmann::json (*schema_builder)()) : build(schema_builder) {}
    std::string_view text;
    nlohmann::json (*build)() = nullptr;
};

struct McpTool {
    std::string_view name = {};
    ToolGroup group = ToolGroup::None;
    ToolQuery query = ToolQuery::None;
    ToolInputSchema input_schema;
    std::string_view description = {};
};

}  // namespace qv::agent::mcp
