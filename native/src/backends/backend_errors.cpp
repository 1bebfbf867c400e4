/*
 * Holds the wording of the link operations' errors as five constant tables, one per error enum,
 * each row pairing a kind with its code and sentence. An error_entries overload for each enum
 * hands out its table, so generic error code can find the text from the enum type alone. The rows
 * stand in enum order, and a new kind needs its row at the matching position. Where a sentence
 * contains {detail}, the code that raises the error supplies that part of the text.
 */
#include "backends/backend_errors.h"

#include "base/error_table.h"

namespace qv::backends {

using Connect = ConnectErrorKind;
// Two rows consist of {detail} alone, so whoever raises them must pass a complete sentence. For
// FtdiChannelUnsupported that is the channel rule's refusal, such as the one check_ft4232_channel
// builds for an FT232R. FtdiChannelGone instead sets its detail inside a sentence, so a short
// label fits there. The permission text spells out the path of the udev rule file and must change
// if that file is installed elsewhere.
constexpr base::ErrorEntry<Connect> kConnectErrors[] = {
    {Connect::DemoWaveformShown, "demo_waveform_shown", "Exit Demo or clear the synthetic waveform before connecting hardware."},
    {Connect::AlreadyConnected, "adapter_already_connected", "A JTAG adapter is already connected."},
    {Connect::NoAdapterSelected, "no_adapter_selected", "No USB adapter selected"},
    {Connect::FtdiEnumerationFailed, "ftdi_enumeration_failed", "Unable to enumerate FTDI devices"},
    {Connect::FtdiChannelGone, "ftdi_channel_gone", "Selected FTDI channel {detail} is no longer uniquely available. Refresh USB adapters and reconnect."},
    {Connect::FtdiChannelUnsupported, "ftdi_channel_unsupported", "{detail}"},
    {Connect::FtdiOpenFailed, "ftdi_open_failed", "Unable to open FTDI adapter"},
    {Connect::FtdiVerifyFailed, "ftdi_verify_failed", "Unable to verify the opened FTDI channel"},
    {Connect::FtdiChannelChanged, "ftdi_channel_changed", "Opened FTDI channel changed after enumeration; no MPSSE configuration issued"},
    {Connect::MpsseSetupFailed, "mpsse_setup_failed", "{detail}"},
    {Connect::FtdiPermissionDenied, "ftdi_permission_denied",
     "Permission to open the FTDI adapter was denied: this user may not open the USB device. Install the udev rule "
     "file /usr/lib/udev/rules.d/70-quellmar-vorn.rules, which grants it, then unplug the cable and plug it in again."},
    {Connect::OpenOcdInterfaceUnchosen, "openocd_interface_unchosen",
     "Choose the board's OpenOCD interface file on the Device page before connecting."},
    {Connect::OpenOcdStartFailed, "openocd_start_failed", "OpenOCD could not open the adapter: {detail}"},
};
// The parameter has no name because its value is ignored: overload resolution on its type picks
// the table. The table has static storage, so a span over it stays valid for the whole run.
std::span<const base::ErrorEntry<Connect>> error_entries(Connect) { return base::ordered_entries(kConnectErrors); }

using Disconnect = DisconnectErrorKind;
// The code here is also used by the chain read table with another sentence, so a code alone does
// not tell which operation failed.
constexpr base::ErrorEntry<Disconnect> kDisconnectErrors[] = {
    {Disconnect::NotConnected, "adapter_not_connected", "No JTAG adapter is connected."},
};
std::span<const base::ErrorEntry<Disconnect>> error_entries(Disconnect) { return base::ordered_entries(kDisconnectErrors); }

using Chain = ChainReadErrorKind;
// JobStopped is also what a default-constructed ChainReadResult holds, so a read that never fills
// in its result reports this sentence. ToolNotFound and ReadFailed show their detail as the entire
// message, while JobNotStarted appends the system's reason after a colon.
constexpr base::ErrorEntry<Chain> kChainReadErrors[] = {
    {Chain::NotConnected, "adapter_not_connected", "Connect a supported JTAG adapter before checking the physical IDCODE."},
    {Chain::LinkUnavailable, "jtag_link_unavailable", "The connected FTDI adapter has no active MPSSE clock."},
    {Chain::JobNotStarted, "chain_job_not_started", "Failed to start the JTAG chain scan worker: {detail}"},
    {Chain::JobStopped, "chain_job_stopped", "JTAG chain scan worker stopped unexpectedly."},
    {Chain::ToolNotFound, "jtag_tool_not_found", "{detail}"},
    {Chain::ReadFailed, "chain_read_failed", "{detail}"},
};
std::span<const base::ErrorEntry<Chain>> error_entries(Chain) { return base::ordered_entries(kChainReadErrors); }

using Start = CaptureStartErrorKind;
// The 524296 in the BoundaryLengthTooLong sentence is plain text, so it has to be edited by hand
// if the capture limit changes. ChainNotReadThroughCable, IrLengthsUnknown, IrLengthsMismatch and
// TapWithoutIdcode have a detail according to their enum, but their sentences give it no place, so
// the wording must make sense without it. ToolNotFound shares its code with the chain read table.
constexpr base::ErrorEntry<Start> kCaptureStartErrors[] = {
    {Start::CpuValidationRunning, "cpu_validation_running", "CPU validation is using the JTAG adapter."},
    {Start::JtagBusy, "jtag_busy", "Wait for the current JTAG or waveform file operation to finish."},
    {Start::CaptureBlocked, "capture_blocked", "Capture blocked by an active JTAG or waveform file operation."},
    {Start::NoSampleInstruction, "no_sample_instruction", "This device has no SAMPLE instruction. Import its BSDL before capturing."},
    {Start::SampleOpcodeMismatch, "sample_opcode_mismatch", "This device's SAMPLE opcode and value disagree. Import its BSDL again before capturing."},
    {Start::SampleUnreviewed, "sample_unreviewed", "This device's SAMPLE instruction came from a workspace file. Review it in the application or import the BSDL."},
    {Start::NoBoundaryLength, "no_boundary_length", "The selected BSDL does not define BOUNDARY_LENGTH."},
    {Start::ZeroRegisterLength, "zero_register_length", "IR and boundary register lengths must be non-zero."},
    {Start::SampleNotShiftable, "sample_not_shiftable", "{detail}"},
    {Start::NoObservablePins, "no_observable_pins", "No visible waveform pin has an observable boundary-scan cell."},
    {Start::NoScanBackend, "no_scan_backend", "The connected adapter has no native scan backend."},
    {Start::ChainNotReadThroughCable, "chain_not_read_through_cable",
     "Read the JTAG chain through the connected cable first; Start Scan blocked"},
    {Start::ToolNotFound, "jtag_tool_not_found", "{detail}"},
    {Start::StartFailed, "capture_start_failed", "{detail}"},
    {Start::BoundaryLengthTooLong, "boundary_length_too_long",
     "The selected BSDL's BOUNDARY_LENGTH {detail} is longer than the 524296 bits a capture can shift."},
    {Start::BoundaryShorterThanCells, "boundary_length_short",
     "The selected BSDL's BOUNDARY_LENGTH is shorter than its boundary cells: {detail}. Correct the BSDL before capturing."},
    {Start::NoIdcodeRegister, "no_idcode_register", "BSDL {detail} does not define a usable IDCODE_REGISTER; hardware scan is blocked."},
    {Start::IdcodeMismatch, "idcode_mismatch", "{detail}"},
    {Start::StartCancelled, "capture_start_cancelled", "{detail}"},
    {Start::ChainCheckEnded, "chain_check_ended", "The chain's IDCODE check ended without a result; the capture did not start."},
    {Start::IrLengthsUnknown, "ir_lengths_unknown",
     "A TAP's instruction-register length is unknown: load its BSDL, name a BSDL folder in Settings or enter the length "
     "on the Device page. Start Scan blocked"},
    {Start::IrLengthsMismatch, "ir_lengths_mismatch",
     "The instruction-register lengths do not match the JTAG chain on the cable: correct them on the Device page or load "
     "the right BSDL. Start Scan blocked"},
    {Start::TapWithoutIdcode, "tap_without_idcode",
     "A TAP of the chain has no IDCODE, so its instruction-register length cannot be named through this cable. Start Scan blocked"},
};
std::span<const base::ErrorEntry<Start>> error_entries(Start) { return base::ordered_entries(kCaptureStartErrors); }

using Stop = CaptureStopErrorKind;
// The first three rows begin with the detail, so it must be a name that can open a sentence: "Scan
// worker" gives "Scan worker is missing". WorkerFault, ModelChanged and StoreFailed take a full
// sentence instead.
constexpr base::ErrorEntry<Stop> kCaptureStopErrors[] = {
    {Stop::WorkerMissing, "scan_worker_missing", "{detail} is missing"},
    {Stop::WorkerTerminated, "scan_worker_terminated", "{detail} terminated unexpectedly"},
    {Stop::WorkerEndedBeforeStop, "scan_worker_ended_before_stop", "{detail} terminated before stop"},
    {Stop::WorkerFault, "scan_worker_fault", "{detail}"},
    {Stop::WorkerStopped, "scan_worker_stopped", "Boundary scan worker stopped unexpectedly."},
    {Stop::CableRemoved, "cable_removed", "USB cable removed. Waveform preserved; reconnect and read IDCODE before scanning."},
    {Stop::ModelChanged, "capture_model_changed", "{detail}"},
    {Stop::StoreFailed, "capture_store_failed", "{detail}"},
    {Stop::SegmentChanged, "capture_segment_changed", "Capture segment changed or disappeared before stop."},
    {Stop::NoSegment, "capture_segment_missing", "No segment created at capture start."},
};
std::span<const base::ErrorEntry<Stop>> error_entries(Stop) { return base::ordered_entries(kCaptureStopErrors); }

}  // namespace qv::backends
