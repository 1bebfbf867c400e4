// The catalogue of MCP tool descriptors and its availability filter.
#include "agent/mcp/tool_table.h"

#include "agent/mcp/tool_schemas.h"

namespace qv::agent::mcp {
namespace {

nlohmann::json input_schema_of(const ToolEntry& tool) {
    // A set builder wins. In the text form build is null and the text is parsed afresh on each
    // call, and parse throws if it is malformed.
    if (tool.input_schema.build != nullptr) return tool.input_schema.build();
    return nlohmann::json::parse(tool.input_schema.text);
}

}  // namespace

// A tool without a group passes whatever the flags, and so does a name the table lacks;
// tool_call_to_route is what refuses unknown names. With flags 0x09, BoardControl (0x01) and
// McuDebug (0x08) tools pass and CpuDebug (0x10) ones do not.
bool tool_available(std::string_view name, std::uint8_t tool_flags) {
    const ToolEntry* tool = find_tool(name);
    if (tool == nullptr || tool->group == ToolGroup::None) return true;
    return (tool_flags & static_cast<std::uint8_t>(tool->group)) != 0;
}

nlohmann::json tool_descriptor(std::string_view name, std::string_view description, nlohmann::json input_schema) {
    return {{"name", std::string(name)}, {"description", std::string(description)}, {"inputSchema", std::move(input_schema)}};
}

nlohmann::json build_tool_catalogue() {
    nlohmann::json catalogue = nlohmann::json::array();
    for (const ToolEntry& tool : tool_table()) catalogue.push_back(tool_descriptor(tool.name, tool.description, input_schema_of(tool)));
    return catalogue;
}

nlohmann::json tools_list_result(std::uint8_t tool_flags) {
    nlohmann::json kept = nlohmann::json::array();
    for (auto& descriptor : build_tool_catalogue()) {
        const auto name = descriptor.find("name");
        if (name == descriptor.end() || !name->is_string()) continue;
        // The name is a reference into the descriptor, so the check has to finish before the
        // descriptor is moved out.
        if (tool_available(name->get_ref<const std::string&>(), tool_flags)) kept.push_back(std::move(descriptor));
    }
    return {{"tools", std::move(kept)}};
}

}  // namespace qv::agent::mcp
