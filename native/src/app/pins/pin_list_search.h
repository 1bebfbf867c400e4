#pragma once
// The Pins drawer's search: which pins a query finds, one match per step in list order.

#include "model/jtag_device.h"
#include "model/package_pin_search.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {

struct PinListSearch {
    std::span<const model::Pin> pins;
    std::size_t position = 0;  // the next pin to test
    std::size_t passed = 0;    // pins tested so far
    std::string query;         // from pin_search_query
};

// The search text trimmed of white space with A-Z lowered, as the Chip page's search takes it.
using model::pin_search_query;

// The next pin from the position whose display name, number, port or direction name (lowered
// A-Z only) contains the query; every pin when the query is empty. None at the end of the list.
std::optional<std::size_t> next_pin_list_match(PinListSearch& search);

// Every match in list order.
std::vector<std::size_t> pin_list_matches(std::span<const model::Pin> pins, std::string_view search_text);

}  // namespace qv::app
