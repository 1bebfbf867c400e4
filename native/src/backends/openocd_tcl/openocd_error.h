#pragma once
// What can go wrong with an openocd process and its Tcl command port, whatever it is driving:
// one kind per failure with a stable code and one fixed sentence. The debug-probe session and
// the boundary-scan link turn these into their own kinds.

#include <cstddef>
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

// In the header, so the tables of the kinds built on these take their rows at compile time.
inline constexpr base::ErrorEntry<OpenOcdErrorKind> kOpenOcdErrors[] = {
    {OpenOcdErrorKind::NotFound, "openocd_not_found", "OpenOCD is not installed: the openocd program was not found."},
    {OpenOcdErrorKind::StartFailed, "openocd_start_failed", "OpenOCD could not be started: {detail}"},
    {OpenOcdErrorKind::NoFreePort, "no_free_port", "No free local port was found for OpenOCD's command connection."},
    {OpenOcdErrorKind::NotReady, "openocd_not_ready", "OpenOCD did not open its command port in time."},
    {OpenOcdErrorKind::Stopped, "openocd_stopped", "OpenOCD stopped: {detail}"},
    {OpenOcdErrorKind::TimedOut, "openocd_timed_out", "OpenOCD did not answer in time; the adapter may have been unplugged."},
    {OpenOcdErrorKind::ConnectionLost, "openocd_connection_lost", "The connection to OpenOCD was lost; the adapter may have been unplugged."},
    {OpenOcdErrorKind::CommandFailed, "openocd_command_failed", "OpenOCD refused the request: {detail}"},
    {OpenOcdErrorKind::UnexpectedReply, "openocd_unexpected_reply", "OpenOCD gave a reply that could not be read: {detail}"},
    {OpenOcdErrorKind::Closed, "openocd_closed", "The OpenOCD connection is closed."},
};

std::span<const base::ErrorEntry<OpenOcdErrorKind>> error_entries(OpenOcdErrorKind);

// The row of another module's kind that stands for a failure of the openocd process: the
// process's own code and sentence, so the wording lives here once.
template <typename Kind>
constexpr base::ErrorEntry<Kind> openocd_entry(Kind kind, OpenOcdErrorKind process) {
    const base::ErrorEntry<OpenOcdErrorKind>& row = kOpenOcdErrors[static_cast<std::size_t>(process)];
    return {kind, row.code, row.sentence};
}

using OpenOcdError = base::CodedError<OpenOcdErrorKind>;

}  // namespace qv::backends::openocd_tcl
