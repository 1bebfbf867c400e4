/*
 * Decides whether an identified chain and a connected adapter fit DE1 control. One check compares
 * a scan report with the two expected TAPs; the other turns an accepted adapter and cable name
 * into the selection a session talks through. Neither calls the other, so passing one says nothing
 * about the other.
 */
#include "board/de1_preflight.h"

#include "base/unicode_text.h"

namespace qv::board {
namespace {

// Text that does not parse as a full IDCODE counts as a mismatch, so the chain check fails on it.
bool is_idcode(const backends::ChainDevice& device, std::uint32_t expected) {
    const auto value = backends::parse_full_idcode_hex(device.idcode);
    return value && *value == expected;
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
    if (cable_name.empty() || cable_name.size() > kCableNameMaxBytes || base::has_control_character(cable_name)) {
        return err(std::string_view("DE1 control requires an exact completed preflight cable name."));
    }
    // The values follow the field order of the struct: the bare true is `set`, and `bus` comes
    // after it.
    return De1TransportSelection{std::string(cable_name), adapter.name, adapter.serial_number, "09FB:6010", adapter.port, true,
                                 adapter.bus};
}

}  // namespace qv::board
