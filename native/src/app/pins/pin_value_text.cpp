#include "app/pins/pin_value_text.h"

namespace qv::app {
namespace {

char level_letter(model::LogicState state) {
    switch (state) {
        case model::LogicState::Low: return '0';
        case model::LogicState::High: return '1';
        case model::LogicState::Z: return 'Z';
        case model::LogicState::X: return 'X';
    }
    return 'X';
}

}  // namespace

std::string pin_value_text(model::LogicState level, std::optional<model::LogicState> drive,
                           std::optional<model::BsrDisabledResult> disabled_result, bool sampled) {
    if (!sampled) return {};
    std::string text(1, level_letter(level));
    if (!drive) return text;
    text += '/';
    text += level_letter(*drive);
    if (*drive == model::LogicState::Z && disabled_result && *disabled_result != model::BsrDisabledResult::Z) {
        text += " (";
        text += model::disabled_result_name(*disabled_result);
        text += ')';
    }
    return text;
}

}  // namespace qv::app
