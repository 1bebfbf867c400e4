#pragma once
// The Agent Bridge as the window runs it: start, per-frame hand-off, stop, the code, the
// commands' answers and the documents agents read.
// Each takes the application it acts on; the subsystem's state is its MainApp member.

#include "activity/activity_log.h"
#include "agent/agent_bridge.h"
#include "agent/agent_command.h"
#include "agent/command_handoff.h"
#include "agent/http/agent_reply.h"
#include "base/result.h"
#include "platform/clock.h"
#include "platform/io_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace qv::app {

class MainApp;

// Agent Bridge: the start after the agreement (or at the end of start-up), the per-frame
// hand-off, the stop, and the commands' answers.
void finish_agent_mcp_start(MainApp& app);
void install_agent_mcp_package(MainApp& app);
void pump_agent_requests(MainApp& app);
void stop_agent_bridge(MainApp& app);
// The Agent MCP card's "Regenerate code": stops the bridge, saves a new code and restarts.
void regenerate_agent_mcp_code(MainApp& app);
std::uint8_t agent_tool_flags(const MainApp& app);
nlohmann::json agent_status_json(const MainApp& app);
// Interfaces, status, waveform analysis and recent problems, all on the calling thread; runs the
// vendor-tool searches. The frame hands the report to a worker instead (report_jobs.h).
nlohmann::json agent_report_json(const MainApp& app);
// At start-up: reads the stored pairing code and the package state before the bridge starts.
void settle_agent_mcp_at_startup(MainApp& app);
// One line of the Agent MCP card's status, also written to the activity log.
void report_agent_mcp(MainApp& app, activity::LogLevel level, std::string message);
// Starts the loopback bridge with the given pairing code.
Result<std::unique_ptr<agent::AgentBridgeHandle>, platform::IoError> start_agent_bridge(MainApp& app,
                                                                                       const std::string& code);
// What answers a frame's agent commands: each at once on the UI thread, except the report,
// which is finished on a worker (report_jobs.h). Borrows `app`.
std::unique_ptr<agent::AgentCommandExecutor> frame_command_executor(MainApp& app);
// Runs one agent command on the UI thread and answers it.
agent::http::AgentReply execute_agent_command(MainApp& app, agent::AgentCommand command,
                                              platform::MonotonicInstant deadline);
// The adapter list, the selection, the connected adapter and the FTDI driver's problem.
nlohmann::json adapter_list_json(const MainApp& app);

}  // namespace qv::app
