/*
 * Picks which part of the activity log to show, links the status message to its entry and colours
 * rows by level. The log is only read, and entries are identified by sequence, not position.
 */
#include "app/view/system_log.h"

namespace qv::app::view {

// The comparison guards the unsigned subtraction: 1000 entries start at 700, and 300 or fewer at
// 0.
std::size_t first_shown_log_entry(std::size_t count) { return count > SYSTEM_LOG_ROWS ? count - SYSTEM_LOG_ROWS : 0; }

std::optional<std::uint64_t> status_log_line(const std::vector<activity::ActivityLogEntry>& entries, std::string_view status,
                                             std::uint64_t sequence_when_set) {
    // Every message starts with an empty string, so an empty status would match the newest entry;
    // it goes straight to the sequence lookup.
    if (!status.empty()) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (std::string_view(it->message).starts_with(status)) return it->sequence;
    }
    // The outer loop runs over the sequences, so the earlier one wins when both are in the log.
    for (const std::uint64_t wanted : {sequence_when_set, sequence_when_set + 1}) {
        for (const auto& entry : entries)
            if (entry.sequence == wanted) return wanted;
    }
    return std::nullopt;
}

std::array<std::uint8_t, 3> log_level_colour(activity::LogLevel level) {
    switch (level) {
        case activity::LogLevel::Success: return {52, 211, 153};
        case activity::LogLevel::Warning: return {251, 191, 36};
        case activity::LogLevel::Error: return {248, 113, 113};
        case activity::LogLevel::Info:
        case activity::LogLevel::Data: break;
    }
    return {190, 190, 190};
}

}  // namespace qv::app::view
