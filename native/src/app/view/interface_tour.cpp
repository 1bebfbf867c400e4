/*
 * Holds no state of its own: a position from 0 to 4 indexes the ordered stops, the stop picks its
 * texts and its target rectangle, and the placement sets the card beside that rectangle. A
 * button's action then goes through tour_move, which gives the next position or ends the tour.
 * Positions outside the range are tolerated by the functions that take one, so none of them reads
 * past the array.
 */
#include "app/view/interface_tour.h"

#include <algorithm>

namespace qv::app::view {
namespace {

// The agent activity rows' band, measured from the content area's top right corner.
constexpr float AGENT_BAND_LEFT_INSET = 376;
// Both insets count leftwards from the right edge, so the band is 376 - 36 = 340 wide, and 72 - 48
// = 24 high.
constexpr float AGENT_BAND_RIGHT_INSET = 36;
constexpr float AGENT_BAND_TOP = 48;
constexpr float AGENT_BAND_BOTTOM = 72;

// The card's assumed height for keeping it on screen, and its gaps to the target.
constexpr float CARD_MAX_WIDTH = 300;
constexpr float CARD_MIN_WIDTH = 120;
// Used only in the vertical clamp; a card that grows taller than this can run past the bottom
// edge.
constexpr float CARD_HEIGHT_ROOM = 158;

}  // namespace

const std::array<TourStop, TOUR_STOP_COUNT>& interface_tour_steps() {
    // The order here is the tour's order. An entry left out would still compile and become
    // PinsDrawer, the zero value, so keep the list and TOUR_STOP_COUNT in step.
    static constexpr std::array<TourStop, TOUR_STOP_COUNT> steps{TourStop::PinsDrawer, TourStop::Resolution,
                                                                 TourStop::DetailsDrawer, TourStop::SystemLog,
                                                                 TourStop::AgentActivity};
    return steps;
}

std::string_view tour_stop_title(TourStop stop) {
    switch (stop) {
        case TourStop::PinsDrawer: return "Pins drawer";
        case TourStop::Resolution: return "Resolution";
        case TourStop::DetailsDrawer: return "Details drawer";
        case TourStop::SystemLog: return "System log";
        case TourStop::AgentActivity: return "Agent activity";
    }
    return "";
}

std::string_view tour_stop_hint(TourStop stop) {
    switch (stop) {
        case TourStop::PinsDrawer:
            return "These rows sit beside the waveform lanes and scroll with them: drag a row to reorder, the eye hides "
                   "it, right-click to rename or set the trigger. All lists every pin. A .QM keeps its old layout until "
                   "you save. The handle on its edge folds the drawer away.";
        case TourStop::Resolution:
            return "The real time between waveform samples, measured from this capture. A pulse shorter than this can "
                   "be missed. Click it for capture details.";
        case TourStop::DetailsDrawer:
            return "Capture, connection, pin and agent details. The drawer stays closed so the waveform keeps the full "
                   "width; click a tab to open it.";
        case TourStop::SystemLog: return "The newest log line shows in this bar; the Log button opens the full log.";
        case TourStop::AgentActivity:
            return "When an AI agent drives Quellmar over MCP, what it is doing appears here in small text, up to five "
                   "lines.";
    }
    return "";
}

std::optional<Rect> tour_target(TourStop stop, const LayoutRects& rects, const Rect& content) {
    switch (stop) {
        // A folded drawer has no rectangle, so the activity bar is ringed instead; with neither
        // recorded the result is empty.
        case TourStop::PinsDrawer: return rects.pins_drawer ? rects.pins_drawer : rects.activity_bar;
        case TourStop::Resolution: return rects.resolution_readout;
        case TourStop::DetailsDrawer: return rects.details;
        case TourStop::SystemLog: return rects.system_log;
        case TourStop::AgentActivity:
            return Rect{content.max_x - AGENT_BAND_LEFT_INSET, content.min_y + AGENT_BAND_TOP,
                        content.max_x - AGENT_BAND_RIGHT_INSET, content.min_y + AGENT_BAND_BOTTOM};
    }
    return std::nullopt;
}

// The range test comes first because it guards the array index.
bool tour_opens_pins_drawer(std::size_t position, bool cpu_page) {
    return position < TOUR_STOP_COUNT && interface_tour_steps()[position] == TourStop::PinsDrawer && !cpu_page;
}

TourCardPlacement tour_card_placement(const Rect& c, const Rect& t) {
    // The minimum wins over the content's width: content 1000 wide gives 300, 200 gives 176, and
    // 100 gives 120, wider than the content itself.
    const float width = std::min(std::max(c.width() - 24, CARD_MIN_WIDTH), CARD_MAX_WIDTH);
    const float target_centre_x = (t.min_x + t.max_x) * 0.5f;
    const float content_centre_x = (c.min_x + c.max_x) * 0.5f;
    float x = 0, y = 0;
    // The first matching case wins. In content from 0 to 1000 a target from 900 to 980 has its
    // centre at 940, past 750, so the card starts at 900 - 300 - 22 = 578.
    if (target_centre_x > content_centre_x + c.width() * 0.25f) {
        x = t.min_x - width - 22;
        y = std::max(t.min_y, c.min_y + 80);
    } else if (t.center_y() > c.max_y - 120) {
        x = t.min_x + 24;
        // The assumed card height of 158 plus a gap of 8.
        y = t.min_y - 166;
    } else if (t.height() > 0.4f * c.height()) {
        x = t.max_x + 18;
        y = t.center_y() - 75;
    } else {
        x = t.min_x;
        y = t.max_y + 12;
    }
    // The upper bound is raised to the lower one because std::clamp is undefined when they cross.
    // In content from 0 to 100 the card is 120 wide, the bound -36 becomes 8, and the left edge
    // stays in view.
    x = std::clamp(x, c.min_x + 8, std::max(c.min_x + 8, c.max_x - width - 16));
    y = std::clamp(y, c.min_y + 8, std::max(c.min_y + 8, c.max_y - CARD_HEIGHT_ROOM));
    return {x, y, width};
}

TourButtons tour_buttons(std::size_t position) {
    return {position > 0, position + 1 < TOUR_STOP_COUNT ? TOUR_NEXT_LABEL : TOUR_LAST_LABEL};
}

TourMove tour_move(std::size_t position, TourAction action) {
    switch (action) {
        case TourAction::None: return {position};
        // The position is unsigned, so 0 - 1 would wrap to a huge value.
        case TourAction::Back: return {position == 0 ? 0 : position - 1};
        case TourAction::Next:
            if (position + 1 >= TOUR_STOP_COUNT) return {std::nullopt};
            return {position + 1};
        case TourAction::Skip: return {std::nullopt};
    }
    return {position};
}

}  // namespace qv::app::view
