#pragma once
// The Chip page's search and its two filters over a device's pins: the table lists the pins
// that pass, the ball map dims those that do not.

#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::model {

// A search text as the pin searches use it: white space trimmed at both ends, A-Z lowered.
std::string pin_search_query(std::string_view text);

// Whether the query (prepared with pin_search_query) is inside the text with A-Z lowered; the
// text is not copied.
bool contains_lowered(std::string_view text, std::string_view query);

struct PackagePinFilter {
    std::string_view query;  // prepared with pin_search_query
    bool io_only = false;        // "Boundary-scan I/O only"
    bool waveform_only = false;  // "Waveform pins only"
};

// The query is empty or inside the lowered display name, number or port; with io_only the pin
// is a signal pin with a boundary cell; with waveform_only it is shown in the waveform.
bool package_pin_passes(const Pin& pin, const PackagePinFilter& filter);

// One pass over the pins: each call gives the next passing pin index, none at the end.
struct PackagePinSearch {
    std::span<const Pin> pins;
    PackagePinFilter filter;
    std::size_t position = 0;
    std::size_t passed = 0;  // pins stepped over so far
};
std::optional<std::size_t> next_package_pin_match(PackagePinSearch& search);

}  // namespace qv::model
