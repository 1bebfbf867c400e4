#pragma once
// Where and how the agent activity overlay draws its rows at the top right of the main window:
// the newest row behind "● Agent: " in a larger font, older rows sliding down as a new one
// appears, over-long rows scrolled (the newest) or shortened with "…" (the others).

#include "agent/agent_activity.h"
#include "app/window/layout_rects.h"

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

inline constexpr std::string_view AGENT_OVERLAY_PREFIX = "\xE2\x97\x8F Agent: ";  // "● Agent: "
inline constexpr float AGENT_OVERLAY_RIGHT_INSET = 44;
inline constexpr float AGENT_OVERLAY_TOP_INSET = 52;
inline constexpr float AGENT_OVERLAY_ROW_PITCH = 18;
inline constexpr float AGENT_OVERLAY_FIRST_FONT_SIZE = 14.5f;
inline constexpr float AGENT_OVERLAY_OTHER_FONT_SIZE = 13.0f;
inline constexpr float AGENT_OVERLAY_MAX_WIDTH = 440;
inline constexpr float AGENT_OVERLAY_SCROLL_SPEED = 45;  // points per second
inline constexpr float AGENT_OVERLAY_SCROLL_GAP = 60;

struct AgentOverlayRow {
    std::string text;
    float font_size = AGENT_OVERLAY_OTHER_FONT_SIZE;
    float alpha = 1;
    float y = 0;         // top of the row
    bool first = false;  // the newest row: scrolls instead of being shortened
};

// The rows to draw below `content_top`; empty when every entry is 20 seconds old or more.
std::vector<AgentOverlayRow> agent_overlay_rows(const agent::AgentActivities& activities, platform::MonotonicInstant now,
                                                float content_top);

// Where the rows go on screen. The window's free bands (the top toolbar between its status line
// and its right-hand controls, the tab row after its last tab) hold them, in that order, as many
// rows as each band's height takes at the row pitch; a row that would touch an open popup, menu
// or tooltip is left out, and rows beyond the bands' room are not drawn. So the rows never lie
// over a control.
inline constexpr float AGENT_OVERLAY_BAND_INSET = 8;      // from the band's right edge
inline constexpr float AGENT_OVERLAY_MIN_BAND_WIDTH = 80;  // narrower bands hold no row

struct PlacedOverlayRow {
    std::string text;
    float font_size = AGENT_OVERLAY_OTHER_FONT_SIZE;
    float alpha = 1;
    float right = 0;      // the text's right edge
    float y = 0;          // its top
    float max_width = 0;  // at most AGENT_OVERLAY_MAX_WIDTH
    bool first = false;
};

std::vector<PlacedOverlayRow> place_overlay_rows(const std::vector<AgentOverlayRow>& rows, std::span<const Rect> bands,
                                                 std::span<const Rect> obstacles);

// An older row's text cut to `max_width`: characters go from the end, "…" is appended, until it
// fits; a text that would keep fewer than four characters is left whole.
std::string shorten_overlay_text(std::string_view text, float max_width, const std::function<float(std::string_view)>& width_of);

// How far the scrolling newest row has moved left at `input_seconds` (toolkit time).
float overlay_scroll_offset(double input_seconds, float text_width);

// Opacity 0..1 as a colour alpha byte scaled by `scale` (255 for text, 220 for the shadow).
std::uint8_t overlay_alpha_byte(float alpha, float scale);

}  // namespace qv::app::view
