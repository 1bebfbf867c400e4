#pragma once
// A Bus: an ordered group of pins of one device shown as one waveform row, first member = most
// significant bit. These are the records a workspace stores and the bus editor edits.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::model {

// One member of a Bus, found by id, else package number, else name; an empty text gives no key.
struct BusPinRef {
    std::string pin_id;
    std::string pin_number;
    std::string pin_name;

    friend bool operator==(const BusPinRef&, const BusPinRef&) = default;
};

struct BusGroup {
    std::string device_id;    // the owning device's id; may be empty
    std::string device_name;  // the owning device's name; tried only when device_id is empty
    std::string name;
    std::int32_t msb_index = 0;
    std::int32_t lsb_index = 0;
    std::vector<BusPinRef> pins;
    bool collapse_member_rows = false;  // the members show only inside the Bus row

    friend bool operator==(const BusGroup&, const BusGroup&) = default;
};

// |msb - lsb| + 1 over the whole 32-bit range, without overflow.
std::uint64_t bus_bit_width(const BusGroup& bus);

}  // namespace qv::model
