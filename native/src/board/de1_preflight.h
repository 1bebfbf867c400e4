#pragma once
// The DE1-SoC set-up that board control insists on: the identified chain is exactly the HPS
// debug port followed by the Cyclone V FPGA, read through a USB-Blaster II whose cable name
// the identification recorded.

#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "base/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::board {

inline constexpr std::uint32_t kDe1HpsIdcode = 0x4BA00477;
inline constexpr std::uint32_t kDe1FpgaIdcode = 0x02D120DD;
inline constexpr std::uint16_t kUsbBlasterIiVid = 0x09FB;
inline constexpr std::uint16_t kUsbBlasterIiPid = 0x6010;
inline constexpr std::size_t kCableNameMaxBytes = 256;

// The two TAPs as Quartus names them (`get_device_names`, upper-cased), as Tcl regular
// expressions: the scripts that open the board refuse any other chain.
inline constexpr std::string_view kDe1HpsNamePattern = R"(^@1:[[:space:]]+SOCVHPS[[:space:]]+\(0X4BA00477\)$)";
inline constexpr std::string_view kDe1FpgaNamePattern =
    R"(^@2:[[:space:]]+5CSE\(BA5\|MA5\)/5CSTFD5D5/\.\.[[:space:]]+\(0X02D120DD\)$)";

// Two TAPs: the HPS debug port 4BA00477 (marked HPS) then the FPGA 02D120DD (not marked), with
// the FPGA as the capture target.
bool is_de1_soc_chain(const backends::ChainScanReport& report);

// What a control session talks through.
struct De1TransportSelection {
    std::string cable_name;
    std::string adapter_name;
    std::optional<std::string> serial_number;
    std::string usb_id;  // "09FB:6010"
    std::uint16_t port = 0;
    bool set = true;
    std::uint16_t bus = 0;
    bool operator==(const De1TransportSelection&) const = default;
};

// The connected adapter must be the USB-Blaster II and the cable name 1 to 256 bytes without
// control characters; otherwise the sentence that says which.
Result<De1TransportSelection, std::string_view> de1_preflight_message(const backends::AdapterDescriptor& adapter,
                                                                      std::string_view cable_name);

}  // namespace qv::board
