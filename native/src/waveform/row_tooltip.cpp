/*
 * Composes the tooltip texts one line at a time, leaving out pin lines whose value is empty or
 * unset.
 */
#include "waveform/row_tooltip.h"

#include "waveform/rows.h"
#include "waveform/text_format.h"

namespace qv::waveform {

std::string bus_row_tooltip(const model::BusGroup& bus) {
    return bus_row_label(bus) + "\n" + std::to_string(bus.pins.size()) + " member pins";
}

std::string pin_row_tooltip(const model::Pin& pin) {
    std::string text = pin.display_name();
    if (!pin.number.empty()) text += "\nPin    " + pin.number;
    if (!pin.port.empty()) text += "\nPort   " + pin.port;
    text += "\nType   " + std::string(model::pin_direction_name(pin.direction));
    // The sampled kind can differ from the Type line: a bidir pin whose cell function contains
    // "output" is sampled as output.
    if (pin.bsr_function)
        text += "\nCell   " + *pin.bsr_function + " (sampled as " +
                std::string(model::pin_direction_name(sampled_direction(pin))) + ")";
    if (pin.bsr_cell) text += "\nBSR    cell " + std::to_string(*pin.bsr_cell);
    return text;
}

}  // namespace qv::waveform
