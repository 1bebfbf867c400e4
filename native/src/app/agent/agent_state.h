#pragma once
// The Agent Bridge as the application holds it: the running bridge (absent while stopped), the
// pairing settings with the access code, what agents recently made the application do, and the
// AI Debug conversation.

#include "agent/agent_activity.h"
#include "agent/agent_bridge.h"
#include "agent/ai_debug/ai_debug_conversation.h"
#include "agent/command_handoff.h"
#include "agent/connection_file.h"
#include "app/agent/agent_read_view.h"
#include "app/agent/report_jobs.h"
#include "app/view/agent_mcp_card.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qv::app {

inline constexpr std::string_view AGENT_MCP_PACKAGE_VERSION = "0.1.0-beta.2";

// A capture/start whose Start Scan waits for its chain read: the reply goes once that read has
// been judged, 202 only for a capture that started.
struct PendingCaptureStart {
    agent::ReplySender reply;
    std::uint64_t attempt = 0;          // the Start Scan it waits for
    std::optional<std::string> phrase;  // recorded when the capture starts
};

struct AgentState {
    std::unique_ptr<agent::AgentBridgeHandle> bridge;
    std::optional<agent::AgentMcpPairing> pairing;
    // Newest first, at most five; written only by the per-frame command hand-off.
    agent::AgentActivities recent_agent_activities;
    // The hand-off's clock for deadlines and activity times; tests replace it.
    agent::MonotonicClockFn clock = platform::monotonic_now;
    // The AI Debug conversation of the Agent panel; memory only, never saved.
    agent::ai_debug::AiDebugConversation ai_debug;
    // The Agent tab's message box; zero-filled when sent or cleared.
    std::string ai_debug_input;
    // The Agent MCP card's client choice and whether the access code shows in clear; never saved.
    view::McpClientKind mcp_client = view::McpClientKind::ClaudeCode;
    bool mcp_code_visible = false;
    // The reports being finished off the UI thread.
    std::unique_ptr<ReportJobs> reports = std::make_unique<ReportJobs>();
    std::optional<PendingCaptureStart> pending_capture_start;
    // The replies of commands answered later than their frame, until the frame forwards them.
    agent::DeferredAnswers deferred;
    // The main waveform's store as the last frame left it for edge and timing requests.
    std::shared_ptr<AgentStoreReads> store_reads = std::make_shared<AgentStoreReads>();
    // The view last handed to the bridge for read-only requests.
    std::shared_ptr<const AgentReadView> reads;

    // The bridge counts as running only while its listener accepts.
    bool running() const { return bridge && bridge->listening(); }
};

// The port the bridge binds: 18080, unless the program's test build chose another.
std::uint16_t agent_bridge_port();
void set_agent_bridge_port_for_tests(std::uint16_t port);

}  // namespace qv::app
