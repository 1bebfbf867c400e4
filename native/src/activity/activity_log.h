#pragma once
// The application's event list, shown in the system-log drawer and served to agents.
// Appended on the UI thread only; bounded: past 10,000 entries the oldest 2,000 go at once.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace qv::activity {

enum class LogLevel : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3, Data = 4 };

struct ActivityLogEntry {
    std::string time_text;   // time since start-up, "HH:MM:SS.mmm" (hours keep counting past 24)
    std::string message;     // stored exactly as the caller worded it
    std::uint64_t sequence;  // 1 for the first entry of the process
    LogLevel level;
};

// The log and its counters; the application state holds one.
struct ActivityLog {
    std::vector<ActivityLogEntry> entries;  // oldest first
    std::uint64_t sequence = 0;             // entries ever appended; never decreases
    platform::MonotonicInstant started_at = platform::monotonic_now();
};

inline constexpr std::size_t kActivityLogTrimThreshold = 10'000;
inline constexpr std::size_t kActivityLogTrimCount = 2'000;

void push_activity_log(ActivityLog& log, LogLevel level, std::string message);
void push_activity_log_str(ActivityLog& log, LogLevel level, std::string_view message);

// The same append with an explicit "now", for tests of the time text.
void push_activity_log_at(ActivityLog& log, LogLevel level, std::string message,
                          platform::MonotonicInstant now);

// "00:00:00.000" form of an elapsed time; negative times count as zero.
std::string activity_time_text(std::chrono::nanoseconds elapsed);

// "info", "success", "warning", "error", "data": the level as agents read it.
std::string_view activity_level_name(LogLevel level);

}  // namespace qv::activity