/*
 * Labels a serial port from its kind, USB strings or USB ids, and finds the earlier selection in a
 * fresh port list. The selection is matched by name because a port's index can change between two
 * readings.
 */
#include "terminal/port_description.h"

#include "base/unicode_text.h"

#include <cstdio>

namespace qv::terminal {

std::string port_description(const platform::SerialPortInfo& port) {
    switch (port.kind) {
        case platform::SerialPortKind::Bluetooth: return "Bluetooth";
        case platform::SerialPortKind::Other: return {};
        case platform::SerialPortKind::Usb: break;
    }
    const std::string product(base::trim_unicode_space(port.product.value_or("")));
    const std::string manufacturer(base::trim_unicode_space(port.manufacturer.value_or("")));
    if (product.empty()) {
        if (!manufacturer.empty()) return manufacturer;
        char ids[32];
        // The ids are padded to four hex digits, so 0x403 prints as 0403.
        std::snprintf(ids, sizeof ids, "USB %04X:%04X", port.vendor_id, port.product_id);
        return ids;
    }
    // A product that already contains the manufacturer is shown alone: "Foo Cable" by "Foo" stays
    // "Foo Cable". The comparison is case-sensitive.
    if (!manufacturer.empty() && product.find(manufacturer) == std::string::npos) {
        return product + " \xC2\xB7 " + manufacturer;
    }
    return product;
}

std::optional<std::size_t> restore_port_selection(const std::optional<std::string>& previous,
                                                  const std::vector<std::string>& names) {
    if (previous) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == *previous) return i;
        }
    }
    if (names.empty()) return std::nullopt;
    return 0;
}

}  // namespace qv::terminal
