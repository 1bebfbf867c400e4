#pragma once
// What the format readers find in one text: the (name, pin) pairs in the order found, each
// pair once, and the directions the text states for names.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/pins/pin_assignments.h"

namespace qv::formats::pins {

class PinCollector {
public:
    // Trims delimiters from both texts; drops the pair when either is then empty or when the
    // same name was already given the same pin (compared in normalised form).
    void add(std::string_view raw_name, std::string_view raw_pin);

    // A direction the text states for `name`; a later statement replaces an earlier one, for
    // every assignment of the name.
    void state_direction(const std::string& name, model::PinDirection direction);

    // The assignments, each with its stated direction, else the one its name suggests.
    std::vector<PinAssignment> finish() &&;

private:
    std::vector<PinAssignment> items_;
    std::unordered_set<std::string> seen_;
    std::unordered_map<std::string, model::PinDirection> directions_;
};

}  // namespace qv::formats::pins
