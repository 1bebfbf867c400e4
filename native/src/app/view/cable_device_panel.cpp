/*
 * Builds the texts and button state for picking and connecting a USB adapter, purely from the
 * arguments and with nothing kept between calls. The closed selector and the list entries both
 * start from the backend's adapter label, then the selector adds the USB IDs and an entry adds the
 * kind.
 */
#include "app/view/cable_device_panel.h"

#include "backends/adapter_kinds.h"

#include <cstdio>

namespace qv::app::view {

std::string_view adapter_kind_label(backends::AdapterKind kind) { return backends::adapter_kind_record(kind).label; }

std::string adapter_selector_text(const std::vector<backends::AdapterDescriptor>& adapters,
                                  std::optional<std::size_t> selected) {
    // The index is checked against the present list, so a selection kept from a longer list reads
    // as no adapter instead of indexing past the end.
    if (!selected || *selected >= adapters.size()) return "No USB adapter";
    const auto& adapter = adapters[*selected];
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04X:%04X", static_cast<unsigned>(adapter.vid), static_cast<unsigned>(adapter.pid));
    return backends::adapter_label(adapter) + "  " + ids;
}

std::string adapter_entry_text(const backends::AdapterDescriptor& adapter) {
    return backends::adapter_label(adapter) + " (" + std::string(adapter_kind_label(adapter.kind)) + ")";
}

ButtonFace connection_button(bool adapter_connected, bool idcode_check_running, bool cpu_busy) {
    ButtonFace face;
    face.label = adapter_connected ? "Disconnect" : "Connect";
    face.enabled = !idcode_check_running && !cpu_busy;
    face.tooltip = face.enabled ? "Connect or disconnect the selected adapter" : "Wait for the device ID check to finish";
    return face;
}

std::string usb_scan_log_line(std::size_t found) {
    return "USB scan found " + std::to_string(found) + " supported adapter(s).";
}

}  // namespace qv::app::view
