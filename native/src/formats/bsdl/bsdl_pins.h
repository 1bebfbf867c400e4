#pragma once
// Pins of a device built from a BSDL pin map, and the port clause's modes applied to them.

#include "model/jtag_device.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::bsdl {

// One name of the entity's port clause, exactly as cut (it may carry blanks, line
// breaks and a vector index), with its mode word.
struct BsdlPortEntry {
    std::string name;
    std::string direction;  // in, out, inout, buffer or linkage
};

// Trims white space and double quotes, drops every leading "PIN_" (case-sensitive), then
// upper-cases ASCII letters: ` "PIN_b2" ` gives B2, pin_b2 gives PIN_B2.
std::string normalize_bsdl_pin_name(std::string_view text);

// The normalised name cut before the first '[' or '(': data(3) gives DATA.
std::string port_base_name(std::string_view text);

// Hidden pins are power, ground and no-connect.
bool visible_for_direction(model::PinDirection direction);

// Appends one pin for a pin-map entry, its direction guessed from the port name.
void add_bsdl_pin(std::vector<model::Pin>& pins, std::string_view device_name, std::string_view port_name,
                  std::string_view pin_text);

// Gives every pin of each declared port (all elements of a vector port) the port's mode.
void apply_port_directions(std::span<const BsdlPortEntry> entries, std::vector<model::Pin>& pins);

}  // namespace qv::formats::bsdl