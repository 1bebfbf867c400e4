#pragma once
// Connecting and disconnecting the selected adapter. An FTDI-family cable is found again in a
// fresh D2XX list, opened, proven to be the same device and set up for MPSSE; a tool-managed
// cable is only recorded, since its vendor tool reaches it later.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"
#include "backends/ftdi_mpsse/d2xx_api.h"
#include "backends/ftdi_mpsse/d2xx_entry.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"

namespace qv::backends {

// The open D2XX handle of a connected FTDI-family cable with its actual TCK. Move-only; the
// handle is closed when the connection is dropped, wherever it was lent to.
class FtdiConnection {
public:
    FtdiConnection(const ftdi_mpsse::D2xxApi& api, ftdi_mpsse::FtHandle handle, std::uint32_t tck_hz)
        : api_(&api), handle_(handle), tck_hz_(tck_hz) {}
    FtdiConnection(FtdiConnection&& other) noexcept;
    FtdiConnection& operator=(FtdiConnection&& other) noexcept;
    FtdiConnection(const FtdiConnection&) = delete;
    FtdiConnection& operator=(const FtdiConnection&) = delete;
    ~FtdiConnection() { close(); }

    const ftdi_mpsse::D2xxApi& api() const { return *api_; }
    ftdi_mpsse::FtHandle handle() const { return handle_; }
    std::uint32_t tck_hz() const { return tck_hz_; }
    void set_tck_hz(std::uint32_t hz) { tck_hz_ = hz; }
    void close();

private:
    const ftdi_mpsse::D2xxApi* api_ = nullptr;
    ftdi_mpsse::FtHandle handle_ = nullptr;
    std::uint32_t tck_hz_ = 0;
};

// The adapter fields the main window keeps.
struct AdapterState {
    std::vector<AdapterDescriptor> adapters;
    std::optional<std::size_t> selected_adapter;
    std::optional<AdapterDescriptor> connected_adapter;
    std::optional<FtdiConnection> ftdi_connection;
    std::optional<ftdi_mpsse::FtdiDriverError> ftdi_driver_problem;
    std::optional<ChainScanReport> chain_report;
};

// Lists the adapters again, records the driver notice state and keeps the selection inside the
// list; returns the new length. The connection is not touched.
std::size_t refresh_adapters(AdapterState& state);

// The list entry that is the selected cable, or nothing when it is gone or ambiguous.
std::optional<std::size_t> select_ftdi_channel(const AdapterDescriptor& descriptor,
                                               const std::vector<ftdi_mpsse::D2xxDeviceEntry>& list);

struct ConnectOutcome {
    Result<std::string, std::string> result = std::string();
    // A USB-Blaster starts its IDCODE check right after connecting.
    bool start_idcode_check = false;
};

// Connects the selected adapter (the caller has handled demo mode and reset the presence watch).
// On success the chain report is cleared and the message is what the status line and log show;
// on failure nothing is connected and no handle is left open.
ConnectOutcome connect_adapter(AdapterState& state, std::uint32_t tck_hz);

// Closes the FTDI handle and forgets the connected adapter and its chain report (the caller
// stops running captures first).
Result<std::string, std::string> disconnect_adapter(AdapterState& state);

}  // namespace qv::backends