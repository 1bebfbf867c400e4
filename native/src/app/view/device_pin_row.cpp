/*
 * Builds one table row by copying a pin's texts and choosing placeholders for a blank number or an
 * unsampled level.
 */
#include "app/view/device_pin_row.h"

#include "app/pins/pin_value_text.h"
#include "base/unicode_text.h"

namespace qv::app::view {

DevicePinRow device_pin_row(const model::Pin& pin, bool sampled) {
    DevicePinRow row;
    row.name = pin.display_name();
    // Trimming only decides blankness; a number that has text keeps its surrounding spaces.
    row.number = base::trim_unicode_space(pin.number).empty() ? std::string("—") : pin.number;
    row.port = pin.port;
    row.type = model::pin_direction_name(pin.direction);
    row.type_colour = role_colour(pin.direction);
    row.state = sampled ? std::string(level_letter(pin.value)) : std::string("--");
    return row;
}

}  // namespace qv::app::view
