#pragma once
// A command run to completion and timed from here, for benchmarks that set a figure of their own
// beside a reference tool's (or time a whole program): its wall time and, when run under
// /usr/bin/time, its CPU time and peak resident memory.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv::bench {

struct TimedCommand {
    // The program (a path, or a name looked up in PATH), then its arguments.
    std::vector<std::string> argv;
    std::chrono::milliseconds timeout = std::chrono::minutes(5);
    // Set (or replaced) in the command's environment.
    std::vector<std::pair<std::string, std::string>> env;
    // Where /usr/bin/time writes the command's CPU time and peak memory; without it the command
    // runs directly and only its wall time is measured.
    std::optional<std::filesystem::path> usage_file;
};

// Negative figures are unknown: all of them when the command could not run, failed or timed out;
// the CPU time and peak memory when they were not measured or /usr/bin/time wrote no report.
struct CommandTimes {
    std::chrono::steady_clock::time_point started_at{};  // just before the spawn
    double wall_s = -1.0;  // spawn to exit, as this process saw it
    double cpu_s = -1.0;   // user + system seconds
    double peak_mib = -1.0;
};

CommandTimes time_command(const TimedCommand& command);

}  // namespace qv::bench
