#pragma once
// What the Agent tab's summary section and the main window's Agent activity line show: the
// fixed capability texts, and one row per recent agent activity with its age.

#include "agent/agent_activity.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

using Rgb = std::array<std::uint8_t, 3>;

// The section's fixed English texts; the drawing translates each.
inline constexpr std::string_view AGENT_SUMMARY_HEADING = "What a connected agent can do";
inline constexpr std::array<std::string_view, 4> AGENT_SUMMARY_CAPABILITIES = {
    "Read the status, the log, waveform edges and timing checks",
    "Connect a cable, scan the chain, start and stop capture",
    "Load BSDL and pin files, open recordings as replays",
    "Use the serial terminal and run bounded macros",
};
inline constexpr std::string_view AGENT_SUMMARY_BULLET = "\xE2\x80\xA2  ";  // bullet and two blanks
inline constexpr std::string_view AGENT_SUMMARY_NOTE =
    "Boundary scan stays in SAMPLE: pins are observed and never driven through boundary scan.";
inline constexpr std::string_view AGENT_RECENT_HEADING = "Recent commands";
inline constexpr std::string_view AGENT_NO_COMMANDS = "No agent commands yet.";
inline constexpr float AGENT_SUMMARY_HEADING_SIZE = 15;
inline constexpr float AGENT_SUMMARY_GAP_AFTER_HEADING = 4;
inline constexpr float AGENT_SUMMARY_GAP_BEFORE_RECENT = 10;
inline constexpr Rgb AGENT_SUMMARY_HEADING_COLOUR = {245, 245, 245};
inline constexpr Rgb AGENT_SUMMARY_GREY = {151, 151, 151};

// The phrase, or "{phrase} ×{count}" once it has repeated.
std::string agent_activity_text(const agent::AgentActivity& activity);

// Whole seconds right-aligned in four characters and "s" ("  12s"); wider ages widen the field.
std::string agent_age_field(std::chrono::nanoseconds age);

struct AgentSummaryRow {
    std::string age;   // monospace, grey
    std::string text;  // normal style
    bool operator==(const AgentSummaryRow&) const = default;
};

// One row per activity, newest first; an `at` after `now` counts as age zero.
std::vector<AgentSummaryRow> agent_summary_rows(const agent::AgentActivities& activities, platform::MonotonicInstant now);

// The Agent activity line over the main window: entries stay this long, fading out over the
// last part of it, and older positions are drawn fainter.
inline constexpr std::chrono::seconds AGENT_ACTIVITY_VISIBLE{20};
inline constexpr std::chrono::seconds AGENT_ACTIVITY_FADE{5};
inline constexpr std::array<float, 5> AGENT_ACTIVITY_POSITION_OPACITY = {1.0f, 0.78f, 0.60f, 0.44f, 0.30f};
// A new newest entry fades in over a quarter second.
inline constexpr float AGENT_ACTIVITY_APPEAR_PER_SECOND = 4;

struct AgentActivityLineItem {
    std::string text;
    float opacity = 1;  // the fade times the position's factor
    bool operator==(const AgentActivityLineItem&) const = default;
};

// In list order, every entry younger than AGENT_ACTIVITY_VISIBLE; an entry too old to show
// still takes up its position.
std::vector<AgentActivityLineItem> agent_activity_line(const agent::AgentActivities& activities,
                                                       platform::MonotonicInstant now);

// 0 to 1 over the newest entry's first quarter second; 1 with no entries.
float agent_activity_appear(const agent::AgentActivities& activities, platform::MonotonicInstant now);

}  // namespace qv::app::view
