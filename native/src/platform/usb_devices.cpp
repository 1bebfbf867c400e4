/*
 * Lists USB devices by walking a sysfs folder and reading a few attribute files in each entry. The
 * paths are collected and sorted first, then each is turned into a record, with the numbers parsed
 * strictly from text. The root is picked under a mutex at the start of a walk, so changing the
 * override does not affect a walk already under way.
 */
#include "platform/usb_devices.h"
#include "platform/sysfs_attribute.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <system_error>

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

std::mutex g_root_mutex;
fs::path g_root_override;

fs::path usb_root() {
    std::lock_guard lock(g_root_mutex);
    return g_root_override.empty() ? fs::path("/sys/bus/usb/devices") : g_root_override;
}

template <typename T>
std::optional<T> parse_number(const std::optional<std::string>& text, int base) {
    if (!text || text->empty()) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value, base);
    // The whole text must be a number that fits T: in base 16 "1d6b" gives 0x1d6b, while "12 ",
    // "0x12" and, for 16 bits, "12345" give nothing.
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

}  // namespace

void set_usb_devices_root_for_tests(const fs::path& root) {
    std::lock_guard lock(g_root_mutex);
    g_root_override = root;
}

Result<std::vector<UsbDeviceRecord>, std::string> enumerate_usb_devices() {
    const fs::path root = usb_root();
    std::error_code ec;
    fs::directory_iterator it(root, ec);
    if (ec) return err("Unable to list " + root.string() + ": " + ec.message());
    std::vector<fs::path> entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return err("Unable to list " + root.string() + ": " + ec.message());
        entries.push_back(it->path());
    }
    // Directory iteration has no specified order.
    std::sort(entries.begin(), entries.end());

    std::vector<UsbDeviceRecord> devices;
    for (const fs::path& entry : entries) {
        const auto vid = parse_number<std::uint16_t>(read_sysfs_attribute(entry / "idVendor"), 16);
        const auto pid = parse_number<std::uint16_t>(read_sysfs_attribute(entry / "idProduct"), 16);
        // Both ids are required; the attributes below may be missing without dropping the device.
        if (!vid || !pid) continue;
        UsbDeviceRecord record;
        record.vid = *vid;
        record.pid = *pid;
        record.serial_number = read_sysfs_attribute(entry / "serial");
        record.bus_id = read_sysfs_attribute(entry / "busnum").value_or("");
        const auto address = parse_number<unsigned>(read_sysfs_attribute(entry / "devnum"), 10);
        // A missing, malformed or too large number becomes 0 rather than being cut to 8 bits,
        // where 300 would turn into 44.
        record.address = static_cast<std::uint8_t>(address && *address <= 255 ? *address : 0);
        record.product = read_sysfs_attribute(entry / "product");
        devices.push_back(std::move(record));
    }
    return devices;
}

}  // namespace qv::platform
