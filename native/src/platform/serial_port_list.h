#pragma once
// The serial ports present now: terminal devices under /sys/class/tty that belong to real
// hardware, with the USB identity of those behind a USB adapter, plus extra device paths the
// caller names (a pseudo-terminal standing in for a board, say).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::platform {

enum class SerialPortKind : std::uint8_t { Usb = 0, Bluetooth = 1, Other = 2 };

struct SerialPortInfo {
    std::string name;  // the device path, /dev/ttyUSB0
    SerialPortKind kind = SerialPortKind::Other;
    std::uint16_t vendor_id = 0;   // USB only
    std::uint16_t product_id = 0;  // USB only
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    std::optional<std::string> serial_number;
};

struct SerialPortQuery {
    std::filesystem::path tty_class_root = "/sys/class/tty";
    std::filesystem::path device_root = "/dev";
    std::vector<std::string> extra_paths;  // listed after the found ports when they exist
};

// Ports in name order, then the extra paths. A missing class folder gives only the extras.
std::vector<SerialPortInfo> list_serial_ports(const SerialPortQuery& query);

// Colon-separated device paths from QUELLMAR_EXTRA_SERIAL_PORTS (empty when unset).
std::vector<std::string> extra_serial_ports_from_environment();

}  // namespace qv::platform
