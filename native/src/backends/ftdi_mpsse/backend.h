#pragma once
// The FTDI MPSSE backend: FTDI-family cables (and Lattice cables, which are FTDI chips) driven
// directly through the D2XX library. The backend owns the open handle.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/ftdi_mpsse/ftdi_connection.h"

namespace qv::backends::ftdi_mpsse {

class FtdiBackend final : public JtagBackend {
public:
    FtdiBackend(AdapterDescriptor adapter, FtdiConnection connection)
        : adapter_(std::move(adapter)), connection_(std::move(connection)) {}

    BackendFamily family() const override { return BackendFamily::FtdiMpsse; }
    const AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override;
    // The IDCODE read, retried once at 3 MHz when it fails above; the link keeps the TCK it ended on.
    ChainReadResult read_chain(const platform::WorkerFlags& flags) override;
    // Direct capture shifts the whole chain: it must have been read through this cable, with an
    // IDCODE in every TAP so each one's IR length can be named.
    std::optional<CaptureStartError> capture_refusal(const ChainScanReport* chain) const override;
    bool needs_chain_ir_lengths() const override { return true; }
    // Checks setup.chain_ir_lengths against the cable before anything is loaded, then loads
    // SAMPLE into the target and BYPASS into every other TAP.
    CaptureStart start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) override;

    std::optional<std::uint32_t> tck_hz() const override { return connection_.tck_hz(); }
    // Sends the clock-divisor command; the connection keeps the clock only when it was sent.
    Result<std::uint32_t, std::string> set_tck(std::uint32_t requested_hz) override;

    const FtdiConnection& connection() const { return connection_; }

private:
    AdapterDescriptor adapter_;
    FtdiConnection connection_;
    // The last chain read's TAPs from the TDI end (nothing: a TAP without IDCODE).
    std::vector<std::optional<std::uint32_t>> taps_;
};

// Opens the cable and sets it up for MPSSE at about `tck_hz`.
Result<LinkPtr, ConnectError> connect_ftdi(const AdapterDescriptor& adapter, std::uint32_t tck_hz);

}  // namespace qv::backends::ftdi_mpsse
