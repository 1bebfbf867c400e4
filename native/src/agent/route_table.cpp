// The routes are the command table's: each row's path, and its older short path where it has one.
#include "agent/route_table.h"

#include "agent/command/command_table.h"

#include <vector>

namespace qv::agent {

std::span<const RouteEntry> agent_routes() {
    static const std::vector<RouteEntry> routes = [] {
        std::vector<RouteEntry> all;
        for (const command::CommandRow* row : command::table()) {
            const command::CommandRoute& route = row->route;
            all.push_back({route.method, route.path, route.parse});
            if (!route.short_path.empty()) all.push_back({route.method, route.short_path, route.parse});
        }
        return all;
    }();
    return routes;
}

RouteOutcome parse_agent_route(const AgentRouteRequest& request) {
    for (const RouteEntry& route : agent_routes())
        if (route.method == request.method && route.path == request.path) return route.build(request);
    return RouteNotFound{};
}

}  // namespace qv::agent
