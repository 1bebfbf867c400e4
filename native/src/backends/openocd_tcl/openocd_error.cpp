#include "backends/openocd_tcl/openocd_error.h"

#include "base/error_table.h"

namespace qv::backends::openocd_tcl {
namespace {

using K = OpenOcdErrorKind;

constexpr base::ErrorEntry<K> kEntries[] = {
    {K::NotFound, "openocd_not_found", "OpenOCD is not installed: the openocd program was not found."},
    {K::StartFailed, "openocd_start_failed", "OpenOCD could not be started: {detail}"},
    {K::NoFreePort, "no_free_port", "No free local port was found for OpenOCD's command connection."},
    {K::NotReady, "openocd_not_ready", "OpenOCD did not open its command port in time."},
    {K::Stopped, "openocd_stopped", "OpenOCD stopped: {detail}"},
    {K::TimedOut, "openocd_timed_out", "OpenOCD did not answer in time; the adapter may have been unplugged."},
    {K::ConnectionLost, "openocd_connection_lost", "The connection to OpenOCD was lost; the adapter may have been unplugged."},
    {K::CommandFailed, "openocd_command_failed", "OpenOCD refused the request: {detail}"},
    {K::UnexpectedReply, "openocd_unexpected_reply", "OpenOCD gave a reply that could not be read: {detail}"},
    {K::Closed, "openocd_closed", "The OpenOCD connection is closed."},
};

}  // namespace

std::span<const base::ErrorEntry<OpenOcdErrorKind>> error_entries(OpenOcdErrorKind) {
    return base::ordered_entries(kEntries);
}

}  // namespace qv::backends::openocd_tcl
