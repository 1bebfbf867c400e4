/*
 * Turns events into timed, numbered entries and keeps the list bounded. The shorter push functions
 * all end in push_activity_log_at, which counts the entry, stamps it with the time since the log
 * started, appends it and then trims.
 */
#include "activity/activity_log.h"

#include <cstdio>

namespace qv::activity {

// For example, 3,723,004 ms gives "01:02:03.004". Hours aren't wrapped, so the field can grow past
// two digits, which the buffer has room for.
std::string activity_time_text(std::chrono::nanoseconds elapsed) {
    // Whole milliseconds; 64-bit nanoseconds already cover 292 years, so nothing overflows.
    const std::uint64_t ms = elapsed.count() > 0 ? static_cast<std::uint64_t>(elapsed.count()) / 1'000'000u : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu.%03llu", static_cast<unsigned long long>(ms / 3'600'000),
                  static_cast<unsigned long long>((ms / 60'000) % 60), static_cast<unsigned long long>((ms / 1000) % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

std::string_view activity_level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Success: return "success";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Data: return "data";
    }
    return "info";
}

void push_activity_log_at(ActivityLog& log, LogLevel level, std::string message,
                          platform::MonotonicInstant now) {
    const std::size_t before = log.entries.size();
    log.sequence += 1;
    // A now earlier than started_at gives zero instead of a negative span.
    const auto elapsed = now > log.started_at ? now - log.started_at : platform::MonotonicClock::duration::zero();
    log.entries.push_back(ActivityLogEntry{activity_time_text(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed)),
                                           std::move(message), log.sequence, level});
    // The size before the append is tested, so the push that finds 10,000 entries makes 10,001 and
    // leaves 8,001. The sequence isn't reset, so it can't serve as an index.
    if (before >= kActivityLogTrimThreshold) {
        // One block move of the remaining entries.
        log.entries.erase(log.entries.begin(), log.entries.begin() + kActivityLogTrimCount);
    }
}

void push_activity_log(ActivityLog& log, LogLevel level, std::string message) {
    push_activity_log_at(log, level, std::move(message), platform::monotonic_now());
}

void push_activity_log_str(ActivityLog& log, LogLevel level, std::string_view message) {
    push_activity_log(log, level, std::string(message));
}

}  // namespace qv::activity
