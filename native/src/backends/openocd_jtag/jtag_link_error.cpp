/*
 * Gives each kind of link failure its code and sentence, and turns failures of the openocd process
 * into those kinds. The first nine rows are built by openocd_entry from the matching process kind;
 * the others are written out here. The table and the switch in from_openocd both pair the two
 * enums, so a new process failure has to be handled in both.
 */
#include "backends/openocd_jtag/jtag_link_error.h"

#include "base/error_table.h"

namespace qv::backends::openocd_jtag {
namespace {

using K = JtagLinkErrorKind;
using O = openocd_tcl::OpenOcdErrorKind;

// Rows follow the enum's numeric order, from OpenOcdNotFound at 0 to ScanFailedDuringCapture at
// 19, so a new kind needs its row at the matching place. A sentence written here with {detail}
// belongs to a kind whose errors carry one.
constexpr base::ErrorEntry<K> kEntries[] = {
    openocd_tcl::openocd_entry(K::OpenOcdNotFound, O::NotFound),
    openocd_tcl::openocd_entry(K::StartFailed, O::StartFailed),
    openocd_tcl::openocd_entry(K::NoFreePort, O::NoFreePort),
    openocd_tcl::openocd_entry(K::NotReady, O::NotReady),
    openocd_tcl::openocd_entry(K::OpenOcdStopped, O::Stopped),
    openocd_tcl::openocd_entry(K::TimedOut, O::TimedOut),
    openocd_tcl::openocd_entry(K::ConnectionLost, O::ConnectionLost),
    openocd_tcl::openocd_entry(K::CommandFailed, O::CommandFailed),
    openocd_tcl::openocd_entry(K::UnexpectedReply, O::UnexpectedReply),
    {K::LinkClosed, "openocd_link_closed", "The OpenOCD JTAG connection is closed."},
    {K::UnsafeSetting, "openocd_unsafe_setting", "The adapter setting {detail} holds characters OpenOCD's configuration cannot take safely."},
    {K::NoDevices, "openocd_no_devices", "OpenOCD found no device on the JTAG chain; check the cable, the board's power and the interface file."},
    {K::ChainMismatch, "openocd_chain_mismatch", "The JTAG chain does not match the devices declared for it: {detail}"},
    {K::TckNotSettable, "openocd_tck_not_settable", "OpenOCD cannot set this adapter's TCK: {detail}"},
    {K::NoSuchTap, "openocd_no_such_tap", "The JTAG chain has no device at position {detail}."},
    {K::BadScanData, "openocd_bad_scan_data", "The scan cannot be sent through OpenOCD: {detail}"},
    {K::ChainNotDeclared, "openocd_chain_not_declared", "Declare the JTAG chain's devices before capturing through OpenOCD."},
    {K::ExitedDuringCapture, "openocd_exited_during_capture", "OpenOCD exited during the capture ({detail}); the scans read before it are kept."},
    {K::CheckFailed, "openocd_chain_check_failed", "The JTAG chain could not be checked: {detail}"},
    {K::ScanFailedDuringCapture, "openocd_scan_failed_during_capture", "The adapter stopped scanning during the capture ({detail}); the scans read before it are kept. Check the cable and the board's power."},
};

}  // namespace

// The unnamed parameter only picks the overload by its enum type; its value is not read.
std::span<const base::ErrorEntry<JtagLinkErrorKind>> error_entries(JtagLinkErrorKind) {
    return base::ordered_entries(kEntries);
}

// Detail is passed on for StartFailed, Stopped, CommandFailed and UnexpectedReply and left out for
// the rest. The capture worker relies on CommandFailed keeping it, since it moves that detail into
// its own error.
JtagLinkError from_openocd(const openocd_tcl::OpenOcdError& error) {
    switch (error.kind) {
        case O::NotFound: return JtagLinkError(K::OpenOcdNotFound);
        case O::StartFailed: return JtagLinkError(K::StartFailed, error.detail);
        case O::NoFreePort: return JtagLinkError(K::NoFreePort);
        case O::NotReady: return JtagLinkError(K::NotReady);
        case O::Stopped: return JtagLinkError(K::OpenOcdStopped, error.detail);
        case O::TimedOut: return JtagLinkError(K::TimedOut);
        case O::ConnectionLost: return JtagLinkError(K::ConnectionLost);
        case O::CommandFailed: return JtagLinkError(K::CommandFailed, error.detail);
        case O::UnexpectedReply: return JtagLinkError(K::UnexpectedReply, error.detail);
        // Closed has no openocd_entry row above; it takes the LinkClosed sentence written in this
        // table.
        case O::Closed: return JtagLinkError(K::LinkClosed);
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when an enumerator is left out of the switch.
    return JtagLinkError(K::LinkClosed);
}

}  // namespace qv::backends::openocd_jtag
