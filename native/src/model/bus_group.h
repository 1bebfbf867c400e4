#pragma once
// A Bus: an ordered group of pins shown as one waveform row, first member = most significant bit.

#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::model {

// One member of a Bus, found by id, else package number, else name.
struct BusPinRef {
    std::string pin_id;
    std::string pin_number;
    std::string pin_name;

    friend bool operator==(const BusPinRef&, const BusPinRef&) = default;
};

struct BusGroup {
    std::string name;
    std::uint32_t msb_index = 0;
    std::uint32_t lsb_index = 0;
    std::vector<BusPinRef> pins;
    bool collapse_member_rows = false;  // the members show only inside the Bus row

    friend bool operator==(const BusGroup&, const BusGroup&) = default;
};

// The first pin whose id equals pin_id exactly, else whose number equals pin_number ignoring
// ASCII case, else whose name equals pin_name ignoring ASCII case; empty references match nothing.
std::optional<std::size_t> find_pin_index(const BusPinRef& ref, std::span<const Pin> pins);

}  // namespace qv::model
