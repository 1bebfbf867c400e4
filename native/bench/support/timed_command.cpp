/*
 * Spawns a command, waits for it and measures the wall time around the wait. With a usage file the
 * command is wrapped in /usr/bin/time, whose report is parsed afterwards for CPU time and peak
 * memory.
 */
#include "support/timed_command.h"

#include <fstream>

#include "platform/process.h"

namespace qv::bench {

CommandTimes time_command(const TimedCommand& command) {
    platform::SpawnOptions spawn;
    if (command.usage_file) {
        spawn.program = "/usr/bin/time";
        // The field order must match the extraction below: elapsed seconds, peak KiB, user and
        // system seconds.
        spawn.args = {"-f", "%e %M %U %S", "-o", command.usage_file->string()};
        spawn.args.insert(spawn.args.end(), command.argv.begin(), command.argv.end());
    } else if (!command.argv.empty()) {
        spawn.program = command.argv.front();
        spawn.args.assign(command.argv.begin() + 1, command.argv.end());
    }
    spawn.env = command.env;
    const auto start = std::chrono::steady_clock::now();
    auto run = platform::run_captured(spawn, {command.timeout});
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.ok() || !run->status.success()) return {};
    CommandTimes times;
    times.started_at = start;
    times.wall_s = wall;
    if (!command.usage_file) return times;
    std::ifstream report(*command.usage_file);
    double elapsed = 0, kib = 0, user = 0, system = 0;
    // An unreadable report leaves CPU and memory at -1 but keeps the wall time. The elapsed field
    // is read only to step past it.
    if (report >> elapsed >> kib >> user >> system) {
        times.cpu_s = user + system;
        times.peak_mib = kib / 1024.0;
    }
    return times;
}

}  // namespace qv::bench
