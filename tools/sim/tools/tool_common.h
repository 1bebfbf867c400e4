#pragma once
// Shared start-up of the fake vendor tools: the scenario from QV_SIM_SCENARIO, the event log
// from QV_SIM_LOG, and the behaviour knobs every tool honours (delays, a grandchild that holds
// the output pipes, never becoming ready, chatter and standard-error text).

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The scenario's `chatter` in the order a real tool prints it. Lines that carry the streaming
// scripts' sample marker stand for a stray line in the sample stream: a real tool can print those
// only after its script has loaded the instruction and started shifting, so they are held back
// until the first data-register shift; every other line comes before the script runs.
struct Chatter {
    std::vector<std::string> before_script;
    std::vector<std::string> with_samples;
};
Chatter split_chatter(const std::vector<std::string>& lines);

void sleep_ms(std::uint64_t ms);
void sleep_us(std::uint64_t us);

}  // namespace qv::sim
