#include "model/bus_group.h"

#include "base/ascii_text.h"

namespace qv::model {

std::optional<std::size_t> find_pin_index(const BusPinRef& ref, std::span<const Pin> pins) {
    if (!ref.pin_id.empty())
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (pins[i].id == ref.pin_id) return i;
    if (!ref.pin_number.empty())
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (base::equals_ascii_nocase(pins[i].number, ref.pin_number)) return i;
    if (!ref.pin_name.empty())
        for (std::size_t i = 0; i < pins.size(); ++i)
            if (base::equals_ascii_nocase(pins[i].name, ref.pin_name)) return i;
    return std::nullopt;
}

}  // namespace qv::model
