/*
 * Turns the list of agent activities into display rows: a plain summary with ages, and a fading
 * line with opacities. Both take their wording from agent_activity_text and their ages from
 * age_of, so repeats and clock order are treated alike. The caller passes `now`, and nothing is
 * kept between calls.
 */
#include "app/view/agent_panel_summary.h"

#include <algorithm>
#include <cstdio>

namespace qv::app::view {
namespace {

std::chrono::nanoseconds age_of(const agent::AgentActivity& activity, platform::MonotonicInstant now) {
    // Stops a later `at` from giving a negative age, which would push the appear factor below
    // zero.
    if (activity.at >= now) return std::chrono::nanoseconds::zero();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now - activity.at);
}

}  // namespace

std::string agent_activity_text(const agent::AgentActivity& activity) {
    if (activity.count < 2) return activity.phrase;
    return activity.phrase + " \xC3\x97" + std::to_string(activity.count);  // U+00D7
}

std::string agent_age_field(std::chrono::nanoseconds age) {
    // The cast drops fractions, so 12.9 s shows as 12.
    const auto seconds = age.count() > 0 ? std::chrono::duration_cast<std::chrono::seconds>(age).count() : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%4llds", static_cast<long long>(seconds));
    return text;
}

std::vector<AgentSummaryRow> agent_summary_rows(const agent::AgentActivities& activities, platform::MonotonicInstant now) {
    std::vector<AgentSummaryRow> rows;
    rows.reserve(activities.size());
    for (const auto& activity : activities) rows.push_back({agent_age_field(age_of(activity, now)), agent_activity_text(activity)});
    return rows;
}

std::vector<AgentActivityLineItem> agent_activity_line(const agent::AgentActivities& activities,
                                                       platform::MonotonicInstant now) {
    using Seconds = std::chrono::duration<float>;
    std::vector<AgentActivityLineItem> items;
    const std::size_t shown = std::min(activities.size(), AGENT_ACTIVITY_POSITION_OPACITY.size());
    for (std::size_t position = 0; position < shown; ++position) {
        const auto& activity = activities[position];
        const auto age = age_of(activity, now);
        // Skips without closing the gap: the next entry keeps its own index and so its fainter
        // factor.
        if (age >= AGENT_ACTIVITY_VISIBLE) continue;
        // Stays at 1 until 5 s remain, then falls linearly. At age 17 s in position 1, 3 / 5 =
        // 0.6, times 0.78 gives 0.468.
        const float fade = std::min(Seconds(AGENT_ACTIVITY_VISIBLE - age).count() / Seconds(AGENT_ACTIVITY_FADE).count(), 1.0f);
        items.push_back({agent_activity_text(activity), fade * AGENT_ACTIVITY_POSITION_OPACITY[position]});
    }
    return items;
}

float agent_activity_appear(const agent::AgentActivities& activities, platform::MonotonicInstant now) {
    if (activities.empty()) return 1;
    const float seconds = std::chrono::duration<float>(age_of(activities.front(), now)).count();
    // An entry 0.1 s old gives 0.4; from 0.25 s on the result is capped at 1.
    return std::min(seconds * AGENT_ACTIVITY_APPEAR_PER_SECOND, 1.0f);
}

}  // namespace qv::app::view
