#pragma once
// What the system log panel shows: the newest rows of the activity log and their colours.

#include "activity/activity_log.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::app::view {

// The panel lays out at most this many of the newest entries.
inline constexpr std::size_t SYSTEM_LOG_ROWS = 300;

// Index of the first entry shown of a log of `count` entries (oldest first).
std::size_t first_shown_log_entry(std::size_t count);

// The log line of the status message, by its sequence: the newest entry that says it (whole or
// as its start); else, for a status worded apart from its entry (translated, or shorter), the
// entry logged last before it was set, or the first one after. None when the log has neither.
std::optional<std::uint64_t> status_log_line(const std::vector<activity::ActivityLogEntry>& entries, std::string_view status,
                                             std::uint64_t sequence_when_set);

// Opaque (r, g, b) of a log row's message.
std::array<std::uint8_t, 3> log_level_colour(activity::LogLevel level);

}  // namespace qv::app::view
