#pragma once
// What applying a pin-assignment file to the selected device did, as the summary line and agents
// read it.

#include <cstddef>
#include <string>
#include <vector>

namespace qv::app {

struct PinAssignmentReport {
    std::vector<std::string> sites_not_found;  // the entries' pin texts as written, in entry order
    std::vector<std::string> conflicts;        // every site message, then every net message
    std::size_t pins_renamed = 0;              // distinct pins matched
    std::size_t directions_updated = 0;        // directions set on pins not matched before
    std::size_t lines_skipped = 0;             // lines worded as assignments that gave no pair
};

}  // namespace qv::app
