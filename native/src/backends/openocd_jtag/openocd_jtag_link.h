#pragma once
// Boundary scan through OpenOCD: one openocd per connection, driving whatever adapter its
// interface file names (FT2232H/FT232H boards through libftdi, J-Link, CMSIS-DAP, ...), spoken
// to over its loopback Tcl port.
//
// OpenOCD takes TAP declarations only before it initialises the adapter, so the link runs one
// openocd at a time in one of two states: probing (nothing declared; OpenOCD reads the chain's
// IDCODEs itself) and declared (the caller's devices with their IR lengths, checked against the
// chain). Declaring, or reading the IDCODEs again, ends the running openocd and starts the
// next. A capture (openocd_capture.h) needs the declared state.
//
// openocd outlives the thread that started it (a chain-read job's), so the link may be opened,
// read and declared on one thread and used on another, one at a time: a capture worker uses it
// while its owner leaves it alone.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/openocd_jtag/jtag_link_error.h"
#include "backends/openocd_jtag/jtag_tcl.h"
#include "backends/openocd_tcl/openocd_process.h"
#include "backends/openocd_tcl/openocd_scripts.h"
#include "base/result.h"

namespace qv::backends::openocd_jtag {

// A remote_bitbang server OpenOCD drives in place of a USB adapter.
struct RemoteBitbang {
    std::string host;
    std::string port;
};

// The adapter as OpenOCD is to open it.
struct AdapterConfig {
    // An interface file under OpenOCD's scripts folder ("interface/ftdi/digilent-hs1.cfg") or a path.
    std::string interface_config;
    std::optional<std::string> serial_number;
    // openocd commands that replace the interface file. Only tests set it, to reach the
    // simulated chain through `adapter driver remote_bitbang`.
    std::optional<std::string> adapter_commands_for_tests;
    // Replaces the interface file: OpenOCD's remote_bitbang driver to this server.
    std::optional<RemoteBitbang> remote_bitbang = std::nullopt;
};

struct LinkOptions {
    std::filesystem::path program = "openocd";
    std::filesystem::path scripts = openocd_tcl::kOpenOcdScripts;
    std::uint32_t tck_hz = 1'000'000;
    std::chrono::milliseconds start_timeout{20'000};
    std::chrono::milliseconds request_timeout{5'000};
};

class OpenOcdJtagLink {
public:
    // Starts openocd for the adapter in the probing state.
    static Result<OpenOcdJtagLink, JtagLinkError> open(const AdapterConfig& adapter, const LinkOptions& options = {});

    // The chain's IDCODEs from the TDI end, none for a TAP that came up in BYPASS; NoDevices for
    // an empty chain. Returns to the probing state first.
    Result<std::vector<std::optional<std::uint32_t>>, JtagLinkError> read_idcodes();

    // Declares the chain (from the TDI end) and checks it against the cable: as many devices,
    // each declared IDCODE read back, every IR capture as OpenOCD expects it, and the whole IR
    // path as long as the declared IRs together. On a mismatch the link is left probing.
    Status<JtagLinkError> declare_chain(const std::vector<TapDeclaration>& chain);
    // The declared chain; empty while probing.
    const std::vector<TapDeclaration>& declared_chain() const { return declared_; }

    // Asks for a TCK through `adapter speed`; the clock OpenOCD reports it runs. Adapters whose
    // clock OpenOCD cannot set give TckNotSettable with OpenOCD's reason.
    Result<std::uint32_t, JtagLinkError> set_tck(std::uint32_t tck_hz);
    // The clock asked for last (what a restarted openocd is given).
    std::uint32_t requested_tck_hz() const { return options_.tck_hz; }

    // Loads `ir_bytes` into the declared device at `position` (1-based, from the TDI end), every
    // other device in BYPASS, and defines the batch procedure reading its `dr_length`-bit data
    // register with `dr_fill` shifted in.
    Status<JtagLinkError> prepare_scans(std::size_t position, const std::vector<std::uint8_t>& ir_bytes,
                                              std::uint32_t ir_length, const std::vector<std::uint8_t>& dr_fill,
                                              std::uint32_t dr_length);
    // `count` scans of the prepared register in one round trip.
    Result<std::vector<std::vector<std::uint8_t>>, JtagLinkError> read_scans(std::size_t count);

    // How openocd ended, once it has.
    std::optional<platform::ExitStatus> exit_status() { return process_.exit_status(); }
    // openocd's log so far.
    std::string log_text() const { return process_.log_text(); }
    void close() { process_.close(); }

private:
    OpenOcdJtagLink(std::vector<std::string> adapter_args, LinkOptions options, openocd_tcl::OpenOcdProcess process)
        : adapter_args_(std::move(adapter_args)), options_(std::move(options)), process_(std::move(process)) {}
    // Ends the running openocd and starts the next with `declarations` (empty: probing).
    Status<JtagLinkError> restart(const std::vector<TapDeclaration>& declarations);
    Result<std::vector<ScanChainRow>, JtagLinkError> scan_chain();
    // Nothing when the whole IR path is as long as the declared IRs together; else what differs.
    Result<std::optional<std::string>, JtagLinkError> ir_path_matches(const std::vector<TapDeclaration>& chain);

    std::vector<std::string> adapter_args_;
    LinkOptions options_;
    openocd_tcl::OpenOcdProcess process_;
    std::vector<TapDeclaration> declared_;
    bool probing_ = true;
    bool fresh_probe_ = true;  // probing, and its chain not read yet
    std::uint32_t prepared_dr_length_ = 0;
};

}  // namespace qv::backends::openocd_jtag
