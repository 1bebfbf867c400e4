#include "board/de1_preflight.h"

namespace qv::board {
namespace {

bool is_idcode(const backends::ChainDevice& device, std::uint32_t expected) {
    const auto value = backends::parse_full_idcode_hex(device.idcode);
    return value && *value == expected;
}

// C0 controls, DEL, and C1 controls (U+0080 to U+009F, written C2 80 to C2 9F).
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace

bool is_de1_soc_chain(const backends::ChainScanReport& report) {
    if (report.devices.size() != 2) return false;
    const auto& hps = report.devices[0];
    const auto& fpga = report.devices[1];
    return hps.is_hps && is_idcode(hps, kDe1HpsIdcode) && !fpga.is_hps && is_idcode(fpga, kDe1FpgaIdcode) &&
           report.capture_target == std::optional<std::size_t>(1);
}

Result<De1TransportSelection, std::string_view> de1_preflight_message(const backends::AdapterDescriptor& adapter,
                                                                      std::string_view cable_name) {
    if (adapter.kind != backends::AdapterKind::UsbBlaster || adapter.vid != kUsbBlasterIiVid || adapter.pid != kUsbBlasterIiPid) {
        return err(std::string_view("DE1 control requires the selected USB-Blaster II 09FB:6010."));
    }
    if (cable_name.empty() || cable_name.size() > kCableNameMaxBytes || has_control_character(cable_name)) {
        return err(std::string_view("DE1 control requires an exact completed preflight cable name."));
    }
    return De1TransportSelection{std::string(cable_name), adapter.name, adapter.serial_number, "09FB:6010", adapter.port, true};
}

}  // namespace qv::board
