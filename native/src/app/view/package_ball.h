#pragma once
// How the Chip page draws one pin: the role colours and fills by direction, and a ball's look
// (fill, outline, two-line text and its colour) and hover facts.

#include "model/jtag_device.h"
#include "waveform/palette.h"

#include <array>
#include <string>
#include <string_view>

namespace qv::app::view {

using waveform::Rgba;

// Outline and legend colour of a direction; also the Type text of the device pin table.
Rgba role_colour(model::PinDirection direction);
// Fill of a ball that is not dimmed.
Rgba role_fill(model::PinDirection direction);

inline constexpr Rgba kDimmedFill{34, 34, 34, 255};
inline constexpr Rgba kDimmedText{75, 75, 75, 255};
inline constexpr Rgba kBallText{235, 235, 235, 255};
inline constexpr Rgba kHighZText{255, 82, 96, 255};
inline constexpr Rgba kCurrentOutline{255, 255, 255, 255};
inline constexpr Rgba kOrientationAmber{251, 191, 36, 255};

// "--" before sampling; else the level letter, and "/" with the driver's letter when the pin
// has an output driver.
std::string ball_state_text(const model::Pin& pin, bool sampled);

struct BallLook {
    Rgba fill;
    Rgba outline;
    float outline_width = 1.0f;
    Rgba text_colour;
    std::string text;  // number as stored, a line break, the state text
};
BallLook ball_look(const model::Pin& pin, bool sampled, bool dimmed, bool current);

struct TooltipRow {
    std::string_view label;  // not translated
    std::string value;
};
// Ball, Port, Type, State, BSR and Function.
std::array<TooltipRow, 6> ball_tooltip_rows(const model::Pin& pin, bool sampled);

}  // namespace qv::app::view
