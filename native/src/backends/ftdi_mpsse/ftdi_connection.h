#pragma once
// The open D2XX handle of an FTDI-family cable, and how a listed cable is found again, opened,
// proven to be the same device and set up for MPSSE.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/backend_errors.h"
#include "backends/ftdi_mpsse/d2xx_api.h"
#include "backends/ftdi_mpsse/d2xx_entry.h"

namespace qv::backends::ftdi_mpsse {

// The handle with its actual TCK. Move-only; the handle is closed when the connection is dropped,
// wherever it was lent to.
class FtdiConnection {
public:
    FtdiConnection(const D2xxApi& api, FtHandle handle, std::uint32_t tck_hz) : api_(&api), handle_(handle), tck_hz_(tck_hz) {}
    FtdiConnection(FtdiConnection&& other) noexcept;
    FtdiConnection& operator=(FtdiConnection&& other) noexcept;
    FtdiConnection(const FtdiConnection&) = delete;
    FtdiConnection& operator=(const FtdiConnection&) = delete;
    ~FtdiConnection() { close(); }

    const D2xxApi& api() const { return *api_; }
    FtHandle handle() const { return handle_; }
    std::uint32_t tck_hz() const { return tck_hz_; }
    void set_tck_hz(std::uint32_t hz) { tck_hz_ = hz; }
    void close();

private:
    const D2xxApi* api_ = nullptr;
    FtHandle handle_ = nullptr;
    std::uint32_t tck_hz_ = 0;
};

// The list entry that is the selected cable, or nothing when it is gone or ambiguous.
std::optional<std::size_t> select_ftdi_channel(const AdapterDescriptor& descriptor,
                                               const std::vector<D2xxDeviceEntry>& list);

// Finds the cable in a fresh D2XX list, opens it, checks that the opened device is the one listed
// and sets it up for MPSSE at about `tck_hz`. A failure leaves no handle open.
Result<FtdiConnection, ConnectError> open_ftdi_channel(const AdapterDescriptor& adapter, std::uint32_t tck_hz);

}  // namespace qv::backends::ftdi_mpsse
