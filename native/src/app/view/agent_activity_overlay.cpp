/*
 * Computes the layout of the agent activity overlay without drawing: activities become text rows
 * with size, opacity and position, which can then be placed into free bands beside obstacles.
 * Separate helpers shorten a text to a width, give the offset of a scrolling text and turn an
 * opacity into a byte. Nothing is kept between calls, so time and text measuring come from the
 * caller.
 */
#include "app/view/agent_activity_overlay.h"

#include "app/view/agent_panel_summary.h"
#include "base/unicode_text.h"

#include <algorithm>
#include <cmath>

namespace qv::app::view {

std::vector<AgentOverlayRow> agent_overlay_rows(const agent::AgentActivities& activities, platform::MonotonicInstant now,
                                                float content_top) {
    const auto line = agent_activity_line(activities, now);
    const float appear = agent_activity_appear(activities, now);
    const float y0 = content_top + AGENT_OVERLAY_TOP_INSET;
    std::vector<AgentOverlayRow> rows;
    rows.reserve(line.size());
    for (std::size_t k = 0; k < line.size(); ++k) {
        AgentOverlayRow row;
        // Only the newest row fades in with appear. With appear at 0.25, row 1 sits a quarter
        // pitch below the top and row 2 one and a quarter.
        if (k == 0) {
            row.text = std::string(AGENT_OVERLAY_PREFIX) + line[k].text;
            row.font_size = AGENT_OVERLAY_FIRST_FONT_SIZE;
            row.alpha = line[k].opacity * appear;
            row.y = y0;
            row.first = true;
        } else {
            row.text = line[k].text;
            row.alpha = line[k].opacity;
            // Older rows slide down by one pitch while the newest appears.
            row.y = y0 + (static_cast<float>(k) - 1 + appear) * AGENT_OVERLAY_ROW_PITCH;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

// Strict comparisons: rectangles that merely share an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b) {
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

}  // namespace

// Fills the bands in order with the rows in order, ignoring each row's own y. Rows left when the
// bands run out are not placed.
std::vector<PlacedOverlayRow> place_overlay_rows(const std::vector<AgentOverlayRow>& rows, std::span<const Rect> bands,
                                                 std::span<const Rect> obstacles) {
    std::vector<PlacedOverlayRow> placed;
    std::size_t next = 0;
    for (const Rect& band : bands) {
        if (next >= rows.size()) break;
        const float right = band.max_x - AGENT_OVERLAY_BAND_INSET;
        const float width = std::min(AGENT_OVERLAY_MAX_WIDTH, right - band.min_x - AGENT_OVERLAY_BAND_INSET);
        // Written as negated >= so that a NaN size is skipped too. It also ensures room for at
        // least one row below.
        if (!(width >= AGENT_OVERLAY_MIN_BAND_WIDTH) || !(band.height() >= AGENT_OVERLAY_ROW_PITCH)) continue;
        // With a pitch of 20, a band 50 high has room for 2 rows, which start 5 below its top.
        const auto room = static_cast<std::size_t>(band.height() / AGENT_OVERLAY_ROW_PITCH);
        const std::size_t count = std::min(room, rows.size() - next);
        // The band's rows centred in its height.
        const float top = band.min_y + (band.height() - static_cast<float>(count) * AGENT_OVERLAY_ROW_PITCH) / 2;
        for (std::size_t k = 0; k < count; ++k, ++next) {
            const AgentOverlayRow& row = rows[next];
            const float y = top + static_cast<float>(k) * AGENT_OVERLAY_ROW_PITCH;
            const Rect area{right - width, y, right, y + AGENT_OVERLAY_ROW_PITCH};
            // The loop still advances next, so a covered row is dropped and its slot stays empty.
            if (std::any_of(obstacles.begin(), obstacles.end(), [&](const Rect& o) { return overlaps(area, o); })) continue;
            placed.push_back({row.text, row.font_size, row.alpha, right, y, width, row.first});
        }
    }
    return placed;
}

std::string shorten_overlay_text(std::string_view text, float max_width, const std::function<float(std::string_view)>& width_of) {
    if (width_of(text) <= max_width) return std::string(text);
    std::vector<std::size_t> starts;  // byte offset of each character
    for (std::size_t i = 0; i < text.size(); i += base::decode_utf8_at(text, i).second) starts.push_back(i);
    std::size_t kept = starts.size();
    std::string candidate;
    do {
        // The shortest cut keeps four characters. If that is still too wide, or the text has no
        // more than four, the full text is returned.
        if (kept <= 4) return std::string(text);
        --kept;
        // starts[kept] is where the first dropped character begins, so the cut never splits a
        // UTF-8 sequence.
        candidate = std::string(text.substr(0, starts[kept])) + "\xE2\x80\xA6";
    } while (width_of(candidate) > max_width);
    return candidate;
}

float overlay_scroll_offset(double input_seconds, float text_width) {
    const float period = text_width + AGENT_OVERLAY_SCROLL_GAP;
    // Also catches NaN; fmod with a zero period would give NaN.
    if (!(period > 0)) return 0;
    return std::fmod(static_cast<float>(input_seconds) * AGENT_OVERLAY_SCROLL_SPEED, period);
}

std::uint8_t overlay_alpha_byte(float alpha, float scale) {
    const float v = alpha * scale;
    if (!(v > 0)) return 0;  // NaN included
    // Clamped before the cast, because converting an out-of-range float is undefined. The fraction
    // is cut off: 0.5 at scale 255 gives 127.
    return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

}  // namespace qv::app::view
