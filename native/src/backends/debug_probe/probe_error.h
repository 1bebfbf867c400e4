#pragma once
// What can go wrong with a debug probe and the OpenOCD process that drives it: one kind per
// failure with a stable code and one fixed sentence, shown to the user as it is.

#include <cstdint>
#include <span>

#include "base/coded_error.h"

namespace qv::backends::debug_probe {

enum class ProbeErrorKind : std::uint8_t {
    OpenOcdNotFound = 0,
    UnknownTarget = 1,     // detail: the core type asked for
    StartFailed = 2,       // detail: the system's reason
    NoFreePort = 3,
    NotReady = 4,
    OpenOcdStopped = 5,    // detail: OpenOCD's last error line
    AttachFailed = 6,      // detail: OpenOCD's last error line
    TimedOut = 7,
    ConnectionLost = 8,
    CommandFailed = 9,     // detail: OpenOCD's message
    UnexpectedReply = 10,  // detail: the reply
    NoSuchCore = 11,       // detail: the core index
    SessionClosed = 12,
    UnsafeSerialNumber = 13,  // detail: the serial number as the probe reports it
};

std::span<const base::ErrorEntry<ProbeErrorKind>> error_entries(ProbeErrorKind);

using ProbeError = base::CodedError<ProbeErrorKind>;

}  // namespace qv::backends::debug_probe
