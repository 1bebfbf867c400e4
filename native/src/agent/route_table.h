#pragma once
// The agent route table: method and path to one AgentCommand, checking the request's inputs in
// a fixed order. The routes come from the command table (agent/command/command_table.h).
// Pure: no state, no I/O, safe on any thread.

#include "agent/agent_command.h"
#include "agent/http/agent_reply.h"
#include "agent/route_request.h"

#include <span>
#include <string_view>
#include <variant>

namespace qv::agent {

struct RouteNotFound {
    bool operator==(const RouteNotFound&) const = default;
};

// A command, no route, or the finished 400 reply that names the first invalid input.
using RouteOutcome = std::variant<AgentCommand, RouteNotFound, http::AgentReply>;

RouteOutcome parse_agent_route(const AgentRouteRequest& request);

struct RouteEntry {
    std::string_view method;
    std::string_view path;
    RouteOutcome (*build)(const AgentRouteRequest& request);
};

// Every route, in the order of the command table; a short path follows its row's path.
std::span<const RouteEntry> agent_routes();

}  // namespace qv::agent
