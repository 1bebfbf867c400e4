/*
 * Builds the Tcl program that the relay runs, by filling three placeholders in a fixed template.
 * The cable-selection fragment comes from the Quartus backend, with its messages redirected
 * because the relay's protocol is read from standard error. The chain patterns are the ones shared
 * with the preflight check.
 */
#include "board/hps/relay_script.h"

#include <string_view>

#include "backends/quartus/stream_script.h"
#include "base/text_replace.h"
#include "board/de1_preflight.h"

namespace qv::board::hps {
namespace {

// Every exit goes through `finish`, which undoes only what `opened` and `locked` record and
// flattens line breaks so an error stays one line. A DR request must match the instruction last
// shifted: 32 bits of zero under E, or 35 bits ending in 3, 5 or 7 under A. Anything else ends the
// script. The reply length uses integer division: (35 + 3) / 4 is 9 digits and (32 + 3) / 4 is 8.
// Closing standard input ends the loop and finishes normally, as QUIT does.
constexpr std::string_view kRelayTemplate = R"(package require ::quartus::jtag
set opened 0
set locked 0
proc finish {code message} {
    global opened locked
    if {$locked} {catch device_unlock}
    if {$opened} {catch close_device}
    if {$code == 0} {
        puts stderr "QM_DAP_DONE=1"
    } else {
        puts stderr "QM_DAP_ERROR=[string map [list "\n" " " "\r" " "] $message]"
    }
    flush stderr
    exit $code
}
set hardware_names [get_hardware_names]
@HARDWARE_SELECTION@
set device_names [get_device_names -hardware_name $hw]
if {[llength $device_names] != 2} {finish 2 chain_not_de1}
if {![regexp {@HPS_PATTERN@} [string toupper [lindex $device_names 0]]] ||
    ![regexp {@FPGA_PATTERN@} [string toupper [lindex $device_names 1]]]} {
    finish 2 chain_identity_mismatch
}
if {[catch {open_device -hardware_name $hw -device_name [lindex $device_names 0]} message]} {
    finish 2 "open_failed $message"
}
set opened 1
if {[catch {device_lock -timeout 1000} message]} {
    finish 2 "lock_failed $message"
}
set locked 1
puts stderr "QM_DAP_READY=4BA00477"
flush stderr
set ir ""
while {[gets stdin line] >= 0} {
    if {$line eq "QUIT"} {
        finish 0 ""
    } elseif {[regexp {^IR ([AE])$} $line -> value]} {
        if {[catch {device_ir_shift -ir_value [scan $value %x] -no_captured_ir_value} message]} {
            finish 2 "ir_failed $message"
        }
        set ir $value
        puts stderr "QM_DAP_IR=OK"
    } elseif {($ir eq "E" && [regexp {^DR (32) (00000000)$} $line -> length value]) ||
              ($ir eq "A" && [regexp {^DR (35) (00000000[357])$} $line -> length value])} {
        if {[catch {device_dr_shift -length $length -dr_value $value -value_in_hex} hex]} {
            finish 2 "dr_failed $hex"
        }
        set hex [string toupper [string trim $hex]]
        if {[string length $hex] != ($length + 3) / 4 || ![string is xdigit -strict $hex]} {
            finish 2 malformed_dr
        }
        puts stderr "QM_DAP_DR=$hex"
    } else {
        finish 2 request_not_allowed
    }
    flush stderr
}
finish 0 ""
)";

}  // namespace

std::string fragment_to_stderr(std::string fragment) {
    base::replace_all(fragment, "flush stdout", "flush stderr");
    // Matches only `puts` directly followed by a quote: `puts "x"` becomes `puts stderr "x"`,
    // while a call that already names a channel stays as it is.
    base::replace_all(fragment, "puts \"", "puts stderr \"");
    return fragment;
}

Result<std::string, std::string> hps_relay_script(const std::optional<std::string>& cable_name) {
    // The template reads `$hw` without setting it, so this fragment has to; a refused cable name
    // ends here, before any script exists.
    auto fragment = backends::quartus::quartus_cable_selection_tcl(cable_name);
    if (!fragment) return err(std::move(fragment.error()));
    std::string script(kRelayTemplate);
    base::replace_all(script, "@HARDWARE_SELECTION@", fragment_to_stderr(std::move(*fragment)));
    // The patterns land inside Tcl braces, so their brackets and backslashes reach `regexp`
    // unchanged.
    base::replace_all(script, "@HPS_PATTERN@", kDe1HpsNamePattern);
    base::replace_all(script, "@FPGA_PATTERN@", kDe1FpgaNamePattern);
    return script;
}

}  // namespace qv::board::hps
