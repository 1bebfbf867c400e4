/*
 * Builds the status line from the recorded adapter's label and the vendor tool's name.
 */
#include "backends/tool_session/tool_cable_backend.h"

namespace qv::backends::tool_session {

std::string ToolCableBackend::connected_message() const {
    return "Connected to " + adapter_label(adapter_) + ". " + std::string(provider_) + " will provide JTAG access.";
}

}  // namespace qv::backends::tool_session
