/*
 * Holds the table that gives each probe error kind its code and sentence, and hands it out through
 * the overload for that kind.
 */
#include "backends/debug_probe/probe_error.h"

#include "backends/openocd_tcl/openocd_error.h"
#include "base/error_table.h"

namespace qv::backends::debug_probe {
namespace {

using K = ProbeErrorKind;
using O = openocd_tcl::OpenOcdErrorKind;

// Rows follow the enumerator values from 0 to 13, so a new kind needs its row at the matching
// place. Rows made by `openocd_entry` draw on the process error they name. Timeouts and lost
// connections have their own rows, because here the sentence also mentions an unplugged probe.
constexpr base::ErrorEntry<K> kEntries[] = {
    openocd_tcl::openocd_entry(K::OpenOcdNotFound, O::NotFound),
    {K::UnknownTarget, "unknown_target", "The core type {detail} is not one of OpenOCD's target configurations."},
    openocd_tcl::openocd_entry(K::StartFailed, O::StartFailed),
    openocd_tcl::openocd_entry(K::NoFreePort, O::NoFreePort),
    openocd_tcl::openocd_entry(K::NotReady, O::NotReady),
    openocd_tcl::openocd_entry(K::OpenOcdStopped, O::Stopped),
    {K::AttachFailed, "attach_failed", "The target could not be attached: {detail}"},
    {K::TimedOut, "probe_timed_out", "OpenOCD did not answer in time; the probe may have been unplugged."},
    {K::ConnectionLost, "connection_lost", "The connection to OpenOCD was lost; the probe may have been unplugged."},
    {K::CommandFailed, "command_failed", "OpenOCD refused the request: {detail}"},
    {K::UnexpectedReply, "unexpected_reply", "OpenOCD gave a reply that could not be read: {detail}"},
    {K::NoSuchCore, "no_such_core", "The target has no core {detail}."},
    {K::SessionClosed, "session_closed", "The debug session is closed."},
    {K::UnsafeSerialNumber, "unsafe_serial_number", "The probe reports the serial number {detail}, which holds characters OpenOCD's configuration cannot take safely."},
};

}  // namespace

// The argument is unnamed and unused: its type alone selects this table.
std::span<const base::ErrorEntry<ProbeErrorKind>> error_entries(ProbeErrorKind) {
    return base::ordered_entries(kEntries);
}

}  // namespace qv::backends::debug_probe
