#pragma once
// What the Cable and device popup shows: the adapter list's texts and the connection row.

#include "app/view/top_toolbar.h"
#include "backends/adapter_descriptor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

// "FTDI MPSSE", "USB-Blaster", "Lattice USB", "AMD/Xilinx via Vivado" (never translated).
std::string_view adapter_kind_label(backends::AdapterKind kind);

// The adapter combo box's closed text: label, two spaces and vid:pid, or "No USB adapter"
// (English) when nothing valid is selected.
std::string adapter_selector_text(const std::vector<backends::AdapterDescriptor>& adapters,
                                  std::optional<std::size_t> selected);

// One entry of the adapter list: label and the kind in parentheses.
std::string adapter_entry_text(const backends::AdapterDescriptor& adapter);

// Connect or Disconnect, disabled while the device ID check runs or a CPU-package job holds the adapter.
ButtonFace connection_button(bool adapter_connected, bool idcode_check_running, bool cpu_busy);

// "USB scan found 2 supported adapter(s)."
std::string usb_scan_log_line(std::size_t found);

}  // namespace qv::app::view
