/*
 * Merges the D2XX list, the USB enumeration and an optional remote_bitbang server into one adapter
 * list. D2XX entries go in first, and a USB device is added only if it duplicates nothing already
 * listed, so the D2XX form of a cable wins. Whether D2XX could be read also decides how FTDI
 * boards are driven: by our own backend or through OpenOCD. The remaining functions work on the
 * results, keeping a selection in range and checking whether a connected cable is still attached.
 */
#include "backends/adapter_enumeration.h"

#include "backends/adapter_kinds.h"
#include "backends/adapter_rules.h"
#include "backends/debug_probe/probe_listing.h"
#include "backends/openocd_jtag/backend.h"
#include "base/ascii_trim.h"
#include "platform/environment_variable.h"

namespace qv::backends {
namespace {

// Tells whether a USB candidate is already listed, by rules that depend on its vendor.
bool is_duplicate(const std::vector<AdapterDescriptor>& earlier, const AdapterDescriptor& candidate) {
    for (const AdapterDescriptor& other : earlier) {
        // For FTDI devices the product id alone decides, since entries from D2XX carry no bus or
        // address to compare. One listed FTDI cable therefore hides later USB devices with the
        // same product id.
        if (candidate.vid == kFtdiVendorId) {
            if (other.vid == kFtdiVendorId && other.pid == candidate.pid) return true;
            continue;
        }
        // For other vendors both ids must agree first; after that the same bus or the same serial
        // number is enough. A missing serial number on either side matches nothing.
        if (other.vid != candidate.vid || other.pid != candidate.pid) continue;
        if (other.bus == candidate.bus) return true;
        if (other.serial_number && candidate.serial_number && *other.serial_number == *candidate.serial_number) {
            return true;
        }
    }
    return false;
}

// An FTDI chip with an MPSSE engine (not the FT232R or FT230X serial chips) that no vendor tool claims.
bool is_mpsse_board(const platform::UsbDeviceRecord& device, AdapterKind kind) {
    return device.vid == kFtdiVendorId && device.pid != 0x6001 && device.pid != 0x6015 && kind == AdapterKind::FtdiMpsse;
}

}  // namespace

// An absent D2XX list and an empty one mean different things. Absent lets MPSSE boards in through
// OpenOCD; empty means the library answered and found none, so those boards are left out.
std::vector<AdapterDescriptor> build_adapter_list(const std::optional<std::vector<ftdi_mpsse::D2xxDeviceEntry>>& d2xx,
                                                  const std::vector<platform::UsbDeviceRecord>& usb) {
    std::vector<AdapterDescriptor> adapters;
    if (d2xx) {
        for (const ftdi_mpsse::D2xxDeviceEntry& entry : *d2xx) {
            AdapterDescriptor adapter;
            adapter.name = base::trim_ascii_whitespace(entry.description).empty() ? fallback_adapter_name(entry.vid, entry.pid)
                                                                           : entry.description;
            // Classification looks at the name as well as the ids, so the name has to be filled in
            // first.
            adapter.kind = classify_adapter(entry.vid, entry.pid, adapter.name);
            // Only kinds we open ourselves are held to the channel check; entries for tool-managed
            // cables skip it.
            if (is_ftdi_family(adapter.kind) && !check_ft4232_channel(entry)) continue;
            adapter.serial_number = base::trim_to_option(entry.serial_number);
            adapter.vid = entry.vid;
            adapter.pid = entry.pid;
            adapters.push_back(std::move(adapter));
        }
    }
    for (const platform::UsbDeviceRecord& device : usb) {
        AdapterDescriptor adapter;
        adapter.name = usb_vendor_adapter_name(device.vid, device.pid);
        adapter.kind = classify_adapter(device.vid, device.pid, adapter.name);
        // Asked about this one device alone, so the front entry, if there is one, describes it.
        // The probe test comes before the other branches, so a recognised probe becomes OpenOcd
        // whatever the classification said.
        const std::vector<debug_probe::DebugProbeEntry> probe = debug_probe::probes_among({device});
        // An ST-Link runs JTAG in its firmware: OpenOCD gives it no raw scans to sample with.
        if (!probe.empty() && probe.front().interface_config == "interface/stlink.cfg") continue;
        if (!probe.empty()) {
            // A debug probe, as the MCU tab lists it: OpenOCD opens it with the probe's interface file.
            adapter.kind = AdapterKind::OpenOcd;
            adapter.name = probe.front().identifier;
            adapter.interface_config = probe.front().interface_config;
        } else if (!d2xx && is_mpsse_board(device, adapter.kind)) {
            // Without FTDI's library an FTDI board is driven through OpenOCD's libftdi driver, with
            // the interface file the user chooses for it.
            adapter.kind = AdapterKind::OpenOcd;
            if (device.product && !base::trim_ascii_whitespace(*device.product).empty()) adapter.name = *device.product;
        } else {
            // FTDI-chip cables we drive ourselves come from the D2XX list only.
            const bool keep = device.vid == kFtdiVendorId ? is_tool_managed(adapter.kind)
                                                          : adapter.kind != AdapterKind::FtdiMpsse;
            // An FTDI-chip device stays only if a vendor tool manages it, such as a USB-Blaster. A
            // device of another vendor is dropped when it fell through to FtdiMpsse, the kind
            // given to whatever no claim matches; this keeps ordinary USB devices such as
            // keyboards out of the list.
            if (!keep) continue;
        }
        adapter.vid = device.vid;
        adapter.pid = device.pid;
        // Converted by the same function that adapter_presence uses, so the stored number can be
        // compared there.
        adapter.bus = bus_number_from_id(device.bus_id);
        adapter.port = device.address;
        adapter.serial_number = device.serial_number ? base::trim_to_option(*device.serial_number) : std::nullopt;
        if (is_duplicate(adapters, adapter)) continue;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

std::vector<AdapterDescriptor> enumerate_adapters() {
    std::optional<std::vector<ftdi_mpsse::D2xxDeviceEntry>> d2xx;
    // The list is read only once the driver check succeeds. If either step fails, d2xx stays
    // empty, and build_adapter_list then takes its OpenOCD route for FTDI boards.
    if (ftdi_mpsse::check_ftdi_driver()) {
        auto list = ftdi_mpsse::read_d2xx_device_list(ftdi_mpsse::d2xx());
        if (list) d2xx = std::move(list.value());
    }
    auto usb = platform::enumerate_usb_devices();
    std::vector<AdapterDescriptor> adapters =
        build_adapter_list(d2xx, usb ? usb.value() : std::vector<platform::UsbDeviceRecord>{});
    // A remote_bitbang server the user named for OpenOCD to drive.
    if (auto named = platform::environment_variable(openocd_jtag::kRemoteBitbangVariable)) {
        // Added after the merge, so it is not compared with the USB entries and comes last. A text
        // that yields no adapter is skipped.
        if (auto remote = openocd_jtag::remote_bitbang_adapter(*named)) adapters.push_back(std::move(*remote));
    }
    return adapters;
}

bool ftdi_cable_needs_driver(const std::vector<platform::UsbDeviceRecord>& usb) {
    for (const platform::UsbDeviceRecord& device : usb) {
        if (device.vid != kFtdiVendorId || device.pid == 0x6001 || device.pid == 0x6015) continue;
        // Only the ids and the fallback name are used here, not the device's own product text.
        // Tool-managed cables do not count, because their tool opens them.
        if (is_ftdi_family(classify_adapter(device.vid, device.pid, fallback_adapter_name(device.vid, device.pid)))) {
            return true;
        }
    }
    return false;
}

// With a list of 3, a selection of 4 becomes 2 and a missing one becomes 0; an empty list clears
// the selection.
std::optional<std::size_t> adjust_adapter_selection(std::optional<std::size_t> selected, std::size_t length) {
    if (length == 0) return std::nullopt;
    if (!selected) return 0;
    return *selected < length ? *selected : length - 1;
}

// A failed enumeration counts as present, so a passing USB error is not mistaken for an unplugged
// cable.
AdapterPresence adapter_presence(const AdapterDescriptor& watched,
                                 const Result<std::vector<platform::UsbDeviceRecord>, std::string>& usb) {
    // A remote_bitbang server is no USB device; openocd's own end tells when it has gone.
    if (!usb || watched.remote_bitbang) return AdapterPresence::PresentById;
    // Cables from the D2XX list have zero in both fields, so for them any device with the same ids
    // counts as present.
    const bool by_location = watched.bus != 0 || watched.port != 0;
    for (const platform::UsbDeviceRecord& device : usb.value()) {
        if (device.vid != watched.vid || device.pid != watched.pid) continue;
        if (!by_location) return AdapterPresence::PresentById;
        // For a cable watched on bus 1 at address 5, a twin at address 6 does not count and the
        // result is Absent. The loop goes on, because a later device may still match.
        if (bus_number_from_id(device.bus_id) == watched.bus && device.address == watched.port) {
            return AdapterPresence::Present;
        }
    }
    return AdapterPresence::Absent;
}

// Takes the descriptor by value, so the worker does not depend on the window's copy staying alive.
void adapter_presence_job(AdapterDescriptor watched, platform::Sender<AdapterPresence> sender) {
    const AdapterPresence presence = adapter_presence(watched, platform::enumerate_usb_devices());
    sender.try_send(presence);
}

}  // namespace qv::backends
