// Serial port listing from sysfs: /sys/class/tty/<name>/device leads to the driver and, for a
// USB adapter, up the device tree to the USB device with its ids and strings.
#include "platform/serial_port_list.h"
#include "platform/sysfs_attribute.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace qv::platform {
namespace fs = std::filesystem;

namespace {

// The text is read as hexadecimal, so "0403" gives 1027. A missing attribute, or text that starts
// with no hex digit, gives 0.
std::uint16_t read_hex_id(const fs::path& file) {
    const auto text = read_sysfs_attribute(file);
    if (!text) return 0;
    return static_cast<std::uint16_t>(std::strtoul(text->c_str(), nullptr, 16));
}

// Returns only the last part of the target: a link to "../../drivers/ftdi_sio" gives "ftdi_sio". A
// link that cannot be read gives an empty name, which matches no driver.
std::string link_target_name(const fs::path& link) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// Walks up from the tty's device to the first folder that carries USB ids.
std::optional<fs::path> usb_device_folder(const fs::path& device) {
    std::error_code ec;
    // The sysfs entry is a link, so it is resolved first; otherwise parent_path would climb the
    // class folder instead of the device tree.
    fs::path at = fs::canonical(device, ec);
    if (ec) return std::nullopt;
    // Tests six folders at most, beginning with the device itself, because the ids belong to the
    // USB device and the tty hangs from an interface below it. The climb also ends at the root.
    for (int depth = 0; depth < 6 && at.has_relative_path(); ++depth, at = at.parent_path()) {
        if (fs::exists(at / "idVendor", ec) && fs::exists(at / "idProduct", ec)) return at;
    }
    return std::nullopt;
}

// Turns one class entry into a port; no value means that the entry is left out of the list.
std::optional<SerialPortInfo> describe_tty(const fs::path& entry, const fs::path& device_root) {
    const std::string name = entry.filename().string();
    SerialPortInfo info;
    info.name = (device_root / name).string();
    std::error_code ec;
    // Decided by name before the device check, so a Bluetooth port is listed even when its entry
    // has no device link.
    if (name.starts_with("rfcomm")) {
        info.kind = SerialPortKind::Bluetooth;
        return info;
    }
    const fs::path device = entry / "device";
    if (!fs::exists(device, ec)) return std::nullopt;  // virtual consoles and ptys
    // The legacy 8250 driver lists 32 ports whether or not the hardware exists.
    if (link_target_name(device / "driver") == "serial8250") return std::nullopt;
    // With no USB folder above it, the port is still listed, with kind Other and ids of 0. The
    // three strings stay empty optionals when their attributes cannot be read.
    if (const auto usb = usb_device_folder(device)) {
        info.kind = SerialPortKind::Usb;
        info.vendor_id = read_hex_id(*usb / "idVendor");
        info.product_id = read_hex_id(*usb / "idProduct");
        info.manufacturer = read_sysfs_attribute(*usb / "manufacturer");
        info.product = read_sysfs_attribute(*usb / "product");
        info.serial_number = read_sysfs_attribute(*usb / "serial");
    }
    return info;
}

}  // namespace

std::vector<SerialPortInfo> list_serial_ports(const SerialPortQuery& query) {
    std::vector<SerialPortInfo> ports;
    std::error_code ec;
    std::vector<fs::path> entries;
    // The error_code forms keep a missing folder from throwing: the loop then does not run. An
    // error part way ends it but keeps the entries found so far.
    for (fs::directory_iterator it(query.tty_class_root, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    // Directory order is unspecified, so sorting makes the list repeatable. The order is by text:
    // ttyUSB10 comes before ttyUSB2.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        if (auto info = describe_tty(entry, query.device_root)) ports.push_back(std::move(*info));
    }
    for (const std::string& extra : query.extra_paths) {
        // An extra path only has to exist. It keeps the caller's order and kind Other, with no
        // sysfs lookup.
        if (extra.empty() || !fs::exists(extra, ec)) continue;
        SerialPortInfo info;
        info.name = extra;
        ports.push_back(std::move(info));
    }
    return ports;
}

std::vector<std::string> extra_serial_ports_from_environment() {
    std::vector<std::string> paths;
    const char* raw = std::getenv("QUELLMAR_EXTRA_SERIAL_PORTS");
    if (raw == nullptr) return paths;
    std::string_view rest(raw);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        // Without a further colon this takes all that is left. "/dev/pts/3::/dev/pts/4" gives two
        // paths, since the empty piece between the colons is skipped.
        const std::string_view piece = rest.substr(0, colon);
        if (!piece.empty()) paths.emplace_back(piece);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return paths;
}

}  // namespace qv::platform
