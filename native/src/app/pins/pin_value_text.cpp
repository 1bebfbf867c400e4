/*
 * Builds the short level text of a pin from the outside in: the sampled level first, then the
 * driver, then what a released driver leaves behind.
 */
#include "app/pins/pin_value_text.h"

namespace qv::app {

std::string_view level_letter(model::LogicState state) {
    switch (state) {
        case model::LogicState::Low: return "0";
        case model::LogicState::High: return "1";
        case model::LogicState::Z: return "Z";
        case model::LogicState::X: return "X";
    }
    // Reached when the value is none of the four enumerators; it then reads as unknown.
    return "X";
}

std::string pin_value_text(model::LogicState level, std::optional<model::LogicState> driver,
                           std::optional<model::BsrDisabledResult> disabled_result, bool sampled) {
    if (!sampled) return {};
    std::string text(level_letter(level));
    if (!driver) return text;
    text += '/';
    text += level_letter(*driver);
    // A driver that is High or Low gets no suffix, even when a disabled result is given.
    if (*driver == model::LogicState::Z && disabled_result && *disabled_result != model::BsrDisabledResult::Z) {
        text += " (";
        text += model::disabled_result_name(*disabled_result);
        text += ')';
    }
    return text;
}

}  // namespace qv::app
