#pragma once
// One detected JTAG cable and its family, as every adapter and capture path names it. What a
// family is called and how it connects is its record in adapter_kinds.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace qv::backends {

enum class AdapterKind : std::uint8_t {
    FtdiMpsse = 0,
    UsbBlaster = 1,
    Lattice = 2,
    XilinxVivado = 3,
    OpenOcd = 4,
};

// "ftdi_mpsse", "usb_blaster", "lattice", "xilinx_vivado" or "openocd": the JSON form agents see (the
// kind's record in adapter_kinds.h).
std::string_view adapter_kind_text(AdapterKind kind);

struct AdapterDescriptor {
    std::string name;
    std::optional<std::string> serial_number;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::uint16_t bus = 0;   // 0 for cables from the D2XX list
    std::uint16_t port = 0;  // USB device address; 0 for cables from the D2XX list
    AdapterKind kind = AdapterKind::FtdiMpsse;
    // OpenOCD-driven adapters: the interface file that opens it ("interface/jlink.cfg"; an FTDI
    // board's as the user chose it), or the remote_bitbang server ("host:port") it is.
    std::optional<std::string> interface_config = std::nullopt;
    std::optional<std::string> remote_bitbang = std::nullopt;

    // Two descriptors are the same adapter when all their fields agree.
    bool operator==(const AdapterDescriptor&) const = default;

    // Keys come out sorted; the ids are decimal numbers and the optional texts are left out when absent.
    nlohmann::json serialize() const;
};

// The name, with the serial number in brackets when there is one.
std::string adapter_label(const AdapterDescriptor& adapter);

}  // namespace qv::backends