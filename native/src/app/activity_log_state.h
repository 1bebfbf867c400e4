#pragma once
// The application's event list and the sequence the user has seen.

#include "app/foundation_services.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::app {

struct ActivityLogState {
    std::vector<ActivityLogEntry> activity_log;
    std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();
    std::uint64_t activity_log_sequence = 0;
    std::uint64_t log_seen_sequence = 0;
};

void push_activity_log(ActivityLogState& log, std::uint8_t level, std::string message);

}  // namespace qv::app
