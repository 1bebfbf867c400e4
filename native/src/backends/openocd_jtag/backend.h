#pragma once
// The OpenOCD backend: a cable OpenOCD drives (FT2232H/FT232H boards through libftdi, J-Link,
// CMSIS-DAP, ST-Link, or a remote_bitbang server), one openocd per connection. The chain read
// lists the IDCODEs and declares the chain with the lengths the loaded models know (known_taps.h);
// Start Scan hands every TAP's length from all sources (ScanSetup::chain_ir_lengths) and the chain
// is declared again with them when they differ, checked against the cable before SAMPLE is loaded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backends/backend.h"
#include "backends/known_taps.h"
#include "backends/openocd_jtag/openocd_jtag_link.h"

namespace qv::backends::openocd_jtag {

// The environment variable that names a remote_bitbang server ("host:port") for OpenOCD to drive.
inline constexpr const char* kRemoteBitbangVariable = "QUELLMAR_OPENOCD_REMOTE_BITBANG";

class OpenOcdBackend final : public JtagBackend {
public:
    // `tck_hz`: the clock OpenOCD runs, none for an adapter whose clock it cannot set.
    OpenOcdBackend(AdapterDescriptor adapter, OpenOcdJtagLink link, std::optional<std::uint32_t> tck_hz)
        : adapter_(std::move(adapter)), link_(std::move(link)), tck_hz_(tck_hz) {}

    BackendFamily family() const override { return BackendFamily::OpenOcd; }
    const AdapterDescriptor& adapter() const override { return adapter_; }
    std::string connected_message() const override;
    void know_taps(std::vector<KnownTap> taps) override { known_ = std::move(taps); }
    // The IDCODEs, then the chain declared when the loaded models know every device's IR length,
    // so a capture with those lengths needs no second openocd start.
    ChainReadResult read_chain(const platform::WorkerFlags& flags) override;
    std::optional<CaptureStartError> capture_refusal(const ChainScanReport* chain) const override;
    bool needs_chain_ir_lengths() const override { return true; }
    // Declares the chain with setup.chain_ir_lengths unless it already is, then captures; a
    // declaration the cable does not bear out refuses with the link left probing.
    CaptureStart start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) override;

    std::optional<std::uint32_t> tck_hz() const override { return tck_hz_; }
    Result<std::uint32_t, std::string> set_tck(std::uint32_t requested_hz) override;

private:
    AdapterDescriptor adapter_;
    OpenOcdJtagLink link_;
    std::optional<std::uint32_t> tck_hz_;
    std::vector<KnownTap> known_;
    std::vector<std::optional<std::uint32_t>> idcodes_;  // the last chain read's, from the TDI end
    // The last declaration the cable contradicted, and why: not tried again until the next read.
    std::optional<std::pair<std::vector<TapDeclaration>, JtagLinkError>> refused_declaration_;

    // Declares the chain unless it already is so.
    Status<JtagLinkError> declare(const std::vector<TapDeclaration>& declarations);
};

// The adapter a remote_bitbang server "host:port" is reached as; nothing for any other text.
std::optional<AdapterDescriptor> remote_bitbang_adapter(std::string_view host_port);

// Starts openocd for the adapter: its interface file (an FTDI board's as the user chose it), or
// the remote_bitbang server it names.
Result<LinkPtr, ConnectError> connect_openocd(const AdapterDescriptor& adapter, std::uint32_t tck_hz);

}  // namespace qv::backends::openocd_jtag
