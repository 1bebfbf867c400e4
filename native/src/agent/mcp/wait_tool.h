#pragma once
// quellmar_wait: polls the status document through the UI hand-off until a background
// operation has finished or the time-out passes. A time-out is an answer ("reached": false),
// not an error; a failed poll (busy, timed out) ends the wait with that reply.

#include "agent/http/agent_reply.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace qv::agent::mcp {

enum class WaitUntil : std::uint8_t {
    ChainScanDone,
    CaptureStopped,
    TerminalIdle,
    CpuOperationDone,
    CpuDebugReadDone,
    WaveformLoadDone,
    WaveformSaveDone,
    WaveformReportDone,
};

std::optional<WaitUntil> wait_until_from_text(std::string_view text);
std::string_view wait_until_text(WaitUntil until);
bool wait_condition_reached(WaitUntil until, const nlohmann::json& status_document);

struct WaitTiming {
    std::chrono::milliseconds poll_interval{150};
};

// One status request through the hand-off.
using StatusPoll = std::function<http::AgentReply()>;

http::AgentReply wait_for_operation(const StatusPoll& poll_status, const nlohmann::ordered_json& arguments,
                                    const WaitTiming& timing = {});

}  // namespace qv::agent::mcp
