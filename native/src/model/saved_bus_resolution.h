#pragma once
// Accepting or dropping the Buses of a loaded workspace against the devices just loaded. The
// rules are the ones the bus editor keeps while a Bus is edited; Buses are taken in file order,
// so the earlier one wins a conflict.

#include "base/coded_error.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace qv::model {

struct BusResolutionContext {
    std::vector<JtagDevice> devices;
    std::vector<std::set<std::size_t>> held_pins;  // per device: pins accepted Buses already hold
    std::vector<std::set<std::string>> names;      // per device: trimmed, ASCII-lower-cased Bus names

    explicit BusResolutionContext(std::vector<JtagDevice> loaded);
};

// Why a saved Bus was dropped, in the order the rules are tried.
enum class BusRejection : std::uint8_t { EmptyName, TooFewPins, WidthMismatch, NoDevice, MissingPin, PinTaken, NameTaken };

std::span<const base::ErrorEntry<BusRejection>> error_entries(BusRejection);
// "its name is empty", "its device is not loaded", ...: the reason as it reads in the warning.
std::string_view bus_rejection_reason(BusRejection rejection);

// True when the Bus is accepted (the context then holds its pins and name); a rejected Bus
// leaves the context as it was.
bool resolve_saved_bus(BusResolutionContext& context, const BusGroup& bus);
// The same, saying which rule rejected the Bus; none when it was accepted.
std::optional<BusRejection> resolve_saved_bus_why(BusResolutionContext& context, const BusGroup& bus);

// The key two Bus names are compared by: trimmed of Unicode white space, A-Z folded to a-z.
std::string bus_name_key(std::string_view name);

struct RejectedBus {
    std::string name;  // as stored
    BusRejection why;
};

// The one warning the workspace loader logs for the Buses it dropped, naming each and why;
// none when nothing was dropped.
std::optional<std::string> dropped_buses_warning(std::span<const RejectedBus> rejected);

}  // namespace qv::model
