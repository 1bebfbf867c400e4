#pragma once
// What the system log panel shows: the newest rows of the activity log and their colours.

#include "activity/activity_log.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv::app::view {

// The panel lays out at most this many of the newest entries.
inline constexpr std::size_t SYSTEM_LOG_ROWS = 300;

// Index of the first entry shown of a log of `count` entries (oldest first).
std::size_t first_shown_log_entry(std::size_t count);

// Opaque (r, g, b) of a log row's message.
std::array<std::uint8_t, 3> log_level_colour(activity::LogLevel level);

}  // namespace qv::app::view
