#pragma once
// The agent's terminal workflow request: typed send, delay and expect steps with an overall time
// budget, decoded from the request's JSON body, then checked and turned into runner steps.
//
// Body: {"steps": [{"type": "send", "text": "status"}, {"type": "expect", "text": "OK",
// "timeout_ms": 2000}, {"type": "delay", "milliseconds": 100}], "timeout_ms": 5000}. Objects are
// read member by member in ascending name order; arrays are the positional forms
// [steps, timeout_ms] and [type, members...]. Decode errors are the JSON reader's sentences.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "terminal/terminal_step.h"

namespace qv::terminal {

inline constexpr std::uint64_t kWorkflowDefaultTimeoutMs = 60000;
inline constexpr std::uint64_t kWorkflowExpectDefaultMs = 30000;
inline constexpr std::uint64_t kWorkflowMaxMs = 300000;
inline constexpr std::size_t kWorkflowMaxSteps = 64;
inline constexpr std::size_t kWorkflowMaxTextBytes = 4096;

struct AgentSendStep {
    std::string text;
    bool newline = true;
    bool operator==(const AgentSendStep&) const = default;
};
struct AgentDelayStep {
    std::uint64_t milliseconds = 0;
    bool operator==(const AgentDelayStep&) const = default;
};
struct AgentExpectStep {
    std::string text;
    std::uint64_t timeout_ms = kWorkflowExpectDefaultMs;
    bool operator==(const AgentExpectStep&) const = default;
};
using AgentTerminalStep = std::variant<AgentSendStep, AgentDelayStep, AgentExpectStep>;

struct AgentTerminalWorkflowRequest {
    std::vector<AgentTerminalStep> steps;
    std::uint64_t timeout_ms = kWorkflowDefaultTimeoutMs;
    bool operator==(const AgentTerminalWorkflowRequest&) const = default;
};

Result<AgentTerminalStep, std::string> decode_agent_terminal_step(const nlohmann::json& value);
Result<AgentTerminalWorkflowRequest, std::string> decode_terminal_workflow(const nlohmann::json& body);

// The checks in their fixed order; the first failure's sentence, or the runner's steps.
Result<std::vector<TerminalStep>, std::string> validate_terminal_workflow(const AgentTerminalWorkflowRequest& request);

}  // namespace qv::terminal
