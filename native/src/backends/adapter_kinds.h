#pragma once
// One record per kind of JTAG cable: its names, how a USB device is recognised as one, and how it
// is connected. Adding a cable kind is its folder under backends/, its AdapterKind value and one
// row of the table (adapter_kinds.cpp); everything else reads the record.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "backends/adapter_descriptor.h"
#include "backends/backend.h"

namespace qv::backends {

struct UsbId {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
};

// Which USB devices are cables of a kind: any device of one of `vendor_ids`, or one whose name
// holds one of `name_keywords` (lower case), on `keywords_only_on` alone when that is given.
struct AdapterClaim {
    std::span<const std::uint16_t> vendor_ids;
    std::span<const std::string_view> name_keywords;
    std::optional<UsbId> keywords_only_on;
};

using ConnectFn = Result<LinkPtr, ConnectError> (*)(const AdapterDescriptor& adapter, std::uint32_t tck_hz);

struct AdapterKindRecord {
    AdapterKind kind;
    std::string_view label;       // "FTDI MPSSE": the window's name of the kind, never translated
    std::string_view json_name;   // "ftdi_mpsse": the form agents and files see
    std::string_view clock_text;  // the Device page's TCK when the link does not set it (English, translated there)
    bool tool_managed;            // a vendor tool opens the cable, never this program
    AdapterClaim claim;           // nothing claimed: the kind of every device no earlier row claims
    ConnectFn connect;            // makes the kind's backend and connects it
};

// Every kind, in the order a USB device is matched against the claims; the last row claims
// whatever is left.
std::span<const AdapterKindRecord> adapter_kind_records();

// The record of `kind`; an unknown value gets the last row.
const AdapterKindRecord& adapter_kind_record(AdapterKind kind);

// USB-Blaster and AMD/Xilinx cables are never opened by us; a vendor tool drives them.
inline bool is_tool_managed(AdapterKind kind) { return adapter_kind_record(kind).tool_managed; }
inline bool is_ftdi_family(AdapterKind kind) { return !is_tool_managed(kind); }

}  // namespace qv::backends
