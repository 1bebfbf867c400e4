/*
 * Creates the model pins of a BSDL device and gives them directions. add_bsdl_pin guesses a
 * direction from the port name, then apply_port_directions overrides it with the mode from the
 * port clause, so all pins must be added first. It must also run before the boundary cells are
 * applied, since it recomputes the visibility that step may clear. Both steps compare names in the
 * normalized form made here.
 */
#include "formats/bsdl/bsdl_pins.h"

#include "base/ascii_text.h"
#include "base/unicode_text.h"

#include <unordered_map>

namespace qv::formats::bsdl {

using base::ascii_upper;
using base::trim_unicode_space;

// Strips outer spaces, then quotes, then any PIN_ prefixes, in that order, since each layer hides
// the next: a quoted PIN_A1 becomes A1.
std::string normalize_bsdl_pin_name(std::string_view text) {
    std::string_view name = base::trim_unicode_space(text);
    while (!name.empty() && name.front() == '"') name.remove_prefix(1);
    while (!name.empty() && name.back() == '"') name.remove_suffix(1);
    while (name.starts_with("PIN_")) name.remove_prefix(4);
    return base::ascii_upper(name);
}

// Cuts at the first bracket of either kind, so DATA(3) and DATA[3] both give DATA. A name that
// starts with a bracket gives an empty string.
std::string port_base_name(std::string_view text) {
    std::string name = normalize_bsdl_pin_name(text);
    const auto cut = name.find_first_of("[(");
    if (cut != std::string::npos) name.resize(cut);
    return name;
}

bool visible_for_direction(model::PinDirection direction) { return model::direction_is_signal(direction); }

namespace {

model::PinDirection classify_port_name(std::string_view port_name) {
    const std::string upper = base::ascii_upper(port_name);
    const auto contains = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    // Supply words are tested first and anywhere in the name, so VDD_CLK is Power, not Clock. The
    // JTAG names below must match whole, and anything unrecognized starts as Bidir.
    if (contains("VCC") || contains("VDD")) return model::PinDirection::Power;
    if (contains("GND") || contains("VSS")) return model::PinDirection::Gnd;
    if (contains("CLK") || upper == "TCK") return model::PinDirection::Clock;
    if (upper == "TDI" || upper == "TMS" || upper == "TRST") return model::PinDirection::Input;
    if (upper == "TDO") return model::PinDirection::Output;
    return model::PinDirection::Bidir;
}

}  // namespace

void add_bsdl_pin(std::vector<model::Pin>& pins, std::string_view device_name, std::string_view port_name,
                  std::string_view pin_text) {
    // The position in the list serves as display order and makes the id distinct from those of
    // pins added earlier.
    const std::size_t index = pins.size();
    model::Pin pin;
    pin.id = "pin-" + std::string(device_name) + "-" + std::to_string(index);
    pin.name = std::string(port_name);
    pin.port = std::string(port_name);
    pin.number = std::string(base::trim_unicode_space(pin_text));
    pin.direction = classify_port_name(port_name);
    pin.visible = visible_for_direction(pin.direction);
    pin.display_order = static_cast<std::uint32_t>(index);
    pin.value = model::LogicState::Low;
    pins.push_back(std::move(pin));
}

void apply_port_directions(std::span<const BsdlPortEntry> entries, std::vector<model::Pin>& pins) {
    // One port entry can stand for a whole bus: D(0) and D(1) are both listed under D and receive
    // the same mode.
    std::unordered_map<std::string, std::vector<std::size_t>> by_base;
    for (std::size_t i = 0; i < pins.size(); ++i) by_base[port_base_name(pins[i].name)].push_back(i);

    for (const BsdlPortEntry& entry : entries) {
        const std::string base = port_base_name(entry.name);
        // Without this check an entry with no usable name would match pins whose base name is also
        // empty.
        if (base.empty()) continue;
        const auto found = by_base.find(base);
        if (found == by_base.end()) continue;
        const std::string mode = base::ascii_lower(entry.direction);
        for (const std::size_t position : found->second) {
            model::Pin& pin = pins[position];
            if (mode == "in") {
                // The mode "in" says less than the name did, so a pin recognized as a clock stays
                // one.
                if (pin.direction != model::PinDirection::Clock) pin.direction = model::PinDirection::Input;
            } else if (mode == "out" || mode == "buffer") {
                pin.direction = model::PinDirection::Output;
            } else if (mode == "inout") {
                pin.direction = model::PinDirection::Bidir;
            }
            // Recomputed because the direction may have changed, for example from Power to Input.
            // Any other mode keeps the direction guessed from the name.
            pin.visible = visible_for_direction(pin.direction);
        }
    }
}

}  // namespace qv::formats::bsdl
