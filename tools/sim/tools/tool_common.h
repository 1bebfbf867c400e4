#pragma once
// Shared start-up of the fake vendor tools: the scenario from QV_SIM_SCENARIO, the event log
// from QV_SIM_LOG, and the behaviour knobs every tool honours (delays, a grandchild that holds
// the output pipes, never becoming ready, chatter and standard-error text).

#include <memory>
#include <optional>
#include <string>

#include "core/event_log.h"
#include "core/scenario.h"

namespace qv::sim {

struct ToolContext {
    std::optional<Scenario> scenario;
    std::unique_ptr<EventLog> log;
};

// Loads the scenario; on failure prints the reason on standard error and returns nullopt.
std::optional<ToolContext> load_tool_context(const char* tool_name);

// Runs the knobs that come before any output: the start delay, the grandchild and never-ready.
void apply_start_knobs(const ToolKnobs& knobs);

void sleep_ms(std::uint64_t ms);
void sleep_us(std::uint64_t us);

}  // namespace qv::sim
