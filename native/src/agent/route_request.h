#pragma once
// AgentRouteRequest: one agent request as the route table sees it, whether it came over HTTP or
// from an MCP tool call.

#include <nlohmann/json.hpp>

#include <string>

namespace qv::agent {

struct AgentRouteRequest {
    std::string method;  // upper case over HTTP; "GET" or "POST" from a tool call
    std::string path;    // the target before its first "?", not decoded
    std::string query;   // after the first "?", not decoded; empty when there is none
    nlohmann::ordered_json body;  // null for an empty or blank body
};

}  // namespace qv::agent
