#pragma once
// The debug probes attached now: CMSIS-DAP, ST-Link, J-Link and FTDI-based probes recognised
// from the USB tree by their IDs and product strings, each with the OpenOCD interface
// configuration that opens it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_devices.h"

namespace qv::backends::debug_probe {

struct DebugProbeEntry {
    std::string identifier;                    // the product string, or the probe family's name
    std::optional<std::string> serial_number;  // absent when the probe reports none
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::string interface_config;  // under OpenOCD's scripts folder: "interface/stlink.cfg"

    bool operator==(const DebugProbeEntry&) const = default;
};

// The probes among the USB devices, in the devices' order; anything else is left out.
std::vector<DebugProbeEntry> probes_among(const std::vector<platform::UsbDeviceRecord>& devices);

// The probes attached now; an unreadable USB tree lists none.
std::vector<DebugProbeEntry> list_debug_probes();

// "identifier · serial", or the identifier alone without a serial number.
std::string probe_label(const DebugProbeEntry& entry);

}  // namespace qv::backends::debug_probe
