#pragma once
// The interface tour's five stops over the main window: their texts, which recorded rectangle
// each points at, where the hint card goes beside it, the card's buttons and where each button
// moves the tour. Pure functions of the frame's layout.

#include "app/window/layout_rects.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::app::view {

enum class TourStop : std::uint8_t { PinsDrawer = 0, Resolution = 1, DetailsDrawer = 2, SystemLog = 3, AgentActivity = 4 };

inline constexpr std::size_t TOUR_STOP_COUNT = 5;

// The stops in tour order.
const std::array<TourStop, TOUR_STOP_COUNT>& interface_tour_steps();

// English texts, shown through translate.
std::string_view tour_stop_title(TourStop stop);
std::string_view tour_stop_hint(TourStop stop);
inline constexpr std::string_view TOUR_SKIP_LABEL = "Skip tour";
inline constexpr std::string_view TOUR_BACK_LABEL = "Back";
inline constexpr std::string_view TOUR_NEXT_LABEL = "Next";
inline constexpr std::string_view TOUR_LAST_LABEL = "Start hardware setup";
inline constexpr std::string_view TOUR_RECORD_WARNING = "Could not remember that the interface tour was shown: ";

// What the hint card asks for in a frame.
enum class TourAction : std::uint8_t { None = 0, Back = 1, Next = 2, Skip = 3 };

// The rectangle the stop rings, or nothing while its element has not recorded one this frame.
// `content` is the window's content area (the agent rows' band is computed from it).
std::optional<Rect> tour_target(TourStop stop, const LayoutRects& rects, const Rect& content);

// The tour opens the Pins drawer at its first stop so that the drawer can be shown; the CPU page
// has no drawer.
bool tour_opens_pins_drawer(std::size_t position, bool cpu_page);

struct TourCardPlacement {
    float x = 0, y = 0, width = 0;
    friend bool operator==(const TourCardPlacement&, const TourCardPlacement&) = default;
};

// Beside the target: left of one on the right side, above a short one near the bottom, right of
// a tall one, else below; always inside the content area.
TourCardPlacement tour_card_placement(const Rect& content, const Rect& target);

struct TourButtons {
    bool back = false;            // absent on the first stop
    std::string_view primary;     // "Next", or "Start hardware setup" on the last stop
    friend bool operator==(const TourButtons&, const TourButtons&) = default;
};

TourButtons tour_buttons(std::size_t position);

// Where an action leaves the tour: at a position, or ended (the record is written and the setup
// guide shown).
struct TourMove {
    std::optional<std::size_t> position;  // absent: the tour ends
    friend bool operator==(const TourMove&, const TourMove&) = default;
};

TourMove tour_move(std::size_t position, TourAction action);

}  // namespace qv::app::view
