/*
 * Assembles the Vivado capture script from a fixed opening, a target-selection fragment and the
 * shared sample loop. The opening defines quellmar_fail and lists the targets, the fragment sets
 * `target`, and the loop then reports `part` and scans the data register. That order matters,
 * since each piece uses Tcl names set by the one before.
 */
#include "backends/vivado/stream_script.h"

#include <string_view>

namespace qv::backends::vivado {
namespace {

// Exit codes tell the failed step apart; 4 is missing here because the selection fragment uses it,
// and 8 belongs to the sample loop.
constexpr std::string_view kVivadoOpening = R"(proc quellmar_fail {code message} {
    puts "QUELLMAR_ERROR=$message"
    flush stdout
    exit $code
}
if {[catch {open_hw_manager} message]} {
    quellmar_fail 2 $message
}
if {[catch {connect_hw_server} message]} {
    quellmar_fail 3 $message
}
set targets [get_hw_targets]
{FRAGMENT}
current_hw_target $target
if {[catch {open_hw_target -jtag_mode on} message]} {
    quellmar_fail 5 $message
}
set devices [get_hw_devices -of_objects [current_hw_target]]
if {[llength $devices] != 1} {
    quellmar_fail 6 "Read-only waveform capture currently requires one device in the Vivado JTAG chain"
}
if {[catch {
    run_state_hw_jtag RESET
    run_state_hw_jtag IDLE
    scan_ir_hw_jtag {IRL} -tdi {IRH}
} message]} {
    quellmar_fail 7 $message
}
set dev [lindex $devices 0]
set part [get_property PART $dev]
)";

}  // namespace

std::string vivado_stream_script(const tool_session::StreamScriptValues& values) {
    const std::string loop = tool_session::sample_loop_tcl("$part", "scan_dr_hw_jtag {DRL} -tdi {DRH}", "quellmar_fail 8 $message");
    // The pieces are joined before filling, so that {DRL} and {DRH} in the loop's scan command are
    // replaced along with the opening's placeholders.
    const std::string script = std::string(kVivadoOpening) + loop;
    return tool_session::fill_stream_script(script, values);
}

Result<std::string, std::string> vivado_target_selection_tcl(const std::optional<std::string>& cable_serial) {
    // The serial is pasted into quoted Tcl and into a glob pattern, where characters such as $, [
    // and * have a meaning of their own, so it is checked before use.
    const auto serial = tool_session::checked_tcl_name(cable_serial, "._:-",
                                                       "Vivado cable serial contains unsupported characters");
    if (!serial) return err(serial.error());
    if (!serial->empty()) {
        const std::string& s = *serial;
        // Matching is by substring: serial "12" also matches a target name ending in "123", and
        // two matches stop the script with code 4.
        return "set matching_targets {}\n"
               "foreach candidate $targets {\n"
               "    if {[string match \"*" + s + "*\" $candidate]} {\n"
               "        lappend matching_targets $candidate\n"
               "    }\n"
               "}\n"
               "if {[llength $matching_targets] != 1} {\n"
               "    quellmar_fail 4 \"Expected exactly one Vivado target matching cable serial " + s + "\"\n"
               "}\n"
               "set target [lindex $matching_targets 0]";
    }
    return std::string(
        "if {[llength $targets] == 0} {\n"
        "    quellmar_fail 4 \"No Vivado hw_server JTAG target found\"\n"
        "}\n"
        "if {[llength $targets] != 1} {\n"
        "    quellmar_fail 4 \"Multiple Vivado targets found; select an adapter with a readable cable serial\"\n"
        "}\n"
        "set target [lindex $targets 0]");
}

}  // namespace qv::backends::vivado
