/*
 * Builds the Tcl text that quartus_stp runs for a capture. A fixed opening selects cable and
 * device, locks the device and loads the instruction, and a sampling loop then shifts the data
 * register. Failures are printed as a QUELLMAR_ERROR line and flushed before the script exits, so
 * the reason is out before the process ends.
 */
#include "backends/quartus/stream_script.h"

#include <string_view>

namespace qv::backends::quartus {
namespace {

// The order matters: the fragment reads hardware_names and must set hw, which the device lookup
// and open_device then use. The instruction is shifted once, under the device lock, before any
// sampling starts.
constexpr std::string_view kQuartusOpening = R"(package require ::quartus::jtag
set hardware_names [get_hardware_names]
if {[llength $hardware_names] == 0} {
    puts "QUELLMAR_ERROR=No JTAG hardware found"
    flush stdout
    exit 2
}
{FRAGMENT}
set device_names [get_device_names -hardware_name $hw]
if {[llength $device_names] == 0} {
    puts "QUELLMAR_ERROR=No JTAG devices found"
    flush stdout
    exit 3
}
set capture_targets {}
foreach candidate $device_names {
    set name [string toupper $candidate]
    if {[string first "HPS" $name] < 0 && [string first "SOCVHPS" $name] < 0} {
        lappend capture_targets $candidate
    }
}
if {[llength $capture_targets] == 0} {
    puts "QUELLMAR_ERROR=No non-HPS JTAG capture target found"
    flush stdout
    exit 4
}
if {[llength $capture_targets] > 1} {
    puts "QUELLMAR_ERROR=Multiple non-HPS JTAG capture targets found"
    flush stdout
    exit 4
}
set dev [lindex $capture_targets 0]
if {[catch {
    open_device -hardware_name $hw -device_name $dev
    device_lock -timeout 10000
    device_ir_shift -ir_value 0x{IRH} -no_captured_ir_value
} message]} {
    puts "QUELLMAR_ERROR=$message"
    flush stdout
    exit 5
}
)";

}  // namespace

std::string quartus_stream_script(const tool_session::StreamScriptValues& values) {
    const std::string loop = tool_session::sample_loop_tcl(
        "$dev", "device_dr_shift -length {DRL} -dr_value {DRH} -value_in_hex",
        "puts \"QUELLMAR_ERROR=$message\"\nflush stdout\nexit 6");
    const std::string script = std::string(kQuartusOpening) + loop;
    // Placeholders are filled after joining, so those in the loop, {DRL} and {DRH}, are replaced
    // along with {IRH} and {FRAGMENT} in the opening.
    return tool_session::fill_stream_script(script, values);
}

Result<std::string, std::string> quartus_cable_selection_tcl(const std::optional<std::string>& cable_name) {
    // The extra characters leave out braces and the backslash, since the name is placed between
    // braces below. Within braces, "[", "]" and "#" are plain text to Tcl.
    const auto name = tool_session::checked_tcl_name(cable_name, " -_.:#()[]/|",
                                                     "Quartus cable name contains unsupported characters");
    if (!name) return err(name.error());
    if (!name->empty()) {
        // The exact search is needed because names hold square brackets, which lsearch would
        // otherwise read as a pattern.
        return "set hw {" + *name +
               "}\n"
               "if {[lsearch -exact $hardware_names $hw] < 0} {\n"
               "    puts \"QUELLMAR_ERROR=The checked JTAG cable is no longer listed: $hw\"\n"
               "    flush stdout\n"
               "    exit 3\n"
               "}";
    }
    // The opening has already stopped on an empty list, so index 0 exists here.
    return std::string(
        "if {[llength $hardware_names] > 1} {\n"
        "    puts \"QUELLMAR_ERROR=Multiple JTAG hardware cables found\"\n"
        "    flush stdout\n"
        "    exit 3\n"
        "}\n"
        "set hw [lindex $hardware_names 0]");
}

}  // namespace qv::backends::quartus
