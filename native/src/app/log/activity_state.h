#pragma once
// The application's event list and the sequence the user has seen.

#include "activity/activity_log.h"

#include <cstdint>

namespace qv::app {

struct ActivityState {
    activity::ActivityLog activity_log;  // entries, newest sequence and the start-up instant
    std::uint64_t log_seen_sequence = 0;
};

}  // namespace qv::app
