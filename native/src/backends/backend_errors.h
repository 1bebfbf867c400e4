#pragma once
// The errors of the JTAG link operations an agent can ask for: connecting and disconnecting the
// adapter, reading the chain, starting and stopping a capture. Each error is a kind with a stable
// snake_case code and one fixed English sentence, plus a detail where the kind carries one; the
// sentence marks the detail's place with "{detail}". `message()` is the text the window shows
// and logs.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/coded_error.h"

namespace qv::backends {

enum class ConnectErrorKind : std::uint8_t {
    DemoWaveformShown = 0,
    AlreadyConnected = 1,
    NoAdapterSelected = 2,
    FtdiEnumerationFailed = 3,
    FtdiChannelGone = 4,         // detail: the adapter's label
    FtdiChannelUnsupported = 5,  // detail: the channel rule's refusal
    FtdiOpenFailed = 6,
    FtdiVerifyFailed = 7,
    FtdiChannelChanged = 8,
    MpsseSetupFailed = 9,  // detail: the failing set-up step
    FtdiPermissionDenied = 10,
    OpenOcdInterfaceUnchosen = 11,
    OpenOcdStartFailed = 12,  // detail: what OpenOCD reports
};

enum class DisconnectErrorKind : std::uint8_t {
    NotConnected = 0,
};

enum class ChainReadErrorKind : std::uint8_t {
    NotConnected = 0,
    LinkUnavailable = 1,
    JobNotStarted = 2,  // detail: the system's reason
    JobStopped = 3,
    ToolNotFound = 4,  // detail: where the tool was looked for and what to install
    ReadFailed = 5,    // detail: what the backend reports
};

enum class CaptureStartErrorKind : std::uint8_t {
    CpuValidationRunning = 0,
    JtagBusy = 1,
    CaptureBlocked = 2,
    NoSampleInstruction = 3,
    SampleOpcodeMismatch = 4,
    SampleUnreviewed = 5,
    NoBoundaryLength = 6,
    ZeroRegisterLength = 7,
    SampleNotShiftable = 8,  // detail: the model's reason
    NoObservablePins = 9,
    NoScanBackend = 10,
    ChainNotReadThroughCable = 11,  // detail: how the chain was (not) read
    ToolNotFound = 12,       // detail: where the tool was looked for and what to install
    StartFailed = 13,        // detail: what the backend reports
    BoundaryLengthTooLong = 14,     // detail: the BSDL's BOUNDARY_LENGTH digits
    BoundaryShorterThanCells = 15,  // detail: the length and the highest cell number
    NoIdcodeRegister = 16,          // detail: the device's name
    IdcodeMismatch = 17,            // detail: the IDCODE comparison's report
    StartCancelled = 18,            // detail: the stop's text
    ChainCheckEnded = 19,
    IrLengthsUnknown = 20,   // detail: which TAPs
    IrLengthsMismatch = 21,  // detail: what the cable shows
    TapWithoutIdcode = 22,   // detail: which TAP
};

enum class CaptureStopErrorKind : std::uint8_t {
    WorkerMissing = 0,          // detail: the worker's name
    WorkerTerminated = 1,       // detail: the worker's name
    WorkerEndedBeforeStop = 2,  // detail: the worker's name
    WorkerFault = 3,            // detail: the worker's report
    WorkerStopped = 4,
    CableRemoved = 5,
    ModelChanged = 6,  // detail: what changed
    StoreFailed = 7,   // detail: the capture store's request
    SegmentChanged = 8,
    NoSegment = 9,
};

// Every kind of an error enum, in enum order (the tag only picks the table).
std::span<const base::ErrorEntry<ConnectErrorKind>> error_entries(ConnectErrorKind tag);
std::span<const base::ErrorEntry<DisconnectErrorKind>> error_entries(DisconnectErrorKind tag);
std::span<const base::ErrorEntry<ChainReadErrorKind>> error_entries(ChainReadErrorKind tag);
std::span<const base::ErrorEntry<CaptureStartErrorKind>> error_entries(CaptureStartErrorKind tag);
std::span<const base::ErrorEntry<CaptureStopErrorKind>> error_entries(CaptureStopErrorKind tag);

using ConnectError = base::CodedError<ConnectErrorKind>;
using DisconnectError = base::CodedError<DisconnectErrorKind>;
using ChainReadError = base::CodedError<ChainReadErrorKind>;
using CaptureStartError = base::CodedError<CaptureStartErrorKind>;
using CaptureStopError = base::CodedError<CaptureStopErrorKind>;

}  // namespace qv::backends
