#pragma once
// What can go wrong with boundary scan through OpenOCD: the openocd process and its port, the
// adapter configuration, the chain's declaration and the capture. One kind per failure with a
// stable code and one fixed sentence.

#include <cstdint>
#include <span>

#include "backends/openocd_tcl/openocd_error.h"
#include "base/coded_error.h"

namespace qv::backends::openocd_jtag {

enum class JtagLinkErrorKind : std::uint8_t {
    OpenOcdNotFound = 0,
    StartFailed = 1,       // detail: the system's reason
    NoFreePort = 2,
    NotReady = 3,
    OpenOcdStopped = 4,    // detail: OpenOCD's last error line
    TimedOut = 5,
    ConnectionLost = 6,
    CommandFailed = 7,     // detail: OpenOCD's message
    UnexpectedReply = 8,   // detail: the reply
    LinkClosed = 9,
    UnsafeSetting = 10,    // detail: the setting refused
    NoDevices = 11,
    ChainMismatch = 12,    // detail: what differs
    TckNotSettable = 13,   // detail: OpenOCD's reason
    NoSuchTap = 14,        // detail: the position asked for
    BadScanData = 15,      // detail: what is wrong
    ChainNotDeclared = 16,
    ExitedDuringCapture = 17,  // detail: the exit status
    CheckFailed = 18,          // detail: the system's reason
    ScanFailedDuringCapture = 19,  // detail: OpenOCD's message
};

std::span<const base::ErrorEntry<JtagLinkErrorKind>> error_entries(JtagLinkErrorKind);

using JtagLinkError = base::CodedError<JtagLinkErrorKind>;

// The link's kind for a failure of the openocd process, with its detail.
JtagLinkError from_openocd(const openocd_tcl::OpenOcdError& error);

}  // namespace qv::backends::openocd_jtag
