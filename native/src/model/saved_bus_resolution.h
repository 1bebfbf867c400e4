#pragma once
// Accepting or dropping the Buses of a loaded workspace against the devices just loaded. The
// rules are the ones the bus editor keeps while a Bus is edited; Buses are taken in file order,
// so the earlier one wins a conflict.

#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace qv::model {

struct BusResolutionContext {
    std::vector<JtagDevice> devices;
    std::vector<std::set<std::size_t>> held_pins;  // per device: pins accepted Buses already hold
    std::vector<std::set<std::string>> names;      // per device: trimmed, ASCII-lower-cased Bus names

    explicit BusResolutionContext(std::vector<JtagDevice> loaded);
};

// True when the Bus is accepted (the context then holds its pins and name); a rejected Bus
// leaves the context as it was.
bool resolve_saved_bus(BusResolutionContext& context, const BusGroup& bus);

// The key two Bus names are compared by: trimmed of Unicode white space, A-Z folded to a-z.
std::string bus_name_key(std::string_view name);

}  // namespace qv::model
