#pragma once
// Reading a `jtagconfig` listing: one section per cable, one device line per TAP, and the choice
// of the section that is the selected adapter.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"

namespace qv::backends::quartus {

// "1) USB-Blaster [USB-0]": digits, ")" right after them, then non-blank text.
bool is_jtagconfig_cable_line(std::string_view line);

// One report per section that holds a cable line, in listing order.
std::vector<ChainScanReport> build_quartus_chain(std::string_view output);

// The report of one section (its text, each line ending in a line feed); nothing when the
// section holds no cable line.
std::optional<ChainScanReport> build_chain_devices(std::string_view section);

// The cable name cut at the first " [", trimmed, equals "usb-blaster" ignoring case.
bool is_usb_blaster_cable(const ChainScanReport& report);

Result<ChainScanReport, std::string> match_quartus_cable(const std::vector<ChainScanReport>& reports,
                                                         const AdapterDescriptor& adapter);

}  // namespace qv::backends::quartus