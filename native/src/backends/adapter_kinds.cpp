/*
 * Holds the table that ties each cable kind to its names, its claim on USB devices and its connect
 * function. Lookups by kind and connect_backend go through it, so callers need no switch over
 * kinds. Row order matters twice: it is the order claims are tried in, and the last row is the
 * fallback for an unknown kind.
 */
#include "backends/adapter_kinds.h"

#include <array>

#include "backends/adapter_rules.h"
#include "backends/ftdi_mpsse/backend.h"
#include "backends/openocd_jtag/backend.h"
#include "backends/quartus/backend.h"
#include "backends/vivado/backend.h"

namespace qv::backends {
namespace {

// The claims below hold spans into these arrays, so the arrays need static lifetime and must be
// defined before the table.
constexpr std::array<std::uint16_t, 1> kBlasterVendors = {kAlteraVendorId};
constexpr std::array<std::string_view, 2> kBlasterNames = {"usb-blaster", "usb blaster"};
constexpr std::array<std::uint16_t, 2> kVivadoVendors = {kXilinxVendorId, kDigilentVendorId};
constexpr std::array<std::string_view, 6> kVivadoNames = {"digilent", "jtag-hs", "jtag-smt", "platform cable", "xilinx usb",
                                                          "amd jtag"};
// SEGGER, ARM (DAPLink) and Olimex make only debug probes; other probes name themselves.
constexpr std::array<std::uint16_t, 3> kOpenOcdVendors = {0x1366, 0x0D28, 0x15BA};
constexpr std::array<std::string_view, 2> kOpenOcdNames = {"cmsis-dap", "j-link"};
// The Lattice row lists no vendor and ties these words to one FTDI id pair, because the vendor id
// alone would also take in plain FTDI boards.
constexpr std::array<std::string_view, 2> kLatticeNames = {"lattice", "hw-usbn"};

// A USB-Blaster is matched before a Digilent cable, and both before the FTDI-chip kinds, since
// their cables often carry an FTDI chip too.
const std::array<AdapterKindRecord, 5> kRecords = {{
    {AdapterKind::UsbBlaster, "USB-Blaster", "usb_blaster", "Quartus managed", true, {kBlasterVendors, kBlasterNames, {}},
     tool_session::connect_tool_cable<quartus::QuartusBackend>},
    {AdapterKind::XilinxVivado, "AMD/Xilinx via Vivado", "xilinx_vivado", "Vivado hw_server managed", true,
     {kVivadoVendors, kVivadoNames, {}}, tool_session::connect_tool_cable<vivado::VivadoBackend>},
    {AdapterKind::OpenOcd, "OpenOCD", "openocd", "set by the OpenOCD adapter", false, {kOpenOcdVendors, kOpenOcdNames, {}},
     openocd_jtag::connect_openocd},
    {AdapterKind::Lattice, "Lattice USB", "lattice", "tool managed", false,
     {{}, kLatticeNames, UsbId{kFtdiVendorId, kFt2232hProductId}}, ftdi_mpsse::connect_ftdi},
    {AdapterKind::FtdiMpsse, "FTDI MPSSE", "ftdi_mpsse", "tool managed", false, {}, ftdi_mpsse::connect_ftdi},
}};

}  // namespace

std::span<const AdapterKindRecord> adapter_kind_records() { return kRecords; }

// Searches instead of indexing, because the rows are in matching order and not enum order:
// FtdiMpsse has value 0 but sits in the last row.
const AdapterKindRecord& adapter_kind_record(AdapterKind kind) {
    for (const AdapterKindRecord& record : kRecords) {
        if (record.kind == kind) return record;
    }
    return kRecords.back();
}

// Dispatches on the descriptor's kind alone. Lattice and FtdiMpsse share one connect function,
// while the two tool-managed kinds each instantiate the same template with their own backend.
Result<LinkPtr, ConnectError> connect_backend(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    return adapter_kind_record(adapter.kind).connect(adapter, tck_hz);
}

}  // namespace qv::backends
