#pragma once
// A connected JTAG link: what the main window does with a connected cable. One implementation
// per backend (ftdi_mpsse/, quartus/, vivado/, openocd_jtag/), made by connect_backend().
//
// A chain read runs on a job thread (chain_read_job.h) and a capture on a worker thread
// (scan_session.h). For both, the backend itself moves onto the thread and comes back when the
// work ends, so an open device is never lost; a backend nobody takes back closes its device when
// it is dropped.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/adapter_descriptor.h"
#include "backends/backend_errors.h"
#include "backends/chain_report.h"
#include "backends/known_taps.h"
#include "backends/scan_batch.h"
#include "platform/worker_thread.h"

namespace qv::backends {

enum class BackendFamily : std::uint8_t { FtdiMpsse = 0, Quartus = 1, Vivado = 2, OpenOcd = 3 };

class JtagBackend;
using LinkPtr = std::unique_ptr<JtagBackend>;

struct ScanSession;     // scan_session.h
struct CaptureRefusal;  // scan_session.h
// A running capture session, or why it did not start (with the link handed back).
using CaptureStart = Result<ScanSession, CaptureRefusal>;

// What one chain read gives.
struct ChainReadResult {
    Result<ChainScanReport, ChainReadError> result = err(ChainReadError(ChainReadErrorKind::JobStopped));
    std::optional<std::string> note;  // worth a warning in the log, e.g. a lowered clock
};

class JtagBackend {
public:
    virtual ~JtagBackend() = default;

    virtual BackendFamily family() const = 0;
    virtual const AdapterDescriptor& adapter() const = 0;
    // What the status line and the log say once the cable is connected.
    virtual std::string connected_message() const = 0;
    // The chain is read right after connecting, so the toolbar knows the target before Start Scan.
    virtual bool reads_chain_when_connected() const { return false; }

    // The loaded devices' instruction-register lengths, handed over before each chain read, for
    // backends that declare every device of the chain (known_taps.h).
    virtual void know_taps(std::vector<KnownTap> taps) { (void)taps; }

    // Reads the chain's IDCODEs on the job thread; a stop request ends a tool run early.
    virtual ChainReadResult read_chain(const platform::WorkerFlags& flags) = 0;

    // Why a capture through this link cannot start on `chain` (nullptr: not read); nothing when
    // it can. Asked on the window's thread before start_capture.
    virtual std::optional<CaptureStartError> capture_refusal(const ChainScanReport* chain) const {
        (void)chain;
        return std::nullopt;
    }

    // The link shifts the whole chain itself, so a capture needs every TAP's IR length
    // (ScanSetup::chain_ir_lengths); vendor tools put the other TAPs in BYPASS on their own.
    virtual bool needs_chain_ir_lengths() const { return false; }

    // Starts a capture session that `self`, this backend, moves into; called through
    // backends::start_capture (scan_session.h).
    virtual CaptureStart start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) = 0;

    // The TCK the link programs itself (the FTDI family); nothing for cables a vendor tool clocks.
    virtual std::optional<std::uint32_t> tck_hz() const { return std::nullopt; }
    // Programs a new TCK: the clock the link then runs, or the failure's sentence. Only links
    // with a tck_hz() are asked.
    virtual Result<std::uint32_t, std::string> set_tck(std::uint32_t requested_hz) {
        (void)requested_hz;
        return err(std::string("Unable to set TCK speed"));
    }
};

// Makes the backend of the cable's kind and connects it: an FTDI-family cable is found again in
// a fresh D2XX list, opened and set up for MPSSE at about `tck_hz`; a tool-managed cable is only
// recorded, since its vendor tool reaches it later.
Result<LinkPtr, ConnectError> connect_backend(const AdapterDescriptor& adapter, std::uint32_t tck_hz);

}  // namespace qv::backends
