#pragma once
// The few latest things agents made the application do, newest first, for the Agent activity
// line, its overlay and the Agent panel. A phrase repeated back to back is counted, not listed
// again.

#include "platform/clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace qv::agent {

inline constexpr std::size_t MAX_AGENT_ACTIVITIES = 5;

struct AgentActivity {
    std::string phrase;               // English, never translated
    platform::MonotonicInstant at;    // the latest occurrence
    std::uint64_t count = 1;          // consecutive commands with this phrase
};

using AgentActivities = std::deque<AgentActivity>;

// The same phrase as the front entry (byte for byte) renews and counts that entry; any other
// goes in front, and the oldest beyond MAX_AGENT_ACTIVITIES drop out.
void record_agent_activity(AgentActivities& activities, std::string phrase, platform::MonotonicInstant now);

}  // namespace qv::agent
