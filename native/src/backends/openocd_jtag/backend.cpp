/*
 * Runs chain reads, captures and clock changes over one OpenOCD link, and turns adapter
 * descriptions into such links. read_chain stores the IDCODEs in idcodes_, and start_capture pairs
 * them by position with the given IR lengths, so a successful read must come before a capture.
 * Both go through declare, which doesn't ask the link again for a declaration already in force or
 * just contradicted. connect_openocd opens the link, asks for the clock and hands both to a new
 * backend.
 */
#include "backends/openocd_jtag/backend.h"

#include "base/fixed_decimals.h"

#include <charconv>

#include "backends/openocd_jtag/openocd_capture.h"
#include "backends/scan_session.h"
#include "backends/tap_chain/ir_path_check.h"

namespace qv::backends::openocd_jtag {
std::string OpenOcdBackend::connected_message() const {
    if (!tck_hz_) return "Connected to " + adapter_label(adapter_) + " through OpenOCD; the adapter sets its own TCK";
    return "Connected to " + adapter_label(adapter_) + " through OpenOCD at " + base::fixed_decimals(static_cast<double>(*tck_hz_) / 1e6, 3) + " MHz";
}

ChainReadResult OpenOcdBackend::read_chain(const platform::WorkerFlags& flags) {
    (void)flags;  // each request is bounded in time
    // Cleared before the read, so after a failed one capture_refusal finds no TAPs and refuses; a
    // declaration the cable contradicted may also be tried again.
    idcodes_.clear();
    refused_declaration_.reset();
    ChainReadResult out;
    auto idcodes = link_.read_idcodes();
    if (!idcodes) {
        out.result = err(ChainReadError(ChainReadErrorKind::ReadFailed, idcodes.error().message()));
        return out;
    }
    ChainScanReport report;
    report.cable = adapter_label(adapter_);
    std::vector<TapDeclaration> declarations;
    for (std::size_t i = 0; i < idcodes->size(); ++i) {
        // An entry may hold no IDCODE; such a device is listed with dashes and stays unidentified.
        const std::optional<std::uint32_t>& idcode = (*idcodes)[i];
        const std::optional<TapFacts> facts = idcode ? identify_tap(*idcode, known_) : std::nullopt;
        ChainDevice device;
        device.idcode = idcode ? format_idcode(*idcode) : std::string("--------");
        device.name = facts ? facts->name : std::string("Unknown JTAG device");
        device.position = i + 1;
        device.is_hps = facts && facts->debug_port;
        report.raw_output += std::to_string(i + 1) + " " + device.idcode + " " + device.name + "\n";
        report.devices.push_back(std::move(device));
        // Only identified devices are added, so a count short of the chain means some length is
        // unknown: with two of three known, 2 != 3 and nothing is declared below.
        if (facts) declarations.push_back(TapDeclaration{idcode, facts->ir_length});
    }
    report.capture_target = first_non_hps(report.devices);
    // Moved only after the loop, which still reads the entries, and only on a successful read.
    idcodes_ = std::move(idcodes).value();
    // Declared now when the loaded models know every length, so Start Scan with the same lengths
    // starts no second openocd; other lengths arrive with Start Scan.
    if (declarations.size() == idcodes_.size()) (void)declare(declarations);
    out.result = std::move(report);
    return out;
}

Status<JtagLinkError> OpenOcdBackend::declare(const std::vector<TapDeclaration>& declarations) {
    if (link_.declared_chain() == declarations) return ok_unit();
    // Repeating the contradicted declaration gives the stored error without asking the link again.
    if (refused_declaration_ && refused_declaration_->first == declarations) return err(refused_declaration_->second);
    auto declared = link_.declare_chain(declarations);
    // Only a mismatch is remembered; after any other error the same declaration goes to the link
    // again.
    if (!declared && declared.error().kind == JtagLinkErrorKind::ChainMismatch)
        refused_declaration_.emplace(declarations, declared.error());
    return declared;
}

std::optional<CaptureStartError> OpenOcdBackend::capture_refusal(const ChainScanReport* chain) const {
    if (!chain) return CaptureStartError(CaptureStartErrorKind::ChainCheckEnded);
    // Only the device count is compared here, not the IDCODEs.
    if (idcodes_.empty() || chain->devices.size() != idcodes_.size())
        return CaptureStartError(CaptureStartErrorKind::ChainNotReadThroughCable,
                                 "The JTAG chain was not read through OpenOCD for this connection.");
    return std::nullopt;
}

CaptureStart OpenOcdBackend::start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) {
    (void)chain;  // checked by capture_refusal; the TAPs are this link's own read
    // This comes first because the loop below indexes idcodes_ by the position of each length, so
    // there must not be more lengths than TAPs.
    if (auto refused = given_lengths_refusal(idcodes_.size(), setup, self)) return std::move(*refused);
    using Kind = CaptureStartErrorKind;
    const std::vector<std::uint32_t>& lengths = setup.chain_ir_lengths;
    std::vector<TapDeclaration> declarations;
    for (std::size_t i = 0; i < lengths.size(); ++i) declarations.push_back(TapDeclaration{idcodes_[i], lengths[i]});
    // Checked against the cable before SAMPLE is loaded; a chain the cable contradicts is left undeclared.
    if (auto declared = declare(declarations); !declared) {
        // A mismatch gets its own kind, since it concerns the lengths given; other errors are
        // reported as a failed start.
        const bool mismatch = declared.error().kind == JtagLinkErrorKind::ChainMismatch;
        return capture_refused(mismatch ? Kind::IrLengthsMismatch : Kind::StartFailed, declared.error().message(), std::move(self));
    }
    return start_openocd_capture(link_, setup.chain_target + 1, setup, std::move(self));
}

Result<std::uint32_t, std::string> OpenOcdBackend::set_tck(std::uint32_t requested_hz) {
    auto applied = link_.set_tck(requested_hz);
    if (!applied) return err(applied.error().message());
    // Stored only on success, and as the rate the link reports rather than the one requested;
    // after a failure the old value stays.
    tck_hz_ = *applied;
    return *applied;
}

std::optional<AdapterDescriptor> remote_bitbang_adapter(std::string_view host_port) {
    // The last colon splits the text, so colons before it belong to the host, which must still
    // pass safe_setting.
    const std::size_t colon = host_port.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view host = host_port.substr(0, colon);
    const std::string_view digits = host_port.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The digits must be used up and lie in 1..65535: "host:3335" has a valid port, while "host:",
    // "host:0", "host:70000" and "host:33x" don't.
    if (ec != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) return std::nullopt;
    if (!safe_setting(host)) return std::nullopt;
    AdapterDescriptor adapter;
    adapter.name = "OpenOCD remote_bitbang " + std::string(host_port);
    adapter.kind = AdapterKind::OpenOcd;
    adapter.remote_bitbang = std::string(host_port);
    return adapter;
}

Result<LinkPtr, ConnectError> connect_openocd(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    AdapterConfig config;
    // A remote_bitbang server takes precedence over an interface file when the adapter has both;
    // with neither, no link is opened.
    if (adapter.remote_bitbang) {
        const std::size_t colon = adapter.remote_bitbang->rfind(':');
        config.remote_bitbang = RemoteBitbang{adapter.remote_bitbang->substr(0, colon),
                                              adapter.remote_bitbang->substr(colon + 1)};
    } else if (adapter.interface_config) {
        config.interface_config = *adapter.interface_config;
        config.serial_number = adapter.serial_number;
    } else {
        return err(ConnectError(ConnectErrorKind::OpenOcdInterfaceUnchosen));
    }
    LinkOptions options;
    options.tck_hz = tck_hz;
    auto link = OpenOcdJtagLink::open(config, options);
    if (!link) return err(ConnectError(ConnectErrorKind::OpenOcdStartFailed, link.error().message()));
    // Asked once, so the window shows the clock OpenOCD runs, or none where it cannot set one
    // (remote_bitbang).
    auto clock = link->set_tck(tck_hz);
    // A refused clock doesn't fail the connection; tck_hz_ then starts empty and connected_message
    // says the adapter sets its own TCK.
    const std::optional<std::uint32_t> running = clock ? std::optional<std::uint32_t>(*clock) : std::nullopt;
    return LinkPtr(std::make_unique<OpenOcdBackend>(adapter, std::move(link).value(), running));
}

}  // namespace qv::backends::openocd_jtag
