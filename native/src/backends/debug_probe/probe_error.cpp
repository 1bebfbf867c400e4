#include "backends/debug_probe/probe_error.h"

#include "base/error_table.h"

namespace qv::backends::debug_probe {
namespace {

using K = ProbeErrorKind;

constexpr base::ErrorEntry<K> kEntries[] = {
    {K::OpenOcdNotFound, "openocd_not_found", "OpenOCD is not installed: the openocd program was not found."},
    {K::UnknownTarget, "unknown_target", "The core type {detail} is not one of OpenOCD's target configurations."},
    {K::StartFailed, "openocd_start_failed", "OpenOCD could not be started: {detail}"},
    {K::NoFreePort, "no_free_port", "No free local port was found for OpenOCD's command connection."},
    {K::NotReady, "openocd_not_ready", "OpenOCD did not open its command port in time."},
    {K::OpenOcdStopped, "openocd_stopped", "OpenOCD stopped: {detail}"},
    {K::AttachFailed, "attach_failed", "The target could not be attached: {detail}"},
    {K::TimedOut, "probe_timed_out", "OpenOCD did not answer in time; the probe may have been unplugged."},
    {K::ConnectionLost, "connection_lost", "The connection to OpenOCD was lost; the probe may have been unplugged."},
    {K::CommandFailed, "command_failed", "OpenOCD refused the request: {detail}"},
    {K::UnexpectedReply, "unexpected_reply", "OpenOCD gave a reply that could not be read: {detail}"},
    {K::NoSuchCore, "no_such_core", "The target has no core {detail}."},
    {K::SessionClosed, "session_closed", "The debug session is closed."},
};

}  // namespace

std::span<const base::ErrorEntry<ProbeErrorKind>> error_entries(ProbeErrorKind) {
    return base::ordered_entries(kEntries);
}

}  // namespace qv::backends::debug_probe
