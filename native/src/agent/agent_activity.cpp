/*
 * Keeps the recent agent phrases, merging a repeat only with the front entry: A, B, A stays three
 * entries, while A, A becomes one counted twice.
 */
#include "agent/agent_activity.h"

namespace qv::agent {

void record_agent_activity(AgentActivities& activities, std::string phrase, platform::MonotonicInstant now) {
    if (!activities.empty() && activities.front().phrase == phrase) {
        activities.front().at = now;
        activities.front().count += 1;
        return;
    }
    activities.push_front(AgentActivity{std::move(phrase), now, 1});
    while (activities.size() > MAX_AGENT_ACTIVITIES) activities.pop_back();
}

}  // namespace qv::agent
