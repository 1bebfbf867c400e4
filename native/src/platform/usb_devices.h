#pragma once
// The USB devices present now, read from sysfs (/sys/bus/usb/devices). Tests point the walk at a
// generated tree with set_usb_devices_root_for_tests().

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::platform {

struct UsbDeviceRecord {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::optional<std::string> serial_number;
    std::string bus_id;  // the bus number as sysfs writes it
    std::uint8_t address = 0;
    std::optional<std::string> product;  // the product string, when the device gives one
};

// Devices in directory-name order (so the same tree lists the same way). Entries without a
// readable idVendor/idProduct (interfaces, odd nodes) are skipped. Fails only when the root
// cannot be listed.
Result<std::vector<UsbDeviceRecord>, std::string> enumerate_usb_devices();

// Reads the devices under another root instead of /sys/bus/usb/devices. An empty path restores
// the real root. For tests only.
void set_usb_devices_root_for_tests(const std::filesystem::path& root);

}  // namespace qv::platform