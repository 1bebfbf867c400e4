#include "backends/debug_probe/probe_listing.h"

#include <string_view>

namespace qv::backends::debug_probe {
namespace {

// One way of recognising a probe. A zero product ID matches any product of the vendor; an empty
// vendor ID with a product-string mark matches that mark on any device.
struct ProbeRule {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    std::string_view product_mark;  // must occur in the product string when not empty
    std::string_view family_name;   // the identifier when the device gives no product string
    std::string_view interface_config;
};

// CMSIS-DAP probes come from many vendors and say so in their product string, which is also how
// OpenOCD finds them, so that rule goes first.
constexpr ProbeRule kRules[] = {
    {0, 0, "CMSIS-DAP", "CMSIS-DAP", "interface/cmsis-dap.cfg"},
    {0x0D28, 0x0204, "", "DAPLink CMSIS-DAP", "interface/cmsis-dap.cfg"},
    {0x0483, 0x3744, "", "ST-Link", "interface/stlink.cfg"},
    {0x0483, 0x3748, "", "ST-Link/V2", "interface/stlink.cfg"},
    {0x0483, 0x374A, "", "ST-Link/V2-1", "interface/stlink.cfg"},
    {0x0483, 0x374B, "", "ST-Link/V2-1", "interface/stlink.cfg"},
    {0x0483, 0x374D, "", "ST-Link/V3", "interface/stlink.cfg"},
    {0x0483, 0x374E, "", "ST-Link/V3", "interface/stlink.cfg"},
    {0x0483, 0x374F, "", "ST-Link/V3", "interface/stlink.cfg"},
    {0x0483, 0x3752, "", "ST-Link/V2-1", "interface/stlink.cfg"},
    {0x0483, 0x3753, "", "ST-Link/V3", "interface/stlink.cfg"},
    {0x0483, 0x3754, "", "ST-Link/V3", "interface/stlink.cfg"},
    {0x0483, 0x3757, "", "ST-Link/V3", "interface/stlink.cfg"},
    {0x1366, 0, "", "J-Link", "interface/jlink.cfg"},
    {0x15BA, 0x0003, "", "Olimex ARM-USB-OCD", "interface/ftdi/olimex-arm-usb-ocd.cfg"},
    {0x15BA, 0x0004, "", "Olimex ARM-USB-TINY", "interface/ftdi/olimex-jtag-tiny.cfg"},
    {0x15BA, 0x002A, "", "Olimex ARM-USB-TINY-H", "interface/ftdi/olimex-arm-usb-tiny-h.cfg"},
    {0x15BA, 0x002B, "", "Olimex ARM-USB-OCD-H", "interface/ftdi/olimex-arm-usb-ocd-h.cfg"},
    // A plain FT2232H is also this program's boundary-scan cable, so only a board that names
    // itself a debug probe is listed here.
    {0x0403, 0x6010, "Tigard", "Tigard", "interface/ftdi/tigard.cfg"},
};

bool matches(const ProbeRule& rule, const platform::UsbDeviceRecord& device) {
    if (rule.vendor_id != 0 && rule.vendor_id != device.vid) return false;
    if (rule.product_id != 0 && rule.product_id != device.pid) return false;
    if (rule.product_mark.empty()) return true;
    return device.product && device.product->find(rule.product_mark) != std::string::npos;
}

}  // namespace

std::vector<DebugProbeEntry> probes_among(const std::vector<platform::UsbDeviceRecord>& devices) {
    std::vector<DebugProbeEntry> probes;
    for (const platform::UsbDeviceRecord& device : devices) {
        for (const ProbeRule& rule : kRules) {
            if (!matches(rule, device)) continue;
            DebugProbeEntry entry;
            const bool named = device.product && !device.product->empty();
            entry.identifier = named ? *device.product : std::string(rule.family_name);
            if (device.serial_number && !device.serial_number->empty()) entry.serial_number = device.serial_number;
            entry.vendor_id = device.vid;
            entry.product_id = device.pid;
            entry.interface_config = std::string(rule.interface_config);
            probes.push_back(std::move(entry));
            break;
        }
    }
    return probes;
}

std::vector<DebugProbeEntry> list_debug_probes() {
    auto devices = platform::enumerate_usb_devices();
    return devices ? probes_among(*devices) : std::vector<DebugProbeEntry>{};
}

std::string probe_label(const DebugProbeEntry& entry) {
    if (!entry.serial_number) return entry.identifier;
    return entry.identifier + " \u00B7 " + *entry.serial_number;
}

}  // namespace qv::backends::debug_probe
