/*
 * Drives one open FTDI channel as a JTAG link. connect_ftdi opens the channel and wraps it in an
 * FtdiBackend, which reads the chain and starts captures over the same handle. read_chain stores
 * the decoded TAPs in taps_, which capture_refusal and start_capture depend on, so a chain read
 * has to come before a capture. set_tck and read_chain both update the clock kept in connection_.
 */
#include "backends/ftdi_mpsse/backend.h"

#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "backends/ftdi_mpsse/ftdi_scan_worker.h"
#include "backends/scan_session.h"
#include "backends/tap_chain/chain_layout.h"
#include "backends/tap_chain/ir_path_check.h"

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
    // Taken over even when the check failed, since the scan may have ended on another clock than
    // it began with.
    connection_.set_tck_hz(check.tck_hz);
    ChainReadResult out;
    out.note = std::move(check.recovery_note);
    // Cleared before decoding, so a failed read leaves no TAPs of an earlier chain behind.
    taps_.clear();
    if (check.result) {
        // Output that cannot be parsed or decoded does not fail the read: the result is still
        // returned, but taps_ stays empty and capture_refusal then refuses a capture.
        if (auto bytes = parse_idcode_scan_bytes(check.result->raw_output))
            if (auto taps = decode_ftdi_chain(*bytes)) taps_ = std::move(taps).value();
        out.result = std::move(check.result).value();
    } else {
        out.result = err(ChainReadError{ChainReadErrorKind::ReadFailed, std::move(check.result).error()});
    }
    return out;
}

std::optional<CaptureStartError> FtdiBackend::capture_refusal(const ChainScanReport* chain) const {
    using Kind = CaptureStartErrorKind;
    // A report alone is not enough, because taps_ must also hold this object's own read. A report
    // without a cable name compares unequal and is refused too.
    if (chain == nullptr || chain->cable != std::optional<std::string>(kFtdiCableName) || taps_.empty())
        return CaptureStartError(Kind::ChainNotReadThroughCable, "The JTAG chain was not read through the FTDI cable for this connection.");
    for (std::size_t i = 0; i < taps_.size(); ++i) {
        if (!taps_[i])
            return CaptureStartError(Kind::TapWithoutIdcode, "TAP " + std::to_string(i + 1) +
                                                                 " from the TDI end has no IDCODE, so its instruction-register length cannot be named.");
    }
    return std::nullopt;
}

CaptureStart FtdiBackend::start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) {
    (void)chain;  // checked by capture_refusal; the TAPs are this link's own read
    if (auto refused = given_lengths_refusal(taps_.size(), setup, self)) return std::move(*refused);
    using Kind = CaptureStartErrorKind;
    const std::vector<std::uint32_t>& lengths = setup.chain_ir_lengths;
    // Before anything is loaded: the path's length and every TAP's capture. It leaves all TAPs in BYPASS.
    auto checked = ftdi_check_ir_path(connection_.api(), connection_.handle(), lengths);
    // The check has two levels: an error means it could not be carried out, while a value inside
    // it describes a mismatch. Only an empty inner value lets the capture go on.
    if (!checked) return capture_refused(Kind::StartFailed, std::move(checked).error(), std::move(self));
    if (*checked) return capture_refused(Kind::IrLengthsMismatch, tap_chain::ir_path_mismatch_text(**checked, lengths) + ".", std::move(self));

    const tap_chain::ChainScanLayout layout =
        tap_chain::chain_scan_layout(lengths, setup.chain_target, setup.ir_bytes, setup.dr_length);
    // The caller's setup describes the target alone; this copy takes the instruction bytes and
    // both lengths of the whole chain.
    ScanSetup whole = setup;
    whole.ir_bytes = layout.ir_bytes;
    whole.ir_length = layout.ir_length;
    whole.dr_length = layout.dr_length;
    // Rounds bits up to whole bytes: 13 bits give (13 + 7) / 8 = 2 zero bytes.
    whole.dr_fill.assign((static_cast<std::size_t>(layout.dr_length) + 7) / 8, 0);
    // TargetBits marks where the target's own bits lie in the longer scan, hence setup.dr_length
    // and not the chain's. Moving self passes on the pointer and not the object, so connection_
    // stays valid while the new holder keeps the link.
    return start_ftdi_capture(std::move(self), connection_, whole, TargetBits{layout.dr_offset, setup.dr_length});
}

Result<LinkPtr, ConnectError> connect_ftdi(const AdapterDescriptor& adapter, std::uint32_t tck_hz) {
    auto connection = open_ftdi_channel(adapter, tck_hz);
    if (!connection) return err(std::move(connection).error());
    return LinkPtr(std::make_unique<FtdiBackend>(adapter, std::move(connection).value()));
}

}  // namespace qv::backends::ftdi_mpsse
