#pragma once
// The adapter fields the main window keeps, and connecting and disconnecting the selected
// adapter through its backend.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/backend.h"
#include "backends/backend_errors.h"
#include "backends/chain_report.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"

namespace qv::backends {

struct AdapterState {
    std::vector<AdapterDescriptor> adapters;
    std::optional<std::size_t> selected_adapter;
    std::optional<AdapterDescriptor> connected_adapter;
    // The connected backend while it is here; a chain read or a capture holds it meanwhile.
    LinkPtr link;
    // The TCK the connected link last said it runs; kept while a job holds the link, nothing for
    // cables a vendor tool clocks.
    std::optional<std::uint32_t> actual_tck_hz;
    std::optional<ftdi_mpsse::FtdiDriverError> ftdi_driver_problem;
    std::optional<ChainScanReport> chain_report;

    // Records `link` as the connected adapter.
    void attach(LinkPtr connected);
    // Takes a link back from a chain read or a capture. It stays when it is the connected
    // adapter's and no other link is here; otherwise it is dropped, which closes its device.
    void take_back(LinkPtr returned);
    // Forgets the connected adapter and its chain report; the link goes too, closing its device.
    void detach();
};

// Lists the adapters again, records the driver notice state and keeps the selection inside the
// list; returns the new length. The connection is not touched.
std::size_t refresh_adapters(AdapterState& state);

// Connects the selected adapter (the caller has handled demo mode and reset the presence watch).
// On success the chain report is cleared and the text is what the status line and log show; on
// failure nothing is connected and no handle is left open.
Result<std::string, ConnectError> connect_adapter(AdapterState& state, std::uint32_t tck_hz);

// Closes the link and forgets the connected adapter and its chain report (the caller stops
// running captures first).
Result<std::string, DisconnectError> disconnect_adapter(AdapterState& state);

}  // namespace qv::backends
