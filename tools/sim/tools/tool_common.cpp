/*
 * Prepares a simulated tool's run from environment variables and scenario knobs. A tool first
 * loads its context, then applies the start knobs, and prints its own lines after that, with the
 * scenario's chatter split into those for before the script and those for the sample stream.
 */
#include "tools/tool_common.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace qv::sim {

std::optional<ToolContext> load_tool_context(const char* tool_name) {
    ToolContext ctx;
    ctx.log = std::make_unique<EventLog>();
    ctx.log->set_keep_in_memory(false);
    if (const char* log_path = std::getenv("QV_SIM_LOG")) ctx.log->open_file(log_path);
    const char* path = std::getenv("QV_SIM_SCENARIO");
    if (!path || !*path) {
        std::fprintf(stderr, "%s (simulated): QV_SIM_SCENARIO names no scenario file\n", tool_name);
        return std::nullopt;
    }
    auto scenario = load_scenario_file(path);
    if (!scenario) {
        std::fprintf(stderr, "%s (simulated): %s\n", tool_name, scenario.error().c_str());
        return std::nullopt;
    }
    ctx.scenario = std::move(scenario.value());
    // Reached only with a loaded scenario, so a failed start leaves no "started" note.
    ctx.log->note(tool_name, "started");
    return ctx;
}

Chatter split_chatter(const std::vector<std::string>& lines) {
    static constexpr std::string_view kSampleMarker = "QUELLMAR_SAMPLE=";
    Chatter out;
    // Each group keeps the scenario's order among its own lines.
    for (const std::string& line : lines)
        (line.starts_with(kSampleMarker) ? out.with_samples : out.before_script).push_back(line);
    return out;
}

void sleep_ms(std::uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void sleep_us(std::uint64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

void apply_start_knobs(const ToolKnobs& knobs) {
    if (knobs.start_delay_ms) sleep_ms(knobs.start_delay_ms);
    if (knobs.grandchild_hold_ms) {
        // The child inherits stdout and stderr and outlives us: a reader that waits for end of
        // file waits for it too, unless the whole process group is ended.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            sleep_ms(knobs.grandchild_hold_ms);
            // _exit skips the exit handlers and stdio clean-up copied from the parent, which must
            // run only there.
            _exit(0);
        }
    }
    if (knobs.never_ready) {
        // Never returns, so the caller prints nothing; the delay and the fork above have already
        // taken place.
        for (;;) sleep_ms(1000);
    }
}

}  // namespace qv::sim
