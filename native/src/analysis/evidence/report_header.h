#pragma once
// The members every exported report opens with, whatever else it holds: its schema, when it
// was made, and the newest lines of the activity log.

#include "activity/activity_log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace qv::analysis::evidence {

// {generated_at_unix_ms, recent_logs, schema}, the log cut to its last `log_limit` entries. The
// report adds its own members to this object.
nlohmann::json report_header_json(std::string_view schema, std::uint64_t generated_at_unix_ms,
                                  std::span<const activity::ActivityLogEntry> log, std::size_t log_limit);

// The last `limit` entries, oldest of them first, as {level, message, timestamp}.
nlohmann::json recent_log_json(std::span<const activity::ActivityLogEntry> log, std::size_t limit);

// Milliseconds since 1970 (truncated), 0 for a time before 1970.
std::uint64_t unix_ms_of(std::chrono::system_clock::time_point when);

}  // namespace qv::analysis::evidence
