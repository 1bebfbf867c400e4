#include "backends/openocd_jtag/backend.h"

#include <charconv>

#include "backends/openocd_jtag/openocd_capture.h"
#include "backends/scan_session.h"

namespace qv::backends::openocd_jtag {
namespace {

std::string mhz_text(std::uint32_t hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(hz) / 1e6);
    return text;
}

// "TAP 1 (4BA00477)", or "TAP 2 (no IDCODE)".
std::string tap_text(std::size_t index, const std::optional<std::uint32_t>& idcode) {
    return "TAP " + std::to_string(index + 1) + " (" + (idcode ? format_idcode(*idcode) : std::string("no IDCODE")) + ")";
}

}  // namespace

std::string OpenOcdBackend::connected_message() const {
    if (!tck_hz_) return "Connected to " + adapter_label(adapter_) + " through OpenOCD; the adapter sets its own TCK";
    return "Connected to " + adapter_label(adapter_) + " through OpenOCD at " + mhz_text(*tck_hz_) + " MHz";
}

ChainReadResult OpenOcdBackend::read_chain(const platform::WorkerFlags& flags) {
    (void)flags;  // each request is bounded in time
    refusal_.reset();
    ChainReadResult out;
    auto idcodes = link_.read_idcodes();
    if (!idcodes) {
        out.result = err(ChainReadError(ChainReadErrorKind::ReadFailed, idcodes.error().message()));
        return out;
    }
    ChainScanReport report;
    report.cable = adapter_label(adapter_);
    std::vector<TapDeclaration> declarations;
    std::string unknown;
    for (std::size_t i = 0; i < idcodes->size(); ++i) {
        const std::optional<std::uint32_t>& idcode = (*idcodes)[i];
        const std::optional<TapFacts> facts = idcode ? identify_tap(*idcode, known_) : std::nullopt;
        ChainDevice device;
        device.idcode = idcode ? format_idcode(*idcode) : std::string("--------");
        device.name = facts ? facts->name : std::string("Unknown JTAG device");
        device.position = i + 1;
        device.is_hps = facts && facts->debug_port;
        report.raw_output += std::to_string(i + 1) + " " + device.idcode + " " + device.name + "\n";
        report.devices.push_back(std::move(device));
        if (facts) {
            declarations.push_back(TapDeclaration{idcode, facts->ir_length});
        } else {
            unknown += (unknown.empty() ? "" : ", ") + tap_text(i, idcode);
        }
    }
    report.capture_target = first_non_hps(report.devices);
    if (!unknown.empty()) {
        refusal_ = CaptureStartError(CaptureStartErrorKind::IrLengthsUnknown,
                                     "No instruction-register length is known for " + unknown + ".");
    } else if (auto declared = link_.declare_chain(declarations); !declared) {
        refusal_ = CaptureStartError(CaptureStartErrorKind::IrLengthsMismatch, declared.error().message());
    }
    out.result = std::move(report);
    return out;
}

std::optional<CaptureStartError> OpenOcdBackend::capture_refusal(const ChainScanReport* chain) const {
    if (!chain) return CaptureStartError(CaptureStartErrorKind::ChainCheckEnded);
    if (refusal_) return refusal_;
    if (!chain->capture_target || link_.declared_chain().size() != chain->devices.size())
        return CaptureStartError(CaptureStartErrorKind::IrLengthsMismatch,
                                 JtagLinkError(JtagLinkErrorKind::ChainNotDeclared).message());
    return std::nullopt;
}

CaptureStart OpenOcdBackend::start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) {
    // capture_refusal has checked the chain and its declaration.
    const std::size_t position = chain && chain->capture_target ? *chain->capture_target + 1 : 0;
    const auto& declared = link_.declared_chain();
    if (position == 0 || position > declared.size() || declared[position - 1].ir_length != setup.ir_length)
        return capture_refused(CaptureStartErrorKind::IrLengthsMismatch,
                               JtagLinkError(JtagLinkErrorKind::ChainMismatch,
                                             "the selected device's instruction register is not the declared one")
                                   .message(),
                               std::move(self));
    return start_openocd_capture(link_, position, setup, std::move(self));
}

Result<std::uint32_t, std::string> OpenOcdBackend::set_tck(std::uint32_t requested_hz) {
    auto applied = link_.set_tck(requested_hz);
    if (!applied) return err(applied.error().message());
    tck_hz_ = *applied;
    return *applied;
}

std::optional<AdapterDescriptor> remote_bitbang_adapter(std::string_view host_port) {
    const std::size_t colon = host_port.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view host = host_port.substr(0, colon);
    const std::string_view digits = host_port.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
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
    const std::optional<std::uint32_t> running = clock ? std::optional<std::uint32_t>(*clock) : std::nullopt;
    return LinkPtr(std::make_unique<OpenOcdBackend>(adapter, std::move(link).value(), running));
}

}  // namespace qv::backends::openocd_jtag
