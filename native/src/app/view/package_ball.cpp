/*
 * Turns one pin and a few display flags into the colours and text of its ball and the rows of its
 * tooltip. A single table by direction supplies outline and fill together. ball_look starts from
 * that table, lets the dimmed and current flags override parts of it, and takes its second text
 * line from ball_state_text. Nothing is kept between calls, so a changed pin shows only when the
 * caller asks again.
 */
#include "app/view/package_ball.h"

#include "app/pins/pin_value_text.h"

namespace qv::app::view {
namespace {

struct RoleLook {
    Rgba colour;
    Rgba fill;
};

constexpr RoleLook kInputRole{{96, 165, 250, 255}, {24, 55, 96, 255}};
constexpr RoleLook kOutputRole{{248, 113, 113, 255}, {91, 35, 43, 255}};
constexpr RoleLook kBidirRole{{34, 211, 238, 255}, {17, 69, 78, 255}};
constexpr RoleLook kFixedRole{{120, 120, 120, 255}, {50, 50, 50, 255}};

// Clock shares the input look and Z the output look. The return after the switch covers a value
// outside the enumerators.
RoleLook role_look(model::PinDirection direction) {
    switch (direction) {
        case model::PinDirection::Input:
        case model::PinDirection::Clock: return kInputRole;
        case model::PinDirection::Output:
        case model::PinDirection::Z: return kOutputRole;
        case model::PinDirection::Bidir: return kBidirRole;
        case model::PinDirection::Power:
        case model::PinDirection::Nc:
        case model::PinDirection::Gnd: return kFixedRole;
    }
    return kFixedRole;
}

// Dimming wins over the level, and an unsampled pin stays in the plain colour whatever level it
// holds.
Rgba state_colour(const model::Pin& pin, bool sampled, bool dimmed) {
    if (dimmed) return kDimmedText;
    if (!sampled) return kBallText;
    // An absent drive compares unequal to Z, so a pin without a driver turns red by its value
    // alone.
    if (pin.value == model::LogicState::Z || pin.drive == model::LogicState::Z) return kHighZText;
    return kBallText;
}

}  // namespace

Rgba role_colour(model::PinDirection direction) { return role_look(direction).colour; }
Rgba role_fill(model::PinDirection direction) { return role_look(direction).fill; }

std::string ball_state_text(const model::Pin& pin, bool sampled) {
    if (!sampled) return "--";
    std::string text(level_letter(pin.value));
    if (pin.drive) {
        text += '/';
        text += level_letter(*pin.drive);
    }
    return text;
}

BallLook ball_look(const model::Pin& pin, bool sampled, bool dimmed, bool current) {
    BallLook look;
    // Dimming leaves the outline alone: a dimmed current ball still gets the white outline, 2
    // wide.
    look.fill = dimmed ? kDimmedFill : role_fill(pin.direction);
    look.outline = current ? kCurrentOutline : role_colour(pin.direction);
    look.outline_width = current ? 2.0f : 1.0f;
    look.text_colour = state_colour(pin, sampled, dimmed);
    look.text = pin.number + "\n" + ball_state_text(pin, sampled);
    return look;
}

// State gives the pin's level alone, without the driver letter the ball adds. Cell 0 prints as
// "0", since the optional is tested for presence.
std::array<TooltipRow, 6> ball_tooltip_rows(const model::Pin& pin, bool sampled) {
    return {{{"Ball", pin.number},
             {"Port", pin.port},
             {"Type", std::string(model::pin_direction_name(pin.direction))},
             {"State", sampled ? std::string(level_letter(pin.value)) : std::string("--")},
             {"BSR", pin.bsr_cell ? std::to_string(*pin.bsr_cell) : std::string("not mapped")},
             {"Function", pin.bsr_function ? *pin.bsr_function : std::string("not mapped")}}};
}

}  // namespace qv::app::view
