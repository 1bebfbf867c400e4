#pragma once
// What can go wrong with an openocd process and its Tcl command port, whatever it is driving:
// one kind per failure with a stable code and one fixed sentence. The debug-probe session and
// the boundary-scan link turn these into their own kinds.

#include <cstdint>
#include <span>

#include "base/coded_error.h"

namespace qv::backends::openocd_tcl {

enum class OpenOcdErrorKind : std::uint8_t {
    NotFound = 0,
    StartFailed = 1,      // detail: the system's reason
    NoFreePort = 2,
    NotReady = 3,
    Stopped = 4,          // detail: OpenOCD's last error line
    TimedOut = 5,
    ConnectionLost = 6,
    CommandFailed = 7,    // detail: OpenOCD's message
    UnexpectedReply = 8,  // detail: the reply
    Closed = 9,
};

std::span<const base::ErrorEntry<OpenOcdErrorKind>> error_entries(OpenOcdErrorKind);

using OpenOcdError = base::CodedError<OpenOcdErrorKind>;

}  // namespace qv::backends::openocd_tcl
