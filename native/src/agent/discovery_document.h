#pragma once
// The discovery document of GET /v1/agent/tools: the bridge's name, transport, MCP path and a
// fixed list of example calls. It depends on no state, so every request gets the same bytes.

#include <nlohmann/json.hpp>

namespace qv::agent {

nlohmann::json agent_discovery_document();

}  // namespace qv::agent
