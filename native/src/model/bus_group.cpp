/*
 * Counts the bits between two indices given in either order, both ends included.
 */
#include "model/bus_group.h"

namespace qv::model {

std::uint64_t bus_bit_width(const BusGroup& bus) {
    // Widened before subtracting; msb 0 and lsb 7 give -7, then 7 + 1 = 8.
    const std::int64_t span = static_cast<std::int64_t>(bus.msb_index) - static_cast<std::int64_t>(bus.lsb_index);
    return static_cast<std::uint64_t>(span < 0 ? -span : span) + 1;
}

}  // namespace qv::model
