#include "backends/ftdi_mpsse/backend.h"

#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "backends/ftdi_mpsse/ftdi_scan_worker.h"
#include "backends/scan_session.h"

namespace qv::backends::ftdi_mpsse {

std::string FtdiBackend::connected_message() const {
    return "Connected to " + adapter_.name + " at " + format_mhz(connection_.tck_hz()) + " MHz";
}

Result<std::uint32_t, std::string> FtdiBackend::set_tck(std::uint32_t requested_hz) {
    auto applied = set_mpsse_tck(connection_.api(), connection_.handle(), requested_hz);
    if (applied) connection_.set_tck_hz(*applied);
    return applied;
}

ChainReadResult FtdiBackend::read_chain(const platform::WorkerFlags& flags) {
    (void)flags;  // a few transfers with their own time-outs: short enough to finish
    FtdiIdcodeCheck check = ftdi_idcode_check(connection_.api(), connection_.handle(), connection_.tck_hz());
    connection_.set_tck_hz(check.tck_hz);
    ChainReadResult out;
    out.note = std::move(check.recovery_note);
    if (check.result) {
        out.result = std::move(check.result).value();
    } else {
        out.result = err(ChainReadError{ChainReadErrorKind::ReadFailed, std::move(check.result).error()});
    }
    return out;
}

std::optional<CaptureStartError> FtdiBackend::capture_refusal(const ChainScanReport* chain) const {
    if (auto verdict = ftdi_single_tap_verdict(chain)) {
        return CaptureStartError{CaptureStartErrorKind::ChainNotSingleTap, std::move(*verdict)};
    }
    return std::nullopt;
}

CaptureStart FtdiBackend::start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) {
    (void)chain;  // checked by capture_refusal
    return start_ftdi_capture(std::move(self), connection_, setup);
}

Result<LinkPtr, ConnectError> connect_ftdi(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    auto connection = open_ftdi_channel(adapter, tck_hz);
    if (!connection) return err(std::move(connection).error());
    return LinkPtr(std::make_unique<FtdiBackend>(adapter, std::move(connection).value()));
}

}  // namespace qv::backends::ftdi_mpsse
