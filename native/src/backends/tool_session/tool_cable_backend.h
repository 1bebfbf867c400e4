#pragma once
// What every cable a vendor tool reaches (Quartus, Vivado) shares: connecting only records the
// cable, the tool sets the clock, and the status line names the tool that provides JTAG access.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "backends/backend.h"

namespace qv::backends::tool_session {

class ToolCableBackend : public JtagBackend {
public:
    const AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override;

protected:
    // `provider`: what the status line says provides JTAG access, "Quartus".
    ToolCableBackend(AdapterDescriptor adapter, std::string_view provider)
        : adapter_(std::move(adapter)), provider_(provider) {}

    AdapterDescriptor adapter_;

private:
    std::string_view provider_;
};

// Records the cable; the tool reaches it when the chain is read and sets the clock itself, so
// `tck_hz` is not used.
template <typename Backend>
Result<LinkPtr, ConnectError> connect_tool_cable(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    (void)tck_hz;
    return LinkPtr(std::make_unique<Backend>(adapter));
}

}  // namespace qv::backends::tool_session
