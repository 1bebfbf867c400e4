#pragma once
// The Agent Bridge: the loopback HTTP server through which a local agent drives the program.
// Starting binds 127.0.0.1 and starts the listener thread; the handle is what the application
// holds while the bridge runs, and dropping it stops the listener (connections still being
// served finish on their own threads within their deadlines).

#include "agent/command_handoff.h"
#include "agent/http/accept_loop.h"
#include "agent/http/connection_handler.h"
#include "agent/mcp/wait_tool.h"
#include "platform/io_error.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace qv::agent {

inline constexpr std::uint16_t DEFAULT_AGENT_PORT = 18080;
inline constexpr int LISTEN_BACKLOG = 128;

struct BridgeOptions {
    std::uint16_t port = DEFAULT_AGENT_PORT;  // 0 picks a free port (tests)
    std::string access_code;
    http::AcceptLoopSettings accept;
    http::ConnectionTiming connection;
    HandoffContext handoff;
    mcp::WaitTiming wait;
    // Milliseconds since 1970 (0 before it); the system clock unless replaced.
    std::function<std::uint64_t()> wall_clock_ms;
};

std::uint64_t system_wall_clock_ms();

// State shared by the handle, the listener and every connection thread.
struct BridgeShared;

class AgentBridgeHandle final : public AgentLink {
public:
    static Result<std::unique_ptr<AgentBridgeHandle>, platform::IoError> start(BridgeOptions options);
    ~AgentBridgeHandle() override;
    AgentBridgeHandle(const AgentBridgeHandle&) = delete;
    AgentBridgeHandle& operator=(const AgentBridgeHandle&) = delete;

    std::uint16_t port() const { return port_; }
    CommandReceiver& commands() override { return commands_; }
    std::uint64_t last_mcp_request_ms() const;
    void store_tool_flags(std::uint8_t flags) override;
    void publish_reads(std::shared_ptr<const ReadView> view) override;
    // False once the listener has ended on a failure of its socket: the window then shows
    // the bridge as stopped.
    bool listening() const;

private:
    AgentBridgeHandle(std::shared_ptr<BridgeShared> shared, CommandReceiver commands, std::uint16_t port);
    std::shared_ptr<BridgeShared> shared_;
    CommandReceiver commands_;
    std::thread listener_;
    std::uint16_t port_ = 0;
};

// Answers one admitted request: the discovery document, the MCP endpoint or a route.
http::AgentReply answer_agent_request(const AgentRouteRequest& request, CommandSender& sender,
                                      std::uint8_t tool_flags, BridgeShared& shared);

}  // namespace qv::agent
